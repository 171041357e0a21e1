/*
 * Unpacks a packed time into calendar fields, counting years from 2000 so that a year field of 24
 * becomes 2024, and lets SystemTimeToTime turn them into one number.
 */
#include "PackedTime.h"

#include <windows.h>

#include "TimeHelpers.h"

int PackedTimeToTime(const tagPackedTime& time) {
  SYSTEMTIME fields{};
  fields.wYear = static_cast<WORD>(time.YearField() + 2000);
  fields.wMonth = static_cast<WORD>(time.Month());
  fields.wDay = static_cast<WORD>(time.Day());
  fields.wHour = static_cast<WORD>(time.Hour());
  fields.wMinute = static_cast<WORD>(time.Minute());
  fields.wSecond = static_cast<WORD>(time.Second());
  return static_cast<int>(SystemTimeToTime(fields));
}
