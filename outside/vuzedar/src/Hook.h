// The library side of the test hook.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>

namespace vuz {

// Records a call with its number arguments; the scripted result when one is set.
std::optional<int> HookCall(const char* name, std::initializer_list<double> numbers = {});
void HookLog(const std::string& line);

}  // namespace vuz
