// The packed times of the tests' hand-made track points.
#pragma once

#include "GpsRecords.h"

// 2026-03-01 08:00:00 plus `seconds`, packed.
inline tagPackedTime TrackTestTime(int seconds) {
  tagPackedTime time = {};
  time.SetYear(2026);
  time.SetMonth(3);
  time.SetDay(1);
  time.SetHour(8 + seconds / 3600);
  time.SetMinute(seconds / 60 % 60);
  time.SetSecond(seconds % 60);
  return time;
}
