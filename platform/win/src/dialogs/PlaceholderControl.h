// Stand-in windows for control classes nobody has registered (yet): they keep
// their text and check state, answer WM_GETDLGCODE by class and style, and
// placeholder buttons report clicks, so dialogs build and work without them.
#pragma once

#include <windows.h>

namespace qw::dialogs {

// Registers a placeholder class under `className` unless the class exists.
void EnsureControlClass(LPCWSTR className);

}  // namespace qw::dialogs
