// The offline-file records exchanged with the client network library: the
// description that goes with an upload, a file held by the server and the
// offline task of one device.
#pragma once

#include <windows.h>

#include <cstdint>

enum OflFileType : int32_t {
  OFL_FILE_UPGRADE_A = 2,  // upgrade module of the first kind
  OFL_FILE_DEV_PARAM = 3,  // device parameter file
  OFL_FILE_UPGRADE_B = 4,  // upgrade module of the second kind
  OFL_FILE_WIFI_AREA = 5,  // WiFi area file
};

#pragma pack(push, 1)
struct OflFileInfo {
  char szName[64];
  uint8_t reserved[44];
  int32_t nFileType;
  uint8_t ucProtocol;
  uint8_t ucFactoryType;
  uint8_t ucDevType;
  uint8_t ucDevSubType;
  char szVersion[116];  // two parts joined by one comma
};

struct OflFileRecord {
  int32_t nFileId;
  char szName[64];  // UTF-8
  uint8_t reserved1[44];
  int32_t nFileType;
  uint8_t reserved2[4];
  char szVersion[116];  // UTF-8
  uint8_t reserved3[4];
  SYSTEMTIME stTime;
};

struct DevOflTaskInfo {
  int32_t nTaskId;  // 0: the device has no offline task
  char szIdno[40];
  int32_t nFileType;
  int32_t nFileId;  // 0: no file chosen
  SYSTEMTIME stCreate;  // year and month 0: no time known
  uint8_t reserved[32];
  OflFileRecord file;
};
#pragma pack(pop)

static_assert(sizeof(OflFileInfo) == 232, "OflFileInfo");
static_assert(sizeof(OflFileRecord) == 256, "OflFileRecord");
static_assert(sizeof(DevOflTaskInfo) == 356, "DevOflTaskInfo");
