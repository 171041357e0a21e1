// CDlgInputPwd: asks for a password before a protected action (the alarm
// handling window's check of the login password, a protected recording).
#pragma once

#include <afxwin.h>

#include "CxTextButton.h"
#include "DlgPopupBase.h"

class CDlgInputPwd : public CDlgPopupBase {
  DECLARE_DYNAMIC(CDlgInputPwd)
 public:
  enum { IDD = 478 };

  explicit CDlgInputPwd(CWnd* pParent = nullptr);
  ~CDlgInputPwd() override;

  void SetMaxLength(int length) { m_nMaxLength = length; }
  void SetTitle(const CString& title) { m_strTitle = title; }
  void SetHint(const CString& hint) { m_strHint = hint; }
  CString GetPassword() const { return m_strPassword; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  virtual int ShowTip(const CString& text, int type);

 private:
  int m_nMaxLength = 64;
  CString m_strPassword;
  CString m_strHint;
  CString m_strTitle;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
};
