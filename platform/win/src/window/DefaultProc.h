// DefWindowProc's handling of the non-client area, the mouse and the show
// commands.
#pragma once

#include "win/window.h"

namespace qw::window {

// True when the message is one of these; `result` is the answer.
bool DefaultWindowBehaviour(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

}  // namespace qw::window
