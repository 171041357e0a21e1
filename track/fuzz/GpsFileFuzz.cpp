// Local track files as the operator's disk may hold them: any bytes under the
// name of a track file, loaded as the replay control loads them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FileGPS.h"
#include "FuzzScratch.h"
#include "LoginInfo.h"
#include "VehicleTrack.h"

namespace {

CFileGPS& Files() {
  static CFileGPS* files = [] {
    ::setenv("XDG_CONFIG_HOME", FuzzScratch::Path("config").c_str(), 1);
    CLoginInfo::GetInstance()->SetLogin(L"127.0.0.1", 6616, L"", L"fuzz");
    auto* made = new CFileGPS;
    made->BuildFolder();
    return made;
  }();
  return *files;
}

std::string LinuxPath(const CString& path) {
  std::string out = CStringA(path).GetString();
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CFileGPS& files = Files();
  const std::string path = LinuxPath(files.GetFolder() + L"fuzz.gps");
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  static CObjPool<_VehicleTrack_S> pool(1024, 4096);
  std::vector<_VehicleTrack_S*> points;
  int id = 0, gpsDistance = 0, firstGood = -1, lastGood = -1;
  CString name;
  files.LoadTrack(L"fuzz.gps", points, id, name, pool, gpsDistance, firstGood, lastGood);
  for (_VehicleTrack_S* point : points) pool.Release(point);
  return 0;
}
