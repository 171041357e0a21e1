#include <cerrno>
#include <climits>
#include <ctime>

#include "win/kernel.h"

// The 32-bit forms cover 1970-01-01 00:00:00 to 2038-01-19 03:14:07 UTC; a
// value outside gives -1 (or null) with errno EINVAL, as the MSVC library does.
namespace {

bool Fits32(time_t value) { return value >= 0 && value <= INT32_MAX; }

__time32_t Checked32(time_t value) {
  if (value == static_cast<time_t>(-1) || !Fits32(value)) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<__time32_t>(value);
}

void Invalidate(struct tm* tmDest) {
  tmDest->tm_sec = tmDest->tm_min = tmDest->tm_hour = tmDest->tm_mday = -1;
  tmDest->tm_mon = tmDest->tm_year = tmDest->tm_wday = tmDest->tm_yday = tmDest->tm_isdst = -1;
}

errno_t Convert(struct tm* tmDest, const __time32_t* sourceTime, struct tm* (*convert)(const time_t*, struct tm*)) {
  if (!tmDest) return EINVAL;
  if (!sourceTime || *sourceTime < 0) {
    Invalidate(tmDest);
    return EINVAL;
  }
  const time_t value = *sourceTime;
  if (!convert(&value, tmDest)) {
    Invalidate(tmDest);
    return EINVAL;
  }
  return 0;
}

struct tm* ConvertToThreadBuffer(const __time32_t* sourceTime, struct tm* (*convert)(const time_t*, struct tm*)) {
  thread_local struct tm buffer;
  const errno_t error = Convert(&buffer, sourceTime, convert);
  if (error) errno = error;
  return error ? nullptr : &buffer;
}

}  // namespace

WIN_EXTERN_C_BEGIN

__time32_t _time32(__time32_t* destTime) {
  const __time32_t now = Checked32(::time(nullptr));
  if (destTime) *destTime = now;
  return now;
}

__time32_t _mktime32(struct tm* timeptr) {
  if (!timeptr) {
    errno = EINVAL;
    return -1;
  }
  return Checked32(::mktime(timeptr));
}

__time32_t _mkgmtime32(struct tm* timeptr) {
  if (!timeptr) {
    errno = EINVAL;
    return -1;
  }
  return Checked32(::timegm(timeptr));
}

struct tm* _localtime32(const __time32_t* sourceTime) { return ConvertToThreadBuffer(sourceTime, ::localtime_r); }

errno_t _localtime32_s(struct tm* tmDest, const __time32_t* sourceTime) {
  return Convert(tmDest, sourceTime, ::localtime_r);
}

struct tm* _gmtime32(const __time32_t* sourceTime) { return ConvertToThreadBuffer(sourceTime, ::gmtime_r); }

errno_t _gmtime32_s(struct tm* tmDest, const __time32_t* sourceTime) { return Convert(tmDest, sourceTime, ::gmtime_r); }

WIN_EXTERN_C_END
