// Hands a command-channel reply from the library's thread to a window; the
// reply is freed here when the window is gone or the post fails.
#pragma once

#include <windows.h>

void PostMcReply(HWND target, UINT message, WPARAM wParam, LPARAM lParam, void* reply);
