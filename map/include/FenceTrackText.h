// The texts of a track-in-fence result's entry and exit.
#pragma once

#include <atlstr.h>

#include <cstdint>

// "YYYY-MM-DD hh:mm:ss" of a packed date-time.
CString FenceTimeText(uint32_t packed);
// "longitude,latitude" of micro-degrees, six decimals each.
CString FencePositionText(int32_t longitude, int32_t latitude);
// False for an exit time whose year, month or day is zero: still inside.
bool FenceHasLeft(uint32_t packed);
