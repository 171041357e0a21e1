// Building dialog windows from templates and running them modally.
#pragma once

#include <windows.h>

#include "win/dialogs.h"

namespace qw::dialogs {

// The dialog class "#32770" exists before any window is made of it, as a system class does.
void EnsureDialogClass();

// Creates the dialog and its controls, sends WM_INITDIALOG and shows it when
// the template asks for WS_VISIBLE. Null when any part fails.
HWND CreateDialogWindow(HINSTANCE instance, const DialogTemplate& dialog, HWND parent, DLGPROC proc, LPARAM param);

// Disables the owner, runs the dialog's modal loop with `filterCode` until
// EndDialog, re-enables the owner and destroys the dialog. -1 on failure.
INT_PTR RunModalDialog(HINSTANCE instance, const DialogTemplate& dialog, HWND parent, DLGPROC proc, LPARAM param,
                       int filterCode);

}  // namespace qw::dialogs
