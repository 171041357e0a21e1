#include "AboutDlg.h"

#include <commctrl.h>
#include <shellapi.h>

#include <ctime>
#include <vector>

#include "ImgBase.h"
#include "Language.h"
#include "PathManager.h"
#include "ProgramResources.h"
#include "ShellOpen.h"

namespace {

constexpr int kLinkPadding = 10;
constexpr int kButtonGap = 10;
constexpr int kMinBelowLastRow = 52;
constexpr int kLogoGap = 3;
constexpr int kLogoAbove = 15;
constexpr size_t kMaxVersionLength = 260;
constexpr int kFirstYear = 2012;

int CurrentYear() {
  const time_t now = time(nullptr);
  tm local = {};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

}  // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CDlgPopupBase)
ON_NOTIFY(NM_CLICK, IDC_LINK, OnClickLink)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg(CWnd* pParent) : CDlgPopupBase(IDD, pParent), m_pLogo(CreateImage(IMAGE_KIND_GDIPLUS)) {
  RegisterProgramResources();
}

CAboutDlg::~CAboutDlg() { ReleaseImage(m_pLogo); }

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDOK, m_btnOK);
}

CString CAboutDlg::ReadFileVersion(const CString& path) {
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path, &handle);
  if (size == 0) return CString();
  std::vector<BYTE> block(size);
  if (!::GetFileVersionInfoW(path, 0, size, block.data())) return CString();
  WORD* translation = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
      length < 2 * sizeof(WORD)) {
    return CString();
  }
  CString query;
  query.Format(L"\\StringFileInfo\\%04x%04x\\FileVersion", translation[0], translation[1]);
  wchar_t* version = nullptr;
  if (!::VerQueryValueW(block.data(), query, reinterpret_cast<void**>(&version), &length) || version == nullptr) {
    return CString();
  }
  return wcslen(version) < kMaxVersionLength ? CString(version) : CString();
}

CString CAboutDlg::YearsLine(int currentYear) {
  CString line;
  line.Format(L"Copyright \u00A9 %d-%d", kFirstYear, currentYear);
  return line;
}

BOOL CAboutDlg::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  m_btnOK.SetImages();
  SetDlgItemTextW(IDC_LINK, LangText(39685));
  if (m_pLogo != nullptr) m_pLogo->LoadFromFile(CPathManager::GetInstance()->GetThemeFolder() + L"about_logo.png");
  SetWindowTextW(LangText(39681));
  wchar_t program[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, program, MAX_PATH);
  SetDlgItemTextW(IDC_VERSION, ReadFileVersion(program));
  SetDlgItemTextW(IDC_YEARS, YearsLine(CurrentYear()));
  m_btnOK.SetWindowTextW(LangText(10001));
  LayOut();
  // OK, not the link before it, takes the keys: Space and Return close the window.
  GotoDlgCtrl(&m_btnOK);
  return FALSE;
}

void CAboutDlg::LayOut() {
  CRect client;
  GetClientRect(&client);
  CRect row;
  GetDlgItem(IDC_VERSION)->GetWindowRect(&row);
  ScreenToClient(&row);
  row.bottom = row.top + kRowHeight;
  for (int id : {static_cast<int>(IDC_YEARS), static_cast<int>(IDC_TEXT), static_cast<int>(IDC_LINK)}) {
    CWnd* line = GetDlgItem(id);
    CString text;
    line->GetWindowTextW(text);
    if (text.IsEmpty()) {
      line->ShowWindow(SW_HIDE);
      continue;
    }
    line->ShowWindow(SW_SHOW);
    int height = kRowHeight;
    if (id == IDC_LINK) height = static_cast<int>(line->SendMessage(LM_GETIDEALHEIGHT, row.Width(), 0)) + kLinkPadding;
    row.OffsetRect(0, row.Height());
    row.bottom = row.top + height;
    line->MoveWindow(&row);
  }
  const int buttonTop = row.bottom + kButtonGap;
  m_btnOK.MoveWindow((client.Width() - kButtonWidth) / 2, buttonTop, kButtonWidth, kButtonHeight);
  if (client.Height() - row.top < kMinBelowLastRow) {
    CRect window;
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + kMinBelowLastRow - (client.Height() - row.top),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CAboutDlg::DrawClient(CDC* pDC) {
  if (m_pLogo == nullptr || !m_pLogo->IsValid()) return;
  CRect years;
  GetDlgItem(IDC_YEARS)->GetWindowRect(&years);
  ScreenToClient(&years);
  const int right = years.left - kLogoGap;
  const int top = years.top - kLogoAbove;
  m_pLogo->Draw(pDC->GetSafeHdc(), right - kLogoSide, top, kLogoSide, kLogoSide);
}

void CAboutDlg::OnClickLink(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  const auto* click = reinterpret_cast<NMLINK*>(pNMHDR);
  LITEM item = {};
  item.mask = LIF_ITEMINDEX | LIF_URL;
  item.iLink = click->item.iLink;
  if (GetDlgItem(IDC_LINK)->SendMessage(LM_GETITEM, 0, reinterpret_cast<LPARAM>(&item))) {
    ShellOpenOrTell(nullptr, L"open", item.szUrl, nullptr, SW_SHOWNORMAL);
  }
}
