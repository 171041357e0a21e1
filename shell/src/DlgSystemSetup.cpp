/*
 * Hosts the settings pages in a resizable pane, using the same container and the same restart step
 * as the pop-up. OnInitDialog creates the pages, adds them to the container and then creates its
 * window, an order the container depends on. The pane owns the page objects, and passes the fuel
 * request and the finished query on to the pages concerned.
 */
#include "DlgSystemSetup.h"

#include "DlgAlarmShiledSet.h"
#include "DlgLinkageAlarm.h"
#include "DlgOilResistance.h"
#include "DlgSysMap.h"
#include "DlgSysParam.h"
#include "DlgSysVideo.h"
#include "DlgSystemSet.h"
#include "DlgSystemSetMax.h"
#include "LayoutMgr.h"

namespace {

enum { kParamTitle = 39002, kVideoTitle = 39004, kMapTitle = 39015, kLinkageTitle = 30003, kShieldTitle = 81015, kFuelTitle = 27086 };

template <class T>
void DestroySetupPage(T*& page) {
  if (page == nullptr) return;
  if (page->GetSafeHwnd() != nullptr) page->DestroyWindow();
  delete page;
  page = nullptr;
}

// Posts only to a page that exists and has a window, so a notice for a closed page is dropped.
void PostIfOpen(CWnd* page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (page != nullptr && page->GetSafeHwnd() != nullptr) page->PostMessage(message, wParam, lParam);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSystemSetup, CDialog)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_MESSAGE(WM_SYSSET_FUEL_PAGE, OnFuelPage)
ON_MESSAGE(WM_SYSSETUP_QUERY_DONE, OnQueryDone)
END_MESSAGE_MAP()

CDlgSystemSetup::CDlgSystemSetup(CWnd* pParent) : CDialog(IDD, pParent) {}

CDlgSystemSetup::~CDlgSystemSetup() {
  // The container goes before the pages, because it holds plain pointers to them and its window is
  // their parent.
  DestroySetupPage(m_pContainer);
  DestroySetupPage(m_pParam);
  DestroySetupPage(m_pVideo);
  DestroySetupPage(m_pMap);
  DestroySetupPage(m_pLinkage);
  DestroySetupPage(m_pShield);
  DestroySetupPage(m_pFuel);
}

BOOL CDlgSystemSetup::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pParam = new CDlgSysParam;
  m_pVideo = new CDlgSysVideo;
  if (CLayoutMgr::GetInstance()->IsMapEnabled()) m_pMap = new CDlgSysMap;
  m_pLinkage = new CDlgLinkageAlarm;
  m_pShield = new CDlgAlarmShiledSet;
  m_pFuel = new CDlgOilResistance;
  m_pContainer = new CDlgSystemSetMax;
  m_pContainer->AddPage(m_pParam, CDlgSysParam::IDD, kParamTitle);
  m_pContainer->AddPage(m_pVideo, CDlgSysVideo::IDD, kVideoTitle);
  // Without a map, m_pMap is null; AddPage ignores it and the later pages move up one key.
  m_pContainer->AddPage(m_pMap, CDlgSysMap::IDD, kMapTitle);
  m_pContainer->AddPage(m_pLinkage, CDlgLinkageAlarm::IDD, kLinkageTitle);
  m_pContainer->AddPage(m_pShield, CDlgAlarmShiledSet::IDD, kShieldTitle);
  m_pContainer->AddPage(m_pFuel, CDlgOilResistance::IDD, kFuelTitle);
  m_pContainer->CreateContainer(this);
  RecalcLayout();
  return TRUE;
}

void CDlgSystemSetup::RecalcLayout() {
  // WM_SIZE can arrive while the dialog is still being created, before the container exists.
  if (m_pContainer == nullptr || m_pContainer->GetSafeHwnd() == nullptr) return;
  CRect client;
  GetClientRect(&client);
  m_pContainer->MoveWindow(&client);
  m_pContainer->RecalcLayout();
}

void CDlgSystemSetup::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  RecalcLayout();
}

LRESULT CDlgSystemSetup::OnFuelPage(WPARAM, LPARAM) {
  // The container sends this when the fuel tab is chosen, so the query starts when the page is
  // opened.
  if (m_pFuel != nullptr && m_pFuel->GetSafeHwnd() != nullptr) m_pFuel->StartQuery();
  return 0;
}

LRESULT CDlgSystemSetup::OnQueryDone(WPARAM, LPARAM lParam) {
  // Only lParam reaches the pages; the sender's wParam is replaced by 0.
  PostIfOpen(m_pLinkage, WM_ALARM_QUERY_DONE, 0, lParam);
  PostIfOpen(m_pFuel, WM_ALARM_QUERY_DONE, 0, lParam);
  return 0;
}

// The pages' objects go with the pane's object (see the pop-up).
void CDlgSystemSetup::OnDestroy() {
  CDialog::OnDestroy();
  ApplySettingsRestart();
}
