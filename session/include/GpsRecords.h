// The server's fixed-layout records: vehicles, devices, groups, GPS states,
// device-information changes, alarms and the application information. They
// are the outside client library's exchange format, so every offset and width
// is binding: packed, fixed-width, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "PackedTime.h"

#pragma pack(push, 1)

struct _GPSAppInfo {
  int32_t nSvrBuild;
  int32_t nWebPort;
  char szWebHost[128];
  char szSecondHost[160];
  uint8_t ucUtf8Text;
  uint8_t ucReserve[3];
  int32_t nClientVersion;
  uint8_t ucReserve2[20];
};

// A GPS state from its packed time on: the part that alarm records embed.
struct _GPSVehicleGps {
  tagPackedTime Time;
  uint32_t uSpeedFuel;      // bits 0-13 speed x 10, bits 14-31 fuel x 100
  uint32_t uMileage;        // metres
  uint32_t uHeading;        // 0-8 heading, 9-11 map type, 12-15 network type, 16-29 odometer, 30-31 channel type
  int32_t nStatus[4];
  int16_t sTempSensor[4];   // tenths of a degree
  int32_t nLongitude;       // micro-degrees
  int32_t nLatitude;
  int32_t nAltitude;
  int32_t nParkTime;        // seconds
  uint32_t uPosExtra[2];
  uint16_t usObdRpm;
  uint16_t usObdSpeed;
  uint32_t uLinkWord;       // bit 0 online, 4-13 satellites, 22-31 HDOP x 100
};

struct _GPSVehicleState {
  char szDevIDNO[32];
  _GPSVehicleGps Gps;
};

struct _GPSVehicleInfo {
  int32_t nID;
  char szIDNO[32];
  char szName[32];
  char szSimCard[16];
  int32_t nDevType;
  int32_t nDevSubType;
  int32_t nGroupID;
  int32_t nOnline;
  int32_t nModule;
  uint8_t ucChnCount;
  uint8_t ucIcon;
  char szRemark[94];
  uint8_t ucProtocol;
  uint8_t ucAudioCodec;
  uint8_t ucDiskType;
  uint8_t ucFactoryType;
  uint8_t ucFactoryDevType;
  uint8_t ucReserve1;
  uint8_t ucMapValid;
  uint8_t ucMapType;
  int32_t nMapLng;
  int32_t nMapLat;
  uint8_t ucPayEnable;
  uint8_t ucPayPeriod;
  int8_t cPayMonth;
  int8_t cPayDelayDay;
  int32_t nPayBegin;        // seconds since 1970-01-01 UTC
  uint8_t ucDevStatus;
  char szReserve[7];
  uint8_t ucIoCount;
  uint8_t ucTempSensorCount;
  uint8_t ucPlateColor;
  uint8_t ucReserve2;
  char szChnName[16][16];   // 12 channel names, then IO names 8 to 11
  char szIoName[8][16];
  char szTempSensorName[4][16];
  char szVehiColor[16];
  char szVehiBand[16];
  char szVehiType[16];
  char szVehiUse[16];
  char szVehiCompany[16];
  char szDriverName[16];
  char szDriverTele[16];
  char szSerialNumber[16];
  int32_t nDriverID;
  uint8_t ucReserve3[40];   // bytes 13 to 39 continue the company name
};

struct _GPSDeviceInfo {
  int32_t nID;
  char szVehiIDNO[32];
  char szDevIDNO[32];
  char szSimCard[16];
  char szChnList[40];
  char szIoList[40];
  char szIo2List[40];
  char szTempList[40];
  int32_t nModule;
  int32_t nDevType;
  int32_t nDevSubType;
  uint8_t ucMainDev;
  uint8_t ucProtocol;
  int8_t cAudioCodec;
  uint8_t ucDiskType;
  uint8_t ucFactoryType;
  uint8_t ucFactoryDevType;
  uint8_t ucMapValid;
  uint8_t ucMapType;
  int32_t nOnline;
  int32_t nMapLng;
  int32_t nMapLat;
  uint8_t ucVehiPart[624];  // bytes 232 to 855 of the vehicle record
  char szText[60];
};

struct _GPSGroupInfo {
  int32_t nID;
  char szName[32];
  int32_t nParentID;
  char szRemark[64];
};

struct _GPSVehicleInfoChange {
  int32_t nID;
  char szName[32];
  char szIDNO[32];
  int32_t nDevType;
  uint8_t ucChnCount;
  uint8_t ucIoCount;
  uint8_t ucTempSensorCount;
  uint8_t ucIcon;
  char szChnName[16][16];
  char szIoName[8][16];
  char szTempSensorName[4][16];
  int32_t nGroupID;
  int32_t nOnline;
  char szSimCard[16];
  char szVehiColor[16];
  char szVehiBand[16];
  char szVehiType[16];
  char szVehiUse[16];
  char szVehiCompany[16];
  char szDriverName[16];
  char szDriverTele[16];
  int32_t nModule;
  uint8_t ucPayEnable;
  uint8_t ucPayPeriod;
  int8_t cPayMonth;
  int8_t cPayDelayDay;
  int32_t nPayBegin;
  uint8_t ucAdasProtocolType;
  uint8_t ucReserve[51];
};

struct _GPSVehicleAlarm {
  char szDevIDNO[32];
  char szGuid[36];
  _GPSVehicleGps Gps;
  tagPackedTime AlarmTime;
  int16_t sAlarmType;
  int16_t sAlarmInfo;
  int32_t nParam[4];
  char szDesc[256];
  int16_t sSrcAlarmType;
  int16_t sExtraCode;
  tagPackedTime FileTime;
  char szImgFile[256];
  uint8_t ucReserve1[3];
  uint8_t ucHandleFlags;
  int32_t nAttachKey;
  uint8_t ucReserve2[2];
  char szReserve[54];
};

#pragma pack(pop)

static_assert(sizeof(_GPSAppInfo) == 324);
static_assert(offsetof(_GPSAppInfo, szWebHost) == 8);
static_assert(offsetof(_GPSAppInfo, szSecondHost) == 136);
static_assert(offsetof(_GPSAppInfo, ucUtf8Text) == 296);
static_assert(offsetof(_GPSAppInfo, nClientVersion) == 300);

static_assert(sizeof(_GPSVehicleGps) == 72);
static_assert(sizeof(_GPSVehicleState) == 104);
static_assert(offsetof(_GPSVehicleState, Gps) + offsetof(_GPSVehicleGps, uHeading) == 44);
static_assert(offsetof(_GPSVehicleState, Gps) + offsetof(_GPSVehicleGps, nStatus) == 48);
static_assert(offsetof(_GPSVehicleState, Gps) + offsetof(_GPSVehicleGps, sTempSensor) == 64);
static_assert(offsetof(_GPSVehicleState, Gps) + offsetof(_GPSVehicleGps, nLongitude) == 72);
static_assert(offsetof(_GPSVehicleState, Gps) + offsetof(_GPSVehicleGps, nParkTime) == 84);
static_assert(offsetof(_GPSVehicleState, Gps) + offsetof(_GPSVehicleGps, uPosExtra) == 88);
static_assert(offsetof(_GPSVehicleState, Gps) + offsetof(_GPSVehicleGps, usObdRpm) == 96);
static_assert(offsetof(_GPSVehicleState, Gps) + offsetof(_GPSVehicleGps, uLinkWord) == 100);

static_assert(sizeof(_GPSVehicleInfo) == 856);
static_assert(offsetof(_GPSVehicleInfo, nDevType) == 84);
static_assert(offsetof(_GPSVehicleInfo, ucChnCount) == 104);
static_assert(offsetof(_GPSVehicleInfo, szRemark) == 106);
static_assert(offsetof(_GPSVehicleInfo, ucProtocol) == 200);
static_assert(offsetof(_GPSVehicleInfo, ucMapValid) == 206);
static_assert(offsetof(_GPSVehicleInfo, nMapLng) == 208);
static_assert(offsetof(_GPSVehicleInfo, ucPayEnable) == 216);
static_assert(offsetof(_GPSVehicleInfo, cPayMonth) == 218);
static_assert(offsetof(_GPSVehicleInfo, nPayBegin) == 220);
static_assert(offsetof(_GPSVehicleInfo, ucIoCount) == 232);
static_assert(offsetof(_GPSVehicleInfo, szChnName) == 236);
static_assert(offsetof(_GPSVehicleInfo, szIoName) == 492);
static_assert(offsetof(_GPSVehicleInfo, szTempSensorName) == 620);
static_assert(offsetof(_GPSVehicleInfo, szVehiColor) == 684);
static_assert(offsetof(_GPSVehicleInfo, szVehiCompany) == 748);
static_assert(offsetof(_GPSVehicleInfo, szDriverName) == 764);
static_assert(offsetof(_GPSVehicleInfo, szDriverTele) == 780);
static_assert(offsetof(_GPSVehicleInfo, nDriverID) == 812);

static_assert(sizeof(_GPSDeviceInfo) == 960);
static_assert(offsetof(_GPSDeviceInfo, szDevIDNO) == 36);
static_assert(offsetof(_GPSDeviceInfo, szChnList) == 84);
static_assert(offsetof(_GPSDeviceInfo, szIoList) == 124);
static_assert(offsetof(_GPSDeviceInfo, szIo2List) == 164);
static_assert(offsetof(_GPSDeviceInfo, nModule) == 244);
static_assert(offsetof(_GPSDeviceInfo, nDevType) == 248);
static_assert(offsetof(_GPSDeviceInfo, ucMainDev) == 256);
static_assert(offsetof(_GPSDeviceInfo, ucMapValid) == 262);
static_assert(offsetof(_GPSDeviceInfo, nOnline) == 264);
static_assert(offsetof(_GPSDeviceInfo, nMapLng) == 268);
static_assert(offsetof(_GPSDeviceInfo, ucVehiPart) == 276);
static_assert(offsetof(_GPSDeviceInfo, szText) == 900);

static_assert(sizeof(_GPSGroupInfo) == 104);
static_assert(offsetof(_GPSGroupInfo, nParentID) == 36);
static_assert(offsetof(_GPSGroupInfo, szRemark) == 40);

static_assert(sizeof(_GPSVehicleInfoChange) == 724);
static_assert(offsetof(_GPSVehicleInfoChange, ucChnCount) == 72);
static_assert(offsetof(_GPSVehicleInfoChange, szChnName) == 76);
static_assert(offsetof(_GPSVehicleInfoChange, szIoName) == 332);
static_assert(offsetof(_GPSVehicleInfoChange, szTempSensorName) == 460);
static_assert(offsetof(_GPSVehicleInfoChange, nGroupID) == 524);
static_assert(offsetof(_GPSVehicleInfoChange, szSimCard) == 532);
static_assert(offsetof(_GPSVehicleInfoChange, szVehiCompany) == 612);
static_assert(offsetof(_GPSVehicleInfoChange, szDriverName) == 628);
static_assert(offsetof(_GPSVehicleInfoChange, nModule) == 660);
static_assert(offsetof(_GPSVehicleInfoChange, nPayBegin) == 668);
static_assert(offsetof(_GPSVehicleInfoChange, ucAdasProtocolType) == 672);

static_assert(sizeof(_GPSVehicleAlarm) == 748);
static_assert(offsetof(_GPSVehicleAlarm, Gps) == 68);
static_assert(offsetof(_GPSVehicleAlarm, AlarmTime) == 140);
static_assert(offsetof(_GPSVehicleAlarm, sAlarmType) == 144);
static_assert(offsetof(_GPSVehicleAlarm, nParam) == 148);
static_assert(offsetof(_GPSVehicleAlarm, szDesc) == 164);
static_assert(offsetof(_GPSVehicleAlarm, sSrcAlarmType) == 420);
static_assert(offsetof(_GPSVehicleAlarm, FileTime) == 424);
static_assert(offsetof(_GPSVehicleAlarm, szImgFile) == 428);
static_assert(offsetof(_GPSVehicleAlarm, ucHandleFlags) == 687);
static_assert(offsetof(_GPSVehicleAlarm, nAttachKey) == 688);
static_assert(offsetof(_GPSVehicleAlarm, szReserve) == 694);
