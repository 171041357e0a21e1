// The JT/T 1078 FTP upload task as the client network library takes and
// returns it, and what the task editor and the task list share about it.
#pragma once

#include <windows.h>

#include <cstdint>

#include <atlstr.h>

class CListCtrl;
class COleDateTime;

#pragma pack(push, 1)
struct FtpTaskRecord1078 {
  int32_t nTaskId;
  char szServer[40];
  char szIdno[40];
  uint8_t reserved1[33];
  int8_t cChannel;  // -1 (0xFF): every channel, else channel number - 1
  SYSTEMTIME stBegin;
  SYSTEMTIME stEnd;
  uint8_t reserved2[2];
  uint64_t uAlarmMask;
  uint8_t ucResourceType;
  uint8_t ucStreamType;
  uint8_t ucStorageType;
  uint8_t ucNetwork;  // bit 0 WiFi, bit 1 wired LAN, bit 2 mobile network
  uint8_t ucState;
  uint8_t reserved3[3];
};
#pragma pack(pop)
static_assert(sizeof(FtpTaskRecord1078) == 168, "FtpTaskRecord1078");

// The client alarm type of each bit of the 64-bit JT/T 1078 alarm mask (-1
// for none) and the type of its end.
extern const int AlarmBitTypes1078[64][2];

// One row per bit that has a type: the bit number, the type's name from
// `name`, the bit as the row's data.
void FillAlarmBitRows(CListCtrl& list, CString (*name)(int type));
// The OR of 1 shifted by the data of every ticked row.
uint64_t TickedAlarmBits(CListCtrl& list);

// The mask as binary digits, most significant set bit first; empty for 0.
CString FtpAlarmMaskText(uint64_t mask);

// False when the start lies after the end: a later start date, or on the
// same day a start time of day not earlier than the end's.
bool IsFtpTimeRangeValid(const COleDateTime& beginDate, const COleDateTime& beginTime, const COleDateTime& endDate,
                         const COleDateTime& endTime);

// Year, month, day of `date` and hour, minute, second of `time`.
SYSTEMTIME FtpTaskTime(const COleDateTime& date, const COleDateTime& time);

// "%04d-%02d-%02d %02d:%02d:%02d" of a record's time.
CString FtpTaskTimeText(const SYSTEMTIME& time);

// The message box texts the editor and the list share.
extern const wchar_t kFtpRangeRefusal[];
