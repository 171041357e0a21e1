// The %D, %H, %M and %S expansion shared by the two time-span classes.
#pragma once

#include <cstdint>

#include "StringT.h"

CString FormatSpanText(LPCTSTR format, int64_t days, LONG hours, LONG minutes, LONG seconds);
