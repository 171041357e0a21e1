// Shared helpers of the model tests: records, config folder, stable clock.
#pragma once

#include <windows.h>

#include <cstring>
#include <ctime>
#include <functional>

#include "GpsRecords.h"

namespace modeltest {

void UseTempConfigFolder();
// A language file with distinct texts for the numbers the model uses.
void UseTestLanguage();

inline tagPackedTime Packed(int year, int month, int day, int hour, int minute, int second) {
  tagPackedTime t = {};
  t.SetYear(year); t.SetMonth(month); t.SetDay(day);
  t.SetHour(hour); t.SetMinute(minute); t.SetSecond(second);
  return t;
}

inline _GPSVehicleState State(const char* idno, tagPackedTime time) {
  _GPSVehicleState s = {};
  strncpy(s.szDevIDNO, idno, sizeof(s.szDevIDNO) - 1);
  s.Gps.Time = time;
  return s;
}

inline _GPSVehicleState ValidState(const char* idno, tagPackedTime time) {
  _GPSVehicleState s = State(idno, time);
  s.Gps.nStatus[0] = 1;
  s.Gps.nLongitude = 114000000;
  s.Gps.nLatitude = 22000000;
  return s;
}

// Now, in seconds, from the clock the model reads (GetLocalTime). time() may
// lag it by a tick at a second's turn.
int64_t NowSeconds();

// Local time shifted by seconds, packed.
tagPackedTime PackedLocalNowPlus(int seconds);

// Runs body until the local clock's second did not change while it ran, so a
// test that compares against "now" cannot straddle a second boundary: only the
// failures of that last run count.
void WithinOneSecond(const std::function<void()>& body);

}  // namespace modeltest
