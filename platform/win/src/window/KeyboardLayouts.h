// DefWindowProc's answer to WM_INPUTLANGCHANGEREQUEST: activates the layout asked for.
#pragma once

#include <windows.h>

namespace qw::window {

LRESULT DefaultInputLanguageRequest(HWND hwnd, WPARAM wParam, LPARAM lParam);

}  // namespace qw::window
