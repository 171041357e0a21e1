// CColorDialog: the colour dialog, with the process's 16 custom colours.
#pragma once

#include "CommonDialog.h"

class CColorDialog : public CCommonDialog {
 public:
  // A non-zero `clrInit` is preselected (CC_RGBINIT).
  explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);

  // IDOK or IDCANCEL.
  INT_PTR DoModal() override;
  COLORREF GetColor() const { return m_cc.rgbResult; }
  // The colour the next DoModal starts with.
  void SetCurrentColor(COLORREF clr);
  // The custom colours every colour dialog of the process shares.
  static COLORREF* PASCAL GetSavedCustomColors();

  CHOOSECOLOR m_cc{};
};
