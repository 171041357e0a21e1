// Hidden window of the class "xPUtilWindow" that carries messages from
// worker threads to the thread that made it.
#pragma once

#include <windows.h>

// `windowProc` (may be null) replaces the window's procedure.
HWND xCreateUtilWindow(HINSTANCE instance, WNDPROC windowProc);
void xDestroyUtilWindow(HWND window);
