// What the dialog manager keeps per dialog window besides its window data.
#pragma once

#include <windows.h>

#include "win/dialogs.h"

namespace qw::dialogs {

struct DialogState {
  HFONT font = nullptr;  // owned by the dialog
  SIZE baseUnits{};
  int defaultId = 0;
  bool ended = false;
  INT_PTR result = 0;
  HWND focus = nullptr;  // the control that gets the focus back when the dialog is activated
};

void StoreDialogState(HWND dialog, const DialogState& state);
bool FindDialogState(HWND dialog, DialogState* state);
void SetDefaultId(HWND dialog, int id);
void SetSavedFocus(HWND dialog, HWND control);
// Records the end of the dialog; false when `dialog` is no dialog.
bool MarkEnded(HWND dialog, INT_PTR result);
// Frees the dialog's font and forgets it.
void ForgetDialogState(HWND dialog);

}  // namespace qw::dialogs
