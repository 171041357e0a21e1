// Calendar arithmetic on FILETIME values (100-ns units since 1601-01-01 UTC)
// and the local-time offset of the TZ setting.
#pragma once

#include <cstdint>
#include <ctime>

#include "win/base.h"

namespace qw {

constexpr int64_t kFileTimeUnitsPerSecond = 10000000;
constexpr int64_t kFileTimeUnixEpoch = 116444736000000000LL;  // 1970-01-01 in FILETIME units

int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day);

uint64_t FileTimeValue(const FILETIME& fileTime);
FILETIME MakeFileTime(uint64_t value);

// Seconds east of UTC that local time has at the UTC instant `utcSeconds`
// (Unix seconds), and at the local wall-clock time `localSeconds`.
int64_t LocalOffsetAtUtc(int64_t utcSeconds);
int64_t LocalOffsetAtLocal(int64_t localSeconds);

}  // namespace qw
