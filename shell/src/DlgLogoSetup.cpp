/*
 * Lets the user exchange the login picture and the client logo. Choosing a picture records its
 * path and shows it or copies it to a temporary file; the files in use are replaced only when Save
 * runs SaveLoginPicture and then SaveClientLogo. The window that shows the logo is told to drop it
 * before its file changes and to load it again afterwards. The path boxes matter to saving: an
 * empty login path means no change, an empty logo path means removal.
 */
#include "DlgLogoSetup.h"

#include <afxdlgs.h>

#include <algorithm>

#include "ConfigSystemName.h"
#include "DlgTopTag.h"
#include "ImgBase.h"
#include "Language.h"
#include "MgrLogo.h"
#include "MsgTip.h"
#include "PathManager.h"
#include "ProgramResources.h"
#include "TrakonDlg.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr wchar_t kPngFilter[] = L"PNG (*.png)|*.png||";

// Pairs a control's ID with the ID of the language text that OnInitDialog puts on it.
struct ControlText {
  int control;
  int text;
};
const ControlText kTexts[] = {{1508, 80000}, {1037, 80001}, {1004, 80002}, {1515, 80010}, {1516, 80011},
                              {1517, 80012}, {1514, 80003}, {1511, 80004}, {1090, 80002}, {1512, 80005},
                              {1518, 80010}, {1527, 80016}, {1014, 39011}, {1089, 10003}};

}  // namespace

// Folders count as existing too, and a failed query for whatever reason counts as absent.
BOOL CDlgLogoSetup::FileExists(const CString& path) { return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// Copies the source beside the target under the added ending .tmp and then renames it over the
// target. A copy that breaks off therefore leaves the old target whole. The source file stays
// where it is.
BOOL CDlgLogoSetup::ReplaceFile(const CString& source, const CString& target) {
  // ReverseFind gives -1 for a missing separator, so the larger result is the last separator of
  // either kind.
  const int slash = std::max(target.ReverseFind(L'\\'), target.ReverseFind(L'/'));
  // This makes just the last folder level. Its result is not needed: if the folder is there
  // already the call fails harmlessly, and if it cannot be made the copy below fails.
  if (slash > 0) ::CreateDirectoryW(target.Left(slash), nullptr);
  const CString temporary = target + L".tmp";
  if (!::CopyFileW(source, temporary, FALSE)) return FALSE;
  if (::MoveFileExW(temporary, target, MOVEFILE_REPLACE_EXISTING)) return TRUE;
  ::DeleteFileW(temporary);
  return FALSE;
}

BEGIN_MESSAGE_MAP(CDlgLogoSetup, CDialog)
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_BN_CLICKED(IDC_CHOOSE_LOGIN, ChooseLoginPicture)
ON_BN_CLICKED(IDC_CHOOSE_LOGO, ChooseClientLogo)
ON_BN_CLICKED(IDC_SAVE, Save)
ON_BN_CLICKED(IDC_HIDDEN_OK, OnHiddenOk)
ON_STN_DBLCLK(IDC_CHOSEN, OnDblClickChosen)
END_MESSAGE_MAP()

CDlgLogoSetup::CDlgLogoSetup(CWnd* pParent)
    : CDialog(IDD, pParent), m_pImage1(CreateImage(IMAGE_KIND_GDIPLUS)), m_pImage2(CreateImage(IMAGE_KIND_GDIPLUS)) {
  RegisterProgramResources();
  m_brWhite.CreateSolidBrush(kWhite);
}

// OnDestroy releases the images and clears the pointers; this covers a dialog whose window was
// never created.
CDlgLogoSetup::~CDlgLogoSetup() {
  ReleaseImage(m_pImage1);
  ReleaseImage(m_pImage2);
}

void CDlgLogoSetup::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CURRENT, m_picCurrent);
  DDX_Control(pDX, IDC_CHOSEN, m_picChosen);
  DDX_Control(pDX, IDC_CHOOSE_LOGIN, m_btnChooseLogin);
  DDX_Control(pDX, IDC_CHOOSE_LOGO, m_btnChooseLogo);
  DDX_Control(pDX, IDC_SAVE, m_btnSave);
  DDX_Control(pDX, IDC_HIDDEN_OK, m_btnHidden);
  DDX_Control(pDX, IDC_POSITION, m_cmbPosition);
}

BOOL CDlgLogoSetup::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowTextW(LangText(80009));
  for (const ControlText& entry : kTexts) SetDlgItemTextW(entry.control, LangText(entry.text));
  for (CCxTextButton* button : {&m_btnChooseLogin, &m_btnChooseLogo, &m_btnSave, &m_btnHidden}) button->SetImages();
  const CString theme = CPathManager::GetInstance()->GetThemeFolder();
  m_strLoginBg = theme + L"login_bg.png";
  m_strLoginBg2 = theme + L"login_bg2.png";
  m_strTemp = theme + L"temp.png";
  m_strTempLogo = theme + L"tempLogo.png";
  m_strTempOldLogo = theme + L"tempOldLogo.png";
  m_strUserLogo = CMgrLogo::GetInstance()->GetUserLogoFile();
  // The path is shown only for a logo that exists, because SaveClientLogo compares this box with
  // m_strUserLogo to tell a new choice from the present logo.
  if (!m_strUserLogo.IsEmpty() && FileExists(m_strUserLogo)) SetDlgItemTextW(IDC_LOGO_PATH, m_strUserLogo);
  // The position travels as item data, which SaveClientLogo reads back and stores.
  m_cmbPosition.SetItemData(m_cmbPosition.AddString(LangText(80008)), 0);
  m_cmbPosition.SetItemData(m_cmbPosition.AddString(LangText(80007)), 1);
  m_cmbPosition.SetCurSel(CConfigSystemName::GetInstance()->GetLogoPosition() == 1 ? 1 : 0);
  ::CopyFileW(m_strLoginBg, m_strLoginBg2, FALSE);
  m_picCurrent.SetFocus();
  // The preview loads the copy rather than login_bg.png itself, which Save replaces.
  m_picCurrent.LoadFromFile(m_strLoginBg2);
  m_picCurrent.Invalidate();
  return TRUE;
}

// On cancel the caller's path is left untouched.
BOOL CDlgLogoSetup::AskPicture(CString* path) {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, kPngFilter, this);
  if (dialog.DoModal() != IDOK) return FALSE;
  *path = dialog.GetPathName();
  return TRUE;
}

// A new login picture must load and have the same pixel size as the current one: beside an 800x600
// picture, one of 801x600 is refused.
void CDlgLogoSetup::ChooseLoginPicture() {
  CString path;
  if (!AskPicture(&path)) return;
  // A current picture that cannot be loaded does not block the choice; the size comparison is then
  // skipped.
  const BOOL currentLoaded = m_pImage1->LoadFromFile(m_strLoginBg2) && m_pImage1->IsValid();
  if (!m_pImage2->LoadFromFile(path) || !m_pImage2->IsValid()) {
    Tip(80014);
    return;
  }
  if (currentLoaded &&
      (m_pImage1->GetWidth() != m_pImage2->GetWidth() || m_pImage1->GetHeight() != m_pImage2->GetHeight())) {
    Tip(80013);
    return;
  }
  // Only an accepted picture is kept: a refused one leaves the last accepted.
  m_strChosenLogin = path;
  ShowChosenLogin(path);
}

void CDlgLogoSetup::ShowChosenLogin(const CString& path) {
  // SaveLoginPicture reads this box again, and an emptied box means that the login picture stays.
  SetDlgItemTextW(IDC_LOGIN_PATH, path);
  m_picChosen.SetFocus();
  m_picChosen.LoadFromFile(path);
  m_picChosen.Invalidate();
}

void CDlgLogoSetup::Tip(int textId) { ShowMsgTip(LangText(textId), CString(), 0); }

void CDlgLogoSetup::OnDblClickChosen() { ChooseLoginPicture(); }

// The logo is copied to the temporary file at once, and its dimensions are not checked.
// SaveClientLogo makes the copy again from m_strChosenLogo if the file is missing by then.
void CDlgLogoSetup::ChooseClientLogo() {
  CString path;
  if (!AskPicture(&path)) return;
  m_strChosenLogo = path;
  ::CopyFileW(path, m_strTempLogo, FALSE);
  SetDlgItemTextW(IDC_LOGO_PATH, path);
}

// A window set in m_hNotify takes precedence over the main dialog's top tag; with neither, the
// message is dropped. SendMessage waits for the receiver, so it has handled the message before the
// caller goes on to change the logo file.
void CDlgLogoSetup::Notify(UINT message) {
  HWND target = m_hNotify;
  if (target == nullptr) {
    CTrakonDlg* main = CTrakonDlg::GetMainDlg();
    if (main != nullptr && main->GetTopTag() != nullptr) target = main->GetTopTag()->GetSafeHwnd();
  }
  if (target != nullptr) ::SendMessageW(target, message, 0, 0);
}

BOOL CDlgLogoSetup::SaveLoginPicture() {
  CString edit;
  GetDlgItemTextW(IDC_LOGIN_PATH, edit);
  // Nothing chosen, or the picture in use chosen again, counts as success so that Save goes on to
  // the logo.
  if (edit.IsEmpty() || m_strChosenLogin.IsEmpty() || m_strChosenLogin == m_strLoginBg) return TRUE;
  // The old picture goes only once the new one takes its place.
  if (!ReplaceFile(m_strChosenLogin, m_strLoginBg)) {
    Tip(10041);
    return FALSE;
  }
  return TRUE;
}

// The path box decides what happens. Empty removes the user's logo, a path other than
// m_strUserLogo installs the temporary copy, and the unchanged path leaves the file alone and
// stores just the position.
BOOL CDlgLogoSetup::SaveClientLogo() {
  CString edit;
  GetDlgItemTextW(IDC_LOGO_PATH, edit);
  if (edit.IsEmpty()) {
    // Sent before the file is deleted, so that the display can let go of the logo first.
    Notify(WM_TOPTAG_CLEAR_LOGO);
    if (!m_strUserLogo.IsEmpty() && FileExists(m_strUserLogo) && !::DeleteFileW(m_strUserLogo)) {
      Tip(10041);
      return FALSE;
    }
    return TRUE;
  }
  if (m_strUserLogo.IsEmpty()) {
    Tip(10010);
    return FALSE;
  }
  Notify(WM_TOPTAG_CLEAR_LOGO);
  if (edit != m_strUserLogo) {
    if (!FileExists(m_strTempLogo) && !m_strChosenLogo.IsEmpty()) ::CopyFileW(m_strChosenLogo, m_strTempLogo, FALSE);
    // The old logo goes only once the new one is in its place.
    if (FileExists(m_strTempLogo) && ReplaceFile(m_strTempLogo, m_strUserLogo)) {
      ::DeleteFileW(m_strTempLogo);
    }
  }
  const int value = static_cast<int>(m_cmbPosition.GetItemData(m_cmbPosition.GetCurSel()));
  CConfigSystemName::GetInstance()->SetLogoPosition(value);
  // The position goes to CMgrLogo as well as to the configuration, ahead of the reload message
  // that Save sends.
  CMgrLogo::GetInstance()->SetSkinLogoPosition(value);
  return TRUE;
}

// Stops at the first step that returns FALSE; that step has already shown its own tip.
void CDlgLogoSetup::Save() {
  if (!SaveLoginPicture() || !SaveClientLogo()) return;
  Notify(WM_TOPTAG_RELOAD_LOGO);
  Tip(10010);
}

void CDlgLogoSetup::OnHiddenOk() { EndDialog(IDOK); }

// The same white as the brush from OnCtlColor, so that labels blend into the dialog.
BOOL CDlgLogoSetup::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, kWhite);
  return TRUE;
}

HBRUSH CDlgLogoSetup::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor == CTLCOLOR_STATIC) {
    pDC->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(m_brWhite.GetSafeHandle());
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CDlgLogoSetup::OnDestroy() {
  // m_pImage1 may have been loaded from the preview copy, so the images are released before that
  // file is deleted below.
  ReleaseImage(m_pImage1);
  ReleaseImage(m_pImage2);
  // Cleared so that the destructor does not release the same images a second time.
  m_pImage1 = nullptr;
  m_pImage2 = nullptr;
  m_picCurrent.LoadFromFile(L"");
  // CDlgLogoSetupNew sets this flag, and its copy stays on disk.
  if (!m_bKeepPreviewCopy) ::DeleteFileW(m_strLoginBg2);
  CDialog::OnDestroy();
}
