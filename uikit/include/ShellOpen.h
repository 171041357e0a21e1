// Opens a folder, a file or a web page with the desktop's program for it and,
// when there is no such program or it fails, tells the operator so.
#pragma once

#include <afxwin.h>

// ShellExecuteW with the same arguments; false (after the message tip)
// when nothing was opened.
bool ShellOpenOrTell(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, int show);
