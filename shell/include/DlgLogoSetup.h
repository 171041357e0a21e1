// The logo settings: the login screen's picture (the skin's "login_bg.png")
// and the user's own top-bar logo with its position. The top bar drops its
// logo before the file is replaced and reloads it afterwards.
#pragma once

#include <afxwin.h>

#include "CxTextButton.h"
#include "PicZoomCtrl.h"

class CImgBase;

class CDlgLogoSetup : public CDialog {
 public:
  enum { IDD = 377, IDC_LOGIN_PATH = 1000, IDC_LOGO_PATH = 1001, IDC_CHOOSE_LOGIN = 1004, IDC_CHOOSE_LOGO = 1090 };
  enum { IDC_POSITION = 1513, IDC_SAVE = 1014, IDC_HIDDEN_OK = 1089, IDC_CURRENT = 1509, IDC_CHOSEN = 1510 };

  explicit CDlgLogoSetup(CWnd* pParent = nullptr);
  ~CDlgLogoSetup() override;

  // Where the top-bar messages go; 0: the main window's top bar.
  void SetNotifyWnd(HWND hwnd) { m_hNotify = hwnd; }

  void ChooseLoginPicture();
  void ChooseClientLogo();
  void Save();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}

  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnHiddenOk();
  afx_msg void OnDblClickChosen();
  DECLARE_MESSAGE_MAP()

 protected:
  static BOOL FileExists(const CString& path);
  // Copies through a temporary file beside the target and renames it over
  // the target, so a stopped copy never leaves a half-written picture.
  static BOOL ReplaceFile(const CString& source, const CString& target);
  BOOL AskPicture(CString* path);
  void Notify(UINT message);
  void ShowChosenLogin(const CString& path);
  void Tip(int textId);

  CString m_strChosenLogin;
  CString m_strChosenLogo;
  CString m_strLoginBg;
  CString m_strLoginBg2;
  CString m_strTemp;
  CString m_strTempLogo;
  CString m_strTempOldLogo;
  CString m_strUserLogo;
  CPicZoomCtrl m_picCurrent;
  CPicZoomCtrl m_picChosen;
  CImgBase* m_pImage1 = nullptr;
  CImgBase* m_pImage2 = nullptr;
  HWND m_hNotify = nullptr;
  CCxTextButton m_btnChooseLogin;
  CCxTextButton m_btnChooseLogo;
  CCxTextButton m_btnSave;
  CCxTextButton m_btnHidden;
  CComboBox m_cmbPosition;
  CBrush m_brWhite;
  // The preview's copy of the login picture stays when the window goes.
  BOOL m_bKeepPreviewCopy = FALSE;

 private:
  BOOL SaveLoginPicture();
  BOOL SaveClientLogo();
};
