// CDataExchange: the context of one UpdateData pass. DoDataExchange calls the
// DDX_ and DDV_ functions with it; they move values between the controls and
// the members in the direction m_bSaveAndValidate gives. A value that fails
// its check shows the standard message and calls Fail, which puts the focus
// back on the control and ends the pass.
#pragma once

#include <windows.h>

#include "Exception.h"

class CWnd;

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate);

  // The control `nIDC` of the dialog, remembered as the control that a
  // failure puts the focus back on; Fail when it does not exist.
  HWND PrepareCtrl(int nIDC);
  // The same for an edit control, whose whole text a failure also selects.
  HWND PrepareEditCtrl(int nIDC);
  // Puts the user back into the last prepared control and ends the pass
  // (throws a CUserException that UpdateData catches).
  [[noreturn]] void Fail();

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND m_idLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;
};

// Thrown by Fail once the user has been told; carries no message of its own.
class CUserException : public CException {};

[[noreturn]] void AfxThrowUserException();
