/*
 * Varies the logo dialog by staging the login picture: an accepted picture is copied to m_strTemp
 * at once, and Save later puts that copy in place of the login background. Its versions of the
 * choosing and saving steps hide those of the base class, and its messages go to m_hNotify alone.
 */
#include "DlgLogoSetupNew.h"

#include "ConfigSystemName.h"
#include "DlgTopTag.h"
#include "ImgBase.h"

// This map is searched before the base class's, so these entries take over their controls;
// choosing a logo still reaches the base handler.
BEGIN_MESSAGE_MAP(CDlgLogoSetupNew, CDlgLogoSetup)
ON_BN_CLICKED(CDlgLogoSetup::IDC_CHOOSE_LOGIN, OnChooseLogin)
ON_BN_CLICKED(CDlgLogoSetup::IDC_SAVE, OnSave)
ON_STN_DBLCLK(CDlgLogoSetup::IDC_CHOSEN, OnDblClickChosen)
END_MESSAGE_MAP()

CDlgLogoSetupNew::CDlgLogoSetupNew(CWnd* pParent) : CDlgLogoSetup(pParent) { m_bKeepPreviewCopy = TRUE; }

void CDlgLogoSetupNew::ChooseLoginPicture() {
  CString path;
  if (AskPicture(&path)) AcceptLoginPicture(path);
}

// Here the current picture must load too, or the new one is refused. The path is recorded and
// shown only after the staged copy has been made.
void CDlgLogoSetupNew::AcceptLoginPicture(const CString& path) {
  if (!m_pImage1->LoadFromFile(m_strLoginBg2) || !m_pImage1->IsValid() || !m_pImage2->LoadFromFile(path) ||
      !m_pImage2->IsValid()) {
    Tip(80014);
    return;
  }
  if (m_pImage1->GetWidth() != m_pImage2->GetWidth() || m_pImage1->GetHeight() != m_pImage2->GetHeight()) {
    Tip(80013);
    return;
  }
  if (!ReplaceFile(path, m_strTemp)) {
    Tip(10041);
    return;
  }
  m_strChosenLogin = path;
  ShowChosenLogin(path);
}

void CDlgLogoSetupNew::NotifyDirect(UINT message) {
  if (m_hNotify != nullptr) ::SendMessageW(m_hNotify, message, 0, 0);
}

BOOL CDlgLogoSetupNew::SaveLoginPicture() {
  CString edit;
  GetDlgItemTextW(IDC_LOGIN_PATH, edit);
  // The staged file, not the recorded path, decides whether there is something to install.
  if (edit.IsEmpty() || !FileExists(m_strTemp)) return TRUE;
  if (!ReplaceFile(m_strTemp, m_strLoginBg)) {
    Tip(10041);
    return FALSE;
  }
  return TRUE;
}

// The user's logo is replaced in one step by the chosen copy; without a
// chosen copy the present logo stays.
void CDlgLogoSetupNew::SaveClientLogo() {
  CString edit;
  GetDlgItemTextW(IDC_LOGO_PATH, edit);
  if (edit.IsEmpty()) {
    NotifyDirect(WM_TOPTAG_CLEAR_LOGO);
    if (!m_strUserLogo.IsEmpty()) ::DeleteFileW(m_strUserLogo);
    NotifyDirect(WM_TOPTAG_RELOAD_LOGO);
    return;
  }
  if (m_strUserLogo.IsEmpty()) return;
  NotifyDirect(WM_TOPTAG_CLEAR_LOGO);
  if (FileExists(m_strTempLogo)) ReplaceFile(m_strTempLogo, m_strUserLogo);
  CConfigSystemName::GetInstance()->SetLogoPosition(
      static_cast<int>(m_cmbPosition.GetItemData(m_cmbPosition.GetCurSel())));
  NotifyDirect(WM_TOPTAG_RELOAD_LOGO);
}

// Only the login picture can stop saving; the logo step reports no result.
void CDlgLogoSetupNew::Save() {
  if (!SaveLoginPicture()) return;
  SaveClientLogo();
  Tip(10010);
}
