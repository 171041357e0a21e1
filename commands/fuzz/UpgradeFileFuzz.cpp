// Any bytes as a chosen upgrade file: the header reader and every naming rule
// must refuse or accept it without reading past what the file holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "DevUpgradeFile.h"
#include "FuzzScratch.h"
#include "wirox_testhook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = FuzzScratch::Path("QEL_MDVR_1_2_3_4.UFD");
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  const CString widePath(path.c_str());
  DevUpgradeFileRecord& record = GetDevUpgradeFileRecord();
  for (int factoryType : {0, 1, 5, 13, 16, 23}) {
    CString name;
    CString number;
    DevUpgradeFileInfo info = {};
    DevUpgradeFileInfoEx infoEx = {};
    record.CheckDevUpgradeFile(1, factoryType, widePath, name, number, &info);
    record.CheckDevUpgradeFileEx(1, factoryType, widePath, name, number, &infoEx);
  }
  std::remove(path.c_str());
  // The library records every call for the tests. Left to grow, the record makes
  // each input allocate more than it frees, and libFuzzer then searches the whole
  // heap for a leak after it.
  wiroxhook::ClearCalls();
  return 0;
}
