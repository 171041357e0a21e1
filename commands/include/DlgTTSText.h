// The editor of one preset text.
#pragma once

#include "CxTextButton.h"
#include "DlgPopupBase.h"

// Lets the user edit one text in a popup: SetTitle and SetText only store their strings, so call
// them before the dialog opens; GetText returns the stored text afterwards.
class CDlgTTSText : public CDlgPopupBase {
 public:
  enum { IDD = 350, IDC_TEXT = 1432 };
  enum { kMaxChars = 255 };
  explicit CDlgTTSText(CWnd* pParent = nullptr);

  void SetTitle(const CString& title) { m_strTitle = title; }
  void SetText(const CString& text) { m_strText = text; }
  CString GetText() const { return m_strText; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  CString m_strText;
  CString m_strTitle;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
};
