// Device upgrade files: the header records the client network library reads
// from a chosen file, the naming rules that accept or refuse the file for a
// device's protocol and factory type, and the open-file dialog's filter.
#pragma once

#include <afx.h>

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct DevUpgradeFileInfo {
  char szText[48];
  int32_t nModule;  // 1 or 3
  uint8_t ucReserve[4];
};

struct DevUpgradeFileInfoEx {
  int32_t nModule;
  uint8_t ucData[132];  // the library's
};

// The headers of the last files checked: the basic part by
// CheckDevUpgradeFile, the extended part by CheckDevUpgradeFileEx.
struct DevUpgradeFileRecord {
  DevUpgradeFileInfo Info;
  DevUpgradeFileInfoEx InfoEx;

  // 1 when the file suits the device, else 0; the version texts are set as
  // the device's rule gives them.
  int CheckDevUpgradeFile(int protocol, int factoryType, const CString& path, CString& versionName,
                          CString& versionNumber, DevUpgradeFileInfo* info);
  int CheckDevUpgradeFileEx(int protocol, int factoryType, const CString& path, CString& versionName,
                            CString& versionNumber, DevUpgradeFileInfoEx* infoEx);

 private:
  int ApplyRule(int protocol, int factoryType, const CString& path, CString& versionName, CString& versionNumber);
};
#pragma pack(pop)
static_assert(sizeof(DevUpgradeFileInfo) == 56);
static_assert(offsetof(DevUpgradeFileInfo, nModule) == 48);
static_assert(sizeof(DevUpgradeFileInfoEx) == 136);
static_assert(sizeof(DevUpgradeFileRecord) == 192);

// The process's record, zeroed at start-up.
DevUpgradeFileRecord& GetDevUpgradeFileRecord();

CString& GetUpgradeFileFilter(CString& out, int protocol, int factoryType);
