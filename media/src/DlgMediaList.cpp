/*
 * Holds two lists in one popup, the media files found and the downloads, and shows one at a time
 * behind two tabs. A record handed in is copied, its tab is brought to the front and the copy's
 * address goes to that list, which keeps it as row data. The copies belong to this window, so both
 * lists rely on it for as long as they have rows. Closing hides the window and keeps the rows.
 */
#include "DlgMediaList.h"

#include <cstring>

#include "DlgMediaListFile.h"
#include "DlgMediaListLoad.h"
#include "GpsRecords.h"
#include "Language.h"
#include "PathManager.h"
#include "ProgramResources.h"
#include "UIManager.h"

BEGIN_MESSAGE_MAP(CDlgMediaList, CDlgPopupBase)
ON_WM_DESTROY()
ON_BN_CLICKED(CDlgMediaList::IDC_TAB_FILES, OnTabFiles)
ON_BN_CLICKED(CDlgMediaList::IDC_TAB_DOWNLOADS, OnTabDownloads)
END_MESSAGE_MAP()

CDlgMediaList::CDlgMediaList(CWnd* pParent) : CDlgPopupBase(IDD, pParent) { RegisterProgramResources(); }

// Frees only the C++ objects of the two pages; their windows are destroyed earlier, in OnDestroy.
CDlgMediaList::~CDlgMediaList() {
  delete m_pFileList;
  delete m_pLoadList;
}

int CDlgMediaList::OnCreatePopup(LPCREATESTRUCT) {
  m_pFileList = new CDlgMediaListFile(this, this);
  m_pFileList->Create(CDlgMediaListFile::IDD, this);
  m_pFileList->ShowWindow(SW_SHOW);
  m_pLoadList = new CDlgMediaListLoad(this, this);
  m_pLoadList->Create(CDlgMediaListLoad::IDD, this);
  m_pLoadList->ShowWindow(SW_HIDE);
  return 0;
}

BOOL CDlgMediaList::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(LangText(69004));
  m_btnFiles.SubclassDlgItem(IDC_TAB_FILES, this);
  m_btnDownloads.SubclassDlgItem(IDC_TAB_DOWNLOADS, this);
  const CString theme = CPathManager::GetInstance()->GetThemeFolder();
  CUIManager& ui = CUIManager::Instance();
  const int captions[] = {27015, 27085};
  CCxTextButton* tabs[] = {&m_btnFiles, &m_btnDownloads};
  for (int i = 0; i < 2; ++i) {
    tabs[i]->SetImages(theme + L"playback_tab.jpg", theme + L"playback_tab_over.jpg");
    tabs[i]->SetText(LangText(captions[i]));
    tabs[i]->SetHoverTextColor(ui.GetColor(L"m_RecSearchInfoRgbOver", RGB(30, 203, 255)));
    tabs[i]->SetNormalTextColor(ui.GetColor(L"m_RecSearchInfoRgbNormal", RGB(255, 255, 255)));
  }
  SelectTab(TAB_FILES);
  Layout();
  return TRUE;
}

void CDlgMediaList::OnSizeClient(UINT, int, int) { Layout(); }

// The tabs down the left edge under the title bar, the lists beside them.
void CDlgMediaList::Layout() {
  // A size message can come before the tabs are subclassed or the pages exist. The downloads tab
  // is subclassed last, so its handle vouches for both tabs.
  if (!m_btnDownloads.GetSafeHwnd() || m_pFileList == nullptr || !m_pFileList->GetSafeHwnd() ||
      m_pLoadList == nullptr || !m_pLoadList->GetSafeHwnd()) {
    return;
  }
  CRect client;
  GetClientRect(&client);
  CRect tab;
  m_btnDownloads.GetClientRect(&tab);
  const int top = kTitleHeight + 1;
  m_btnFiles.MoveWindow(1, top, tab.Width(), tab.Height());
  m_btnDownloads.MoveWindow(1, top + tab.Height(), tab.Width(), tab.Height());
  // For a client 800 wide and tabs 100 wide the lists run from x = 103 to 798. Both get the same
  // rectangle, as only one is visible.
  const CRect lists(tab.Width() + 3, top, client.Width() - 2, client.Height() - kBottomHeight - 1);
  m_pFileList->MoveWindow(&lists);
  m_pLoadList->MoveWindow(&lists);
}

void CDlgMediaList::SelectTab(int tab) {
  // An unknown tab number leaves the current tab as it is.
  if (tab != TAB_FILES && tab != TAB_DOWNLOADS) return;
  m_nTab = tab;
  if (m_btnFiles.GetSafeHwnd()) {
    m_btnFiles.SetLatched(tab == TAB_FILES);
    m_btnDownloads.SetLatched(tab == TAB_DOWNLOADS);
    m_btnFiles.Invalidate();
    m_btnDownloads.Invalidate();
  }
  if (m_pFileList != nullptr) m_pFileList->ShowWindow(tab == TAB_FILES ? SW_SHOW : SW_HIDE);
  if (m_pLoadList != nullptr) m_pLoadList->ShowWindow(tab == TAB_DOWNLOADS ? SW_SHOW : SW_HIDE);
}

void CDlgMediaList::OnTabFiles() { SelectTab(TAB_FILES); }

void CDlgMediaList::OnTabDownloads() { SelectTab(TAB_DOWNLOADS); }

// The record is copied byte for byte, so the caller may drop its own afterwards. The vector holds
// pointers, so its growth does not move the records and the addresses kept in the list rows stay
// valid.
_GPSVehicleAlarm* CDlgMediaList::KeepCopy(const _GPSVehicleAlarm* alarm) {
  auto copy = std::make_unique<_GPSVehicleAlarm>();
  std::memcpy(copy.get(), alarm, sizeof(_GPSVehicleAlarm));
  m_vecRecords.push_back(std::move(copy));
  return m_vecRecords.back().get();
}

void CDlgMediaList::AddMediaFile(const _GPSVehicleAlarm* alarm) {
  if (alarm == nullptr || m_pFileList == nullptr) return;
  SelectTab(TAB_FILES);
  m_pFileList->AddFileItem(KeepCopy(alarm));
}

void CDlgMediaList::AddDownloadFile(const _GPSVehicleAlarm* alarm) {
  if (alarm == nullptr || m_pLoadList == nullptr) return;
  SelectTab(TAB_DOWNLOADS);
  // This only adds a row, with an empty local path; no download starts here.
  m_pLoadList->AddDownloadItem(KeepCopy(alarm), CString());
}

// Closing only hides the list; the main window keeps it.
void CDlgMediaList::OnCancel() { ShowWindow(SW_HIDE); }

void CDlgMediaList::OnDestroy() {
  if (m_pFileList != nullptr) m_pFileList->DestroyWindow();
  if (m_pLoadList != nullptr) m_pLoadList->DestroyWindow();
  CDlgPopupBase::OnDestroy();
}
