// CDlgAvProperty: before a preview starts, which data to fetch (audio and
// video, or video only) and which stream (main or sub). The caller sets both
// choices, runs it modally and reads them back.
#pragma once

#include <afxwin.h>

#include "CxTextButton.h"
#include "DlgPopupBase.h"

class CDlgAvProperty : public CDlgPopupBase {
  DECLARE_DYNAMIC(CDlgAvProperty)
 public:
  enum { IDD = 481 };
  enum : UINT { IDC_START = 1014, IDC_STOP = 1089, IDC_STREAM = 1666, IDC_DATA_KIND = 1686 };
  // The close box's result.
  static constexpr int kClosed = -1;

  explicit CDlgAvProperty(CWnd* pParent = nullptr);

  int m_nDataKind = 0;  // 0 audio and video, 1 video only
  int m_nStream = 0;    // 0 main stream, 1 sub stream

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()

 private:
  void KeepChoices();

  CComboBox m_cbDataKind;
  CComboBox m_cbStream;
  CCxTextButton m_btnStart;
  CCxTextButton m_btnStop;
};
