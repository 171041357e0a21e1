#pragma once

#include <string>

#include "win/base.h"

namespace qw {

// The file the installed resolver names for a module's picture; empty when none.
std::wstring ResolveImageResource(HINSTANCE instance, LPCWSTR name, UINT imageType);

}  // namespace qw
