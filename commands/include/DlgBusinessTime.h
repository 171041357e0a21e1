// Asks the period of a superior-platform business request: today from
// 00:00:00 to 23:00:00 unless the operator picks another.
#pragma once

#include <afxcmn.h>

#include "DlgPopupBase.h"

// Keeps the start and the end of a period as one SYSTEMTIME each, with a separate date and time
// control for either end; callers copy the results out through the getters.
class CDlgBusinessTime : public CDlgPopupBase {
 public:
  enum { IDD = 459 };
  enum { IDC_START_DATE = 1222, IDC_END_DATE = 1223, IDC_START_TIME = 1224, IDC_END_TIME = 1225 };
  enum { IDC_CONFIRM = 1199, IDC_CANCEL = 1554 };
  explicit CDlgBusinessTime(CWnd* pParent = nullptr);

  void GetStartTime(SYSTEMTIME* out) const { *out = m_stStart; }
  void GetEndTime(SYSTEMTIME* out) const { *out = m_stEnd; }
  void OnConfirm();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Empty so that IDOK, which MFC also sends for Enter, does not end the dialog.
  void OnOK() override {}
  afx_msg void OnCancelButton();
  DECLARE_MESSAGE_MAP()

 private:
  CDateTimeCtrl m_dtStartDate;
  CDateTimeCtrl m_dtStartTime;
  CDateTimeCtrl m_dtEndDate;
  CDateTimeCtrl m_dtEndTime;
  // All zero until filled, which is no valid date: month and day count from 1.
  SYSTEMTIME m_stStart = {};
  SYSTEMTIME m_stEnd = {};
};
