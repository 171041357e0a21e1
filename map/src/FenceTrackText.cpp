/*
 * Turns packed times and positions in millionths of a degree into text, and tells from a packed
 * time whether a fence was left.
 */
#include "FenceTrackText.h"

#include "PackedTime.h"

CString FenceTimeText(uint32_t packed) {
  const tagPackedTime time{packed};
  CString text;
  text.Format(L"%04d-%02d-%02d %02d:%02d:%02d", 2000 + static_cast<int>(time.YearField()),
              static_cast<int>(time.Month()), static_cast<int>(time.Day()), static_cast<int>(time.Hour()),
              static_cast<int>(time.Minute()), static_cast<int>(time.Second()));
  return text;
}

// Longitude comes first: 116397128 and 39916527 give "116.397128,39.916527".
CString FencePositionText(int32_t longitude, int32_t latitude) {
  CString lng;
  lng.Format(L"%f", longitude / 1000000.0);
  CString lat;
  lat.Format(L"%f", latitude / 1000000.0);
  CString text;
  text.Format(L"%s,%s", lng.GetString(), lat.GetString());
  return text;
}

// A zero year, month or day means not left.
bool FenceHasLeft(uint32_t packed) {
  const tagPackedTime time{packed};
  return time.YearField() != 0 && time.Month() != 0 && time.Day() != 0;
}
