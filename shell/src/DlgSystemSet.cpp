/*
 * Runs the pop-up settings window: it creates the pages that layout, configuration and privileges
 * allow, gives them to a tabbed container and fits the window to the largest page. The order is
 * fixed: page objects, then AddPage for each, then CreateContainer, because the container creates
 * the page windows from the list it was given. The page objects belong to this dialog and go in
 * its destructor; the container merely refers to them. ApplySettingsRestart, which CDlgSystemSetup
 * also calls, restarts the program when the main window holds a restart request.
 */
#include "DlgSystemSet.h"

#include <algorithm>

#include "ConfigSelvoINI.h"
#include "DlgHotkeySet.h"
#include "DlgLogoSetup.h"
#include "DlgModifyUsrPsw.h"
#include "DlgOtherSetup.h"
#include "DlgSysMap.h"
#include "DlgSysParam.h"
#include "DlgSysVideo.h"
#include "DlgPaneDev.h"
#include "DlgPaneMap.h"
#include "GpsConvert.h"
#include "VehicleBase.h"
#include "DlgSysCtrlMax.h"
#include "DlgSystemSetMax.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "RestartResume.h"
#include "TrakonDlg.h"
#include "UserPrivilegeManger.h"
#include "VekClientApp.h"

namespace {

enum { kParamTitle = 39002, kVideoTitle = 39004, kMapTitle = 39015, kPasswordTitle = 33042, kLogoTitle = 80009, kHotkeyTitle = 84603, kOtherTitle = 84608 };
// The confirm button of each page sits 30 pixels from the right and 50 from
// the bottom of the page.
constexpr int kConfirmRight = 30;
constexpr int kConfirmBottom = 50;
// The container leaves 28 pixels above it, 8 below and 1 at each side.
constexpr int kContainerTop = 28;
constexpr int kContainerBottom = 8;
// This is the sum of both sides; RecalcLayout uses half of it as the left offset.
constexpr int kContainerSides = 2;

// Moves the button and keeps its size: in a page of 800 by 600, a button of 80 by 24 goes to x =
// 800 - 30 - 80 = 690 and y = 600 - 50 - 24 = 526. A page that was not created is accepted, since
// several of them are optional.
void PlaceConfirmButton(CDialog* page, int buttonId) {
  if (page == nullptr || page->GetSafeHwnd() == nullptr) return;
  CWnd* button = page->GetDlgItem(buttonId);
  if (button == nullptr) return;
  CRect client;
  page->GetClientRect(&client);
  CRect rect;
  button->GetWindowRect(&rect);
  button->MoveWindow(client.right - kConfirmRight - rect.Width(), client.bottom - kConfirmBottom - rect.Height(),
                     rect.Width(), rect.Height());
}

// Takes the pointer by reference and clears it, so a second call does nothing. The window goes
// before the object that handles its messages.
template <class T>
void DestroyPage(T*& page) {
  if (page == nullptr) return;
  if (page->GetSafeHwnd() != nullptr) page->DestroyWindow();
  delete page;
  page = nullptr;
}

}  // namespace

// The new program comes back to where the operator was, as after a switch of
// the map type: ticks, selection, the main map's view and the Track page.
void ApplySettingsRestart() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (main == nullptr || main->GetRestartMask() == 0) return;
  CDlgPaneDev* devices = CDlgPaneDev::GetInstance();
  int channel = 0;
  CVehicleBase* selected = devices != nullptr ? devices->GetSelectedVehicle(&channel) : nullptr;
  // No device pane is kept as an empty list, and no selected vehicle as 0.
  CRestartResume::Keep(devices != nullptr ? devices->GetTickedVehicleIds() : std::vector<int>{},
                       selected != nullptr ? selected->GetId() : 0);
  if (CDlgPaneMap* map = main->GetMainMapPane()) {
    map->KeepViewForRestart(map->GetViewCoordType(), CGpsConvert::GetCurrentCoordType());
  }
  main->KeepTrackVehicleForRestart();
  // The flag is set before the close is posted, so it is in place when the main window starts to
  // shut down.
  CVekClientApp::GetInstance()->SetRestart(1);
  main->PostMessage(WM_CLOSE);
}

BEGIN_MESSAGE_MAP(CDlgSystemSet, CDlgPopupBase)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgSystemSet::CDlgSystemSet(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

CDlgSystemSet::~CDlgSystemSet() { DestroyPages(); }

BOOL CDlgSystemSet::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  // BuildContainer needs the page objects, FitLargestPage needs the sizes the container measured,
  // and RecalcLayout needs the final window size.
  CreatePages();
  BuildContainer();
  FitLargestPage();
  SetWindowText(LangText(39001));
  RecalcLayout();
  return TRUE;
}

void CDlgSystemSet::CreatePages() {
  if (m_pParam == nullptr) m_pParam = new CDlgSysParam;
  if (m_pVideo == nullptr) m_pVideo = new CDlgSysVideo;
  // A page that is not allowed leaves its pointer null, which AddPage and PlaceConfirmButton both
  // skip.
  if (m_pMap == nullptr && CLayoutMgr::GetInstance()->IsMapEnabled()) m_pMap = new CDlgSysMap;
  if (m_pPassword == nullptr && CConfigSelvoINI::GetInstance()->IsShowModifyPassword()) {
    m_pPassword = new CDlgModifyUsrPsw;
  }
  if (m_pLogo == nullptr && CUserPrivilegeManger::GetInstance()->HasPrivilege(PRIV_LOGO_SETTINGS)) {
    m_pLogo = new CDlgLogoSetup;
  }
  if (m_pHotkey == nullptr) m_pHotkey = new CDlgHotkeySet;
  if (m_pOther == nullptr) m_pOther = new CDlgOtherSetup;
}

void CDlgSystemSet::BuildContainer() {
  if (m_pContainer != nullptr) return;
  m_pContainer = new CDlgSystemSetMax;
  // AddPage numbers the pages it accepts from 0, so a tab key is no fixed page number: the
  // password page gets 3 with the map page present and 2 without it.
  m_pContainer->AddPage(m_pParam, CDlgSysParam::IDD, kParamTitle);
  m_pContainer->AddPage(m_pVideo, CDlgSysVideo::IDD, kVideoTitle);
  m_pContainer->AddPage(m_pMap, CDlgSysMap::IDD, kMapTitle);
  m_pContainer->AddPage(m_pPassword, CDlgModifyUsrPsw::IDD, kPasswordTitle);
  m_pContainer->AddPage(m_pLogo, CDlgLogoSetup::IDD, kLogoTitle);
  m_pContainer->AddPage(m_pHotkey, CDlgHotkeySet::IDD, kHotkeyTitle);
  m_pContainer->AddPage(m_pOther, CDlgOtherSetup::IDD, kOtherTitle);
  m_pContainer->CreateContainer(this);
}

// A page whose template is taller or wider than the window leaves it (the
// logo page) would lose its last lines: the window grows to show it whole.
void CDlgSystemSet::FitLargestPage() {
  if (m_pContainer == nullptr || m_pContainer->GetSafeHwnd() == nullptr) return;
  const CSize page = m_pContainer->GetLargestPageSize();
  CRect client;
  GetClientRect(&client);
  // The missing width, for example 120 for the tabs + 700 for the page + 2 - 780 of client area =
  // 42. A negative result means there is room to spare, and the window is never shrunk for it.
  const int wider = m_pContainer->GetStrip()->GetTabWidth() + page.cx + kContainerSides - client.Width();
  const int taller = page.cy + kContainerTop + kContainerBottom - client.Height();
  if (wider <= 0 && taller <= 0) return;
  CRect window;
  GetWindowRect(&window);
  // The frame stays the same, so what is added to the outer size goes fully to the client area.
  SetWindowPos(nullptr, 0, 0, window.Width() + std::max(wider, 0), window.Height() + std::max(taller, 0),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_pContainer->RecalcLayout();
}

void CDlgSystemSet::RecalcLayout() {
  if (m_pContainer != nullptr && m_pContainer->GetSafeHwnd() != nullptr) {
    CRect client;
    GetClientRect(&client);
    // A client area of 802 by 636 gives the container 800 by 600 at (1, 28).
    m_pContainer->MoveWindow(kContainerSides / 2, kContainerTop, client.Width() - kContainerSides,
                             client.Height() - kContainerTop - kContainerBottom);
  }
  PlaceConfirmButton(m_pParam, CDlgSysParam::IDC_SAVE);
  PlaceConfirmButton(m_pVideo, CDlgSysVideo::IDC_SAVE);
  PlaceConfirmButton(m_pMap, CDlgSysMap::IDC_SAVE);
  PlaceConfirmButton(m_pPassword, IDOK);
  PlaceConfirmButton(m_pLogo, CDlgLogoSetup::IDC_SAVE);
  PlaceConfirmButton(m_pHotkey, CDlgHotkeySet::IDC_BTN_APPLY);
  PlaceConfirmButton(m_pOther, CDlgOtherSetup::IDC_SAVE);
}

void CDlgSystemSet::DestroyPages() {
  // The container goes first: its window is the parent of the page windows, so they are destroyed
  // with it, and its page pointers are gone before the pages are deleted.
  DestroyPage(m_pContainer);
  DestroyPage(m_pParam);
  DestroyPage(m_pVideo);
  DestroyPage(m_pMap);
  DestroyPage(m_pPassword);
  DestroyPage(m_pLogo);
  DestroyPage(m_pHotkey);
  DestroyPage(m_pOther);
}

// The pages' objects outlive their windows (they still get WM_DESTROY after
// the pop-up's own) and go with the pop-up's object.
void CDlgSystemSet::OnDestroy() {
  CDlgPopupBase::OnDestroy();
  ApplySettingsRestart();
}
