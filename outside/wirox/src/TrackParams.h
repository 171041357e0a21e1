// What a track query asks, as its start call took it.
#pragma once

#include <string>

#include "Library.h"

namespace wirox {

struct TrackParams : FamilyParams {
  std::string idno;
  std::string begin, end;  // "YYYY-MM-DD hh:mm:ss", local time
  int kind = 0, distance = 0, parking = 0;
};

// "YYYY-MM-DD hh:mm:ss" of a SYSTEMTIME record.
std::string SystemTimeText(const void* systemTime);

}  // namespace wirox
