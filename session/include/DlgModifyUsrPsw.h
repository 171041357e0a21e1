// CDlgModifyUsrPsw: changes the account's password on the server. A child
// dialog that the top bar and the system settings place in their frames.
#pragma once

#include <afxwin.h>

#include "CxTextButton.h"

#define WM_CHANGE_PWD_REPLY 9473

class CDlgModifyUsrPsw : public CDialog {
  DECLARE_DYNAMIC(CDlgModifyUsrPsw)
 public:
  enum { IDD = 213 };
  static constexpr int kMinLength = 4;
  static constexpr int kMaxLength = 16;

  explicit CDlgModifyUsrPsw(CWnd* pParent = nullptr);
  ~CDlgModifyUsrPsw() override;

  bool IsWaiting() const { return m_bWaiting; }
  // The library's reply callback: posts the reply to the window in `user`.
  static void CALLBACK ChangePwdCB(void* message, void* user);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  virtual int ShowTip(const CString& text, int type);

  afx_msg LRESULT OnChangePwdReply(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  void SetWindowTexts();
  // The message of the first rule the fields break; empty when they are fine.
  CString CheckFields();
  void EnableInput(bool enable);
  void ReleaseRequest();
  void ForgetTypedPasswords();
  void ApplyNewPassword();

  CString m_strOld;
  CString m_strNew;
  CString m_strConfirm;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
  void* m_hRequest = nullptr;
  bool m_bWaiting = false;
  CBrush m_brushWhite;
};
