// The picture of a message box: a control that draws the MB_ICON kind given
// as its style's low byte.
#pragma once

#include <windows.h>

namespace qw::dialogs {

LPCWSTR MessageBoxIconClass();

}  // namespace qw::dialogs
