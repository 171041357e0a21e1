// A registered window class.
#pragma once

#include <string>

#include "win/user.h"

namespace qw::user {

struct WindowClass {
  std::wstring name;
  ATOM atom = 0;
  WNDCLASSEXW info{};
  int windowCount = 0;
};

}  // namespace qw::user
