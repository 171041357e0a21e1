// Texts of the server's periodic status report (login message 16).
#pragma once

#include <atlstr.h>

#include <cstdint>
#include <vector>

// "1,234,567": the decimal text with "," between every three digits from the right.
CString FormatThousands(int value);

// The status line of the event pane from the report's bytes (server name,
// two memory amounts in MB, load in tenths of a percent, a state letter).
// Empty when the report is too short to hold them.
CString FormatServerStatus(const std::vector<uint8_t>& report);
