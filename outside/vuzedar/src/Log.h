// The library's log: standard error, and the test hook's list of lines.
#pragma once

#include <string>

namespace vuz {

void Log(const std::string& line);

}  // namespace vuz
