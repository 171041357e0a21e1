// CCommonDialog: the base of the wrappers of the system's common dialogs.
// The dialogs run through their Win32 calls; the object only keeps the
// record and the owner.
#pragma once

#include <commdlg.h>

#include "Dialog.h"

class CCommonDialog : public CDialog {
 public:
  explicit CCommonDialog(CWnd* parentWnd);

 protected:
  // The window the dialog is owned by: the parent's top-level window, else
  // the application's main window; null when neither exists.
  HWND OwnerWindow() const;
};
