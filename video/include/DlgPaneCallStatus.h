// CDlgPaneCallStatus: the call-status sub-pane of the camera side pane: one
// centred text on the pane's background. Its tab is never shown.
#pragma once

#include "SkinPngDlg.h"

class CDlgPaneCallStatus : public CSkinPngDlg {
  DECLARE_DYNAMIC(CDlgPaneCallStatus)
 public:
  enum { IDD = 374, IDC_CALL_STATUS_TEXT = 1479 };

  explicit CDlgPaneCallStatus(CWnd* pParent = nullptr);
  // The camera pane's colour; the pane has no picture of its own.
  void DrawSkin(CDC* pDC) override;
  // The transparent text draws again over the colour.
  void DrawClient(CDC* pDC) override;

 protected:
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()
};
