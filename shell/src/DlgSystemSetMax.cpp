#include "DlgSystemSetMax.h"

#include <algorithm>

#include "DlgAlarmShiledSet.h"
#include "DlgSysCtrlMax.h"
#include "Language.h"

namespace {

enum { kShieldPage = 254, kFuelPage = 357, kVideoPage = 398 };

// A page whose template also serves as a pop-up of its own (hot keys, logo)
// sits in the container as a plain hidden child. It erases under its group
// boxes too: they draw no background, and the page shown before would show
// through them.
void MakeChildPage(CDialog* page, CWnd* container) {
  if (page->GetSafeHwnd() == nullptr || (page->GetStyle() & WS_CHILD) != 0) return;
  page->ShowWindow(SW_HIDE);
  page->ModifyStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_BORDER | WS_CLIPCHILDREN, WS_CHILD);
  page->ModifyStyleEx(WS_EX_DLGMODALFRAME, 0);
  page->SetParent(container);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSystemSetMax, CDialog)
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_MESSAGE(WM_SYSSET_TAB_SELECTED, OnTabSelected)
ON_MESSAGE(WM_SYSSET_FUEL_PAGE, OnFuelPage)
END_MESSAGE_MAP()

CDlgSystemSetMax::CDlgSystemSetMax(CWnd* pParent) : CDialog(IDD, pParent) {}

CDlgSystemSetMax::~CDlgSystemSetMax() { delete m_pCtrl; }

int CDlgSystemSetMax::AddPage(CDialog* page, int dialogId, int titleId) {
  if (page == nullptr) return -1;
  const int key = static_cast<int>(m_mapPages.size());
  m_mapPages[key] = {page, dialogId, titleId};
  return key;
}

BOOL CDlgSystemSetMax::CreateContainer(CWnd* parent) {
  if (!Create(IDD, parent)) return FALSE;
  ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CDlgSystemSetMax::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pCtrl = new CDlgSysCtrlMax(this);
  for (const auto& [key, record] : m_mapPages) {
    record.page->Create(record.dialogId, this);
    // The page's own area, before a pop-up template loses its frame.
    CRect rect;
    record.page->GetClientRect(&rect);
    MakeChildPage(record.page, this);
    // Tab in the settings window walks the shown page's fields.
    record.page->ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    m_sizeLargestPage.cx = std::max(m_sizeLargestPage.cx, rect.Width());
    m_sizeLargestPage.cy = std::max(m_sizeLargestPage.cy, rect.Height());
    m_pCtrl->AddTab(key, record.titleId);
  }
  m_pCtrl->Create(CDlgSysCtrlMax::IDD, this);
  m_pCtrl->ShowWindow(SW_SHOW);
  SetWindowText(LangText(39001));
  RecalcLayout();
  return TRUE;
}

LRESULT CDlgSystemSetMax::OnTabSelected(WPARAM wParam, LPARAM) {
  SelectPage(static_cast<int>(wParam));
  return 0;
}

void CDlgSystemSetMax::SelectPage(int key) {
  for (const auto& [pageKey, record] : m_mapPages) {
    if (record.page->GetSafeHwnd() == nullptr) continue;
    if (pageKey != key) {
      record.page->ShowWindow(SW_HIDE);
      continue;
    }
    m_nCurrent = key;
    if (record.dialogId == kShieldPage) record.page->PostMessage(WM_SHIELD_SETS_CHANGED, 0, 0);
    if (record.dialogId == kFuelPage && GetParent() != nullptr) GetParent()->SendMessage(WM_SYSSET_FUEL_PAGE, 0, 0);
    if (record.dialogId == kVideoPage) record.page->PostMessage(WM_SYSVIDEO_RELOAD, 0, 0);
    record.page->ShowWindow(SW_SHOW);
  }
}

LRESULT CDlgSystemSetMax::OnFuelPage(WPARAM wParam, LPARAM lParam) {
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_SYSSET_FUEL_PAGE, wParam, lParam);
  return 0;
}

void CDlgSystemSetMax::RecalcLayout() {
  CWnd* parent = GetParent();
  if (parent == nullptr || m_pCtrl == nullptr || m_pCtrl->GetSafeHwnd() == nullptr) return;
  CRect client;
  parent->GetClientRect(&client);
  MoveWindow(&client);
  const int tabWidth = m_pCtrl->GetTabWidth();
  m_pCtrl->MoveWindow(0, 0, tabWidth - 2, client.Height());
  for (const auto& entry : m_mapPages) {
    CDialog* page = entry.second.page;
    if (page->GetSafeHwnd() != nullptr) page->MoveWindow(tabWidth, 0, client.Width() - tabWidth, client.Height());
  }
}

BOOL CDlgSystemSetMax::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, RGB(255, 255, 255));
  return TRUE;
}

void CDlgSystemSetMax::OnClose() {
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_CLOSE);
}

// The strip's object outlives its window, which still gets WM_DESTROY after
// the container's own.
void CDlgSystemSetMax::OnDestroy() {
  m_mapPages.clear();
  CDialog::OnDestroy();
}
