// Chooses the alarm types of an FTP upload task: one checked row per bit of
// the JT/T 1078 alarm mask that has a type. "确定" sends the mask to the
// parent and hides the window.
#pragma once

#include <afxcmn.h>

#include <cstdint>

#include "CxTextButton.h"
#include "DlgPopupBase.h"

enum : UINT { WM_FTP_TASK_ALARM_MASK = 5920 };

class CDlgFtpTaskAlarmType : public CDlgPopupBase {
 public:
  enum { IDD = 480, IDC_SELECT_ALL = 1670, IDC_ALARMS = 1671, IDC_CONFIRM = 1672 };

  explicit CDlgFtpTaskAlarmType(CWnd* pParent = nullptr);

  CListCtrl& GetAlarmList() { return m_lstAlarms; }
  uint64_t GetMask() const { return m_uMask; }
  void OnConfirm();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override { ShowWindow(SW_HIDE); }
  afx_msg void OnAlarmItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  void OnSelectAll();

  CListCtrl m_lstAlarms;
  CCxTextButton m_btnConfirm;
  CWnd* m_pNotify;
  uint64_t m_uMask = 0;
  BOOL m_bChanged = FALSE;
};
