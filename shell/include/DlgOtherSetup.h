// The "other" page of the system settings: the temperature unit and, when
// switched on, the width of the left pane.
#pragma once

#include <afxwin.h>

#include <memory>

#include "CxButton.h"

class CDlgFtpTaskSetUp;

class CDlgOtherSetup : public CDialog {
 public:
  enum { IDD = 472, IDC_UNIT = 1598, IDC_UNIT_LABEL = 1622, IDC_WIDTH_LABEL = 1623, IDC_WIDTH = 1624 };
  enum { IDC_SAVE = 1621, IDC_FTP_TASKS = 1660 };
  enum { kMinLeftWidth = 200, kMaxLeftWidth = 500 };

  explicit CDlgOtherSetup(CWnd* pParent = nullptr);
  ~CDlgOtherSetup() override;

  afx_msg void Save();
  // The FTP task list, made once as the page's child; its button stays hidden.
  afx_msg void ShowFtpTasks();
  CDlgFtpTaskSetUp* GetFtpTasks() const { return m_pFtpTasks.get(); }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CComboBox m_cmbUnit;
  CCxButton m_btnSave;
  std::unique_ptr<CDlgFtpTaskSetUp> m_pFtpTasks;
  CBrush m_brWhite;
  int m_nUnit = 0;
  int m_nLeftWidth = 0;
};

// The unit given to the alarm plug-in (when it takes one) and to the
// program's own unit texts.
void ApplyTemperatureUnit(int unit);
