// CDlgPaneChannelAdd: asks for a new channel group's name and polling
// interval and creates the group; its result is the group's full name, the
// entered name followed by the interval.
#pragma once

#include "CxTextButton.h"
#include "DlgPopupBase.h"

class CDlgPaneChannelAdd : public CDlgPopupBase {
  DECLARE_DYNAMIC(CDlgPaneChannelAdd)
 public:
  enum { IDD = 249 };
  enum : UINT { IDC_NAME = 1000, IDC_INTERVAL = 1001, IDC_OK = 1004, IDC_CANCEL = 1005 };
  static constexpr int kMinInterval = 20;
  static constexpr int kMaxInterval = 300;
  static constexpr int kMaxNameChars = 31;

  explicit CDlgPaneChannelAdd(CWnd* pParent = nullptr);

  const CString& GetFullName() const { return m_strFullName; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Return checks the texts as OK does: an empty name never makes a group.
  void OnOK() override { OnBtnOk(); }
  afx_msg void OnBtnOk();
  afx_msg void OnBtnCancel();
  DECLARE_MESSAGE_MAP()

 private:
  CCxTextButton m_btnOk;
  CCxTextButton m_btnCancel;
  CString m_strName;
  CString m_strFullName;
};
