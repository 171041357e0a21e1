// CDlgMsgTip: the client's skinned message box: a pop-up with a picture, a
// word-wrapped message and one, two or three buttons, sized to the message.
#pragma once

#include "CxTextButton.h"
#include "DlgPopupBase.h"

class CImgBase;

class CDlgMsgTip : public CDlgPopupBase {
  DECLARE_DYNAMIC(CDlgMsgTip)
 public:
  enum { IDD = 283 };
  enum { IDC_BUTTON_NO = 7 };
  // 0 information (OK), 1 confirmation (OK, Cancel), 3 question (Yes, No, Cancel).
  enum { TIP_INFO = 0, TIP_CONFIRM = 1, TIP_QUESTION = 3 };

  explicit CDlgMsgTip(int nType = TIP_INFO, CWnd* pParent = nullptr);
  ~CDlgMsgTip() override;

  // Stores both texts and measures the message in ANSI bytes per line.
  void SetMessage(const CString& message, const CString& title);
  const CString& GetMessage() const { return m_strMessage; }
  int GetLineCount() const { return m_nLineCount; }
  int GetLineWidth() const { return m_nLineWidth; }
  // The window size the measured message gives.
  CSize GetTipSize() const { return CSize(m_nLineWidth * 6 + 120, m_nLineCount * 13 + 135); }

  BOOL PreTranslateMessage(MSG* pMsg) override;
  void DrawClient(CDC* pDC) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  afx_msg void OnNo();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void LayoutButtons();
  void PressFocusedButton();
  CString LanguageText(int id) const;

  int m_nType;
  CImgBase* m_pImage;
  CString m_strTitle;
  CString m_strMessage;
  int m_nLineCount = 3;
  int m_nLineWidth = 30;
  CCxTextButton m_btnCancel;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnNo;
};
