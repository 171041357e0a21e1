/*
 * Hosts the map pane and the resource search panel as two children of one pane, and turns messages
 * from the map into work for other windows. The flag m_bPanel says whether the panel is wanted;
 * handlers change it and then call Relayout, which sizes, shows and hides both children to match.
 * The map pane is made in OnInitDialog, the panel on first use by MakeResSearch. The two alarm
 * messages carry an alarm key in wParam, which becomes a position before a search or a dispatch
 * can start.
 */
#include "DlgPaneMapManager.h"

#include <commctrl.h>

#include <cstdlib>
#include <list>

#include "AlarmMarkerManager.h"
#include "ConfigSelvoINI.h"
#include "DispatchCommand.h"
#include "DlgDevSearchFence.h"
#include "DlgPaneMap.h"
#include "DlgResSearch.h"
#include "DlgSendCMD.h"
#include "DlgSendSMS.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "MsgTip.h"
#include "TrakonDlg.h"
#include "UIManager.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "vuzedar.h"

namespace {

// Set in OnInitDialog and cleared when the window or the object goes, so GetInstance gives null
// outside that span and callers have to check.
CDlgPaneMapManager* g_pMapManager = nullptr;

// SWP_NOZORDER makes the null insert-after window ignored, and SWP_NOACTIVATE keeps a resize from
// taking the focus.
void PlaceWindow(CWnd* wnd, int left, int top, int width, int height) {
  wnd->SetWindowPos(nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  wnd->ShowWindow(SW_SHOW);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgPaneMapManager, CDlgSkinPane)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_MESSAGE(WM_MAP_HIDE_RESOURCES, OnHideResources)
ON_MESSAGE(WM_MAP_ALARM_RESOURCES, OnAlarmResources)
ON_MESSAGE(WM_MAP_TOGGLE_RESOURCES, OnToggleResources)
ON_MESSAGE(WM_MAP_AREA_DRAWN, OnAreaDrawn)
ON_MESSAGE(WM_MAP_ALARM_DISPATCH, OnAlarmDispatch)
ON_MESSAGE(WM_MAP_SEND_SMS, OnSendSms)
END_MESSAGE_MAP()

CDlgPaneMapManager::CDlgPaneMapManager(CWnd* pParent) : CDlgSkinPane(IDD, pParent) {}

CDlgPaneMapManager::~CDlgPaneMapManager() {
  // The comparison keeps a dying object from unregistering another instance that has registered
  // since.
  if (g_pMapManager == this) g_pMapManager = nullptr;
  delete m_pPaneMap;
  // Still null if the panel was never asked for, which delete accepts.
  delete m_pResSearch;
}

CDlgPaneMapManager* CDlgPaneMapManager::GetInstance() { return g_pMapManager; }

BOOL CDlgPaneMapManager::OnInitDialog() {
  CDlgSkinPane::OnInitDialog();
  g_pMapManager = this;
  m_pPaneMap = new CDlgPaneMap(this);
  m_pPaneMap->SetPaneKind(CDlgPaneMap::PANE_KIND_MAIN);
  m_pPaneMap->Create(CDlgPaneMap::IDD, this);
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // A load position of 0 forces clustering on; with other positions the user's cluster setting
  // decides.
  m_pPaneMap->SetClusterFlag(config->GetMapLoadPos() == 0 ? 1 : config->IsMapClusterEnable());
  return TRUE;
}

void CDlgPaneMapManager::DrawBk(CDC* pDC) { CUIManager::Instance().DrawMainWndBk(pDC, this); }

void CDlgPaneMapManager::OnSize(UINT nType, int cx, int cy) {
  CDlgSkinPane::OnSize(nType, cx, cy);
  // WM_SIZE can arrive before OnInitDialog has made the map pane; Relayout returns early then.
  Relayout();
}

// The objects outlive their windows: the window system still sends the
// children WM_DESTROY after the manager's own.
void CDlgPaneMapManager::OnDestroy() {
  CDlgSkinPane::OnDestroy();
  if (g_pMapManager == this) g_pMapManager = nullptr;
  if (m_pPaneMap != nullptr && m_pPaneMap->GetSafeHwnd()) m_pPaneMap->DestroyWindow();
  if (m_pResSearch != nullptr && m_pResSearch->GetSafeHwnd()) m_pResSearch->DestroyWindow();
}

void CDlgPaneMapManager::Relayout() {
  if (m_pPaneMap == nullptr || !m_pPaneMap->GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  if (m_bPanel != 0) {
    const int layout = CLayoutMgr::GetInstance()->GetLayout();
    // Layouts 1 and 3 put the panel to the right of the map, while layout 2 gives it the whole
    // client area and hides the map.
    if (layout == 1 || layout == 3) {
      if (m_pResSearch != nullptr) {
        PlaceWindow(m_pResSearch, client.right - kResourcePanelWidth, 0, kResourcePanelWidth, client.Height());
      }
      // The map gets one pixel more than the space left, so it meets the panel without a gap: with
      // a client width of 1000 and a panel width of 300, the panel starts at 700 and the map is
      // 701 wide.
      PlaceWindow(m_pPaneMap, 0, 0, client.Width() - (kResourcePanelWidth - 1), client.Height());
    } else if (layout == 2) {
      m_pPaneMap->ShowWindow(SW_HIDE);
      if (m_pResSearch != nullptr) PlaceWindow(m_pResSearch, 0, 0, client.Width(), client.Height());
    }
  } else {
    PlaceWindow(m_pPaneMap, 0, 0, client.Width(), client.Height());
    if (m_pResSearch != nullptr) m_pResSearch->ShowWindow(SW_HIDE);
  }
  // Sent on each completed layout, so the map's toolbar follows m_bPanel whichever handler changed
  // it: 1 while the panel is closed, 0 while it is open.
  MAP_ChangeToolbar(m_pPaneMap->GetMapHandle(), 6, m_bPanel == 0 ? 1 : 0);
}

LRESULT CDlgPaneMapManager::OnHideResources(WPARAM, LPARAM) {
  m_bPanel = 0;
  Relayout();
  return 0;
}

LRESULT CDlgPaneMapManager::OnAlarmResources(WPARAM wParam, LPARAM) {
  // The panel has to exist first, as both Relayout and SearchAroundAlarm skip a null one.
  MakeResSearch();
  if (m_bPanel == 0) {
    m_bPanel = 1;
    Relayout();
  }
  SearchAroundAlarm(static_cast<int>(wParam));
  return 0;
}

LRESULT CDlgPaneMapManager::OnToggleResources(WPARAM, LPARAM) {
  MakeResSearch();
  m_bPanel = m_bPanel == 0 ? 1 : 0;
  Relayout();
  return 0;
}

LRESULT CDlgPaneMapManager::OnAreaDrawn(WPARAM, LPARAM) {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (main == nullptr || m_pPaneMap == nullptr) return 0;
  CDlgDevSearchFence* search = main->GetDevSearchFenceDlg();
  if (search == nullptr) return 0;
  // A running search is refused before SetArea, so its area and result list stay as they are.
  if (search->IsSearching()) {
    CString text;
    ShowMsgTip(CLanguage::GetInstance()->GetText(text, 27093), L"", 0);
    return 0;
  }
  search->SetArea(m_pPaneMap->GetDrawnArea());
  search->GetResultList().SendMessage(LVM_DELETEALLITEMS);
  // A hidden window is only brought up with the new area set; one already on screen searches at
  // once.
  if (!search->IsWindowVisible()) {
    search->CenterWindow();
    search->ShowWindow(SW_SHOW);
    search->SetForegroundWindow();
  } else if (!search->IsSearching()) {
    search->OnSearch();
  }
  return 0;
}

LRESULT CDlgPaneMapManager::OnAlarmDispatch(WPARAM wParam, LPARAM) {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (main == nullptr) return 0;
  CDlgSendCMD* dispatch = main->GetSendCmdDlg();
  // A dispatch window already on screen is left alone, so the position and device list in it are
  // not overwritten.
  if (dispatch == nullptr || dispatch->IsWindowVisible()) return 0;
  CString lng, lat;
  if (!GetAlarmPosition(static_cast<int>(wParam), lng, lat)) return 0;
  // Degrees as text become whole micro-degrees, cut towards zero: "113.5" gives 113500000.
  const int longitude = static_cast<int>(_wtof(lng) * 1000000.0);
  const int latitude = static_cast<int>(_wtof(lat) * 1000000.0);
  dispatch->SetPosition(&longitude, &latitude);
  dispatch->SetDevList(std::list<VehiNameItem>());
  dispatch->CenterWindow();
  dispatch->ShowWindow(SW_SHOW);
  return 0;
}

// The SMS window with the vehicle in its list, unless it is showing already.
LRESULT CDlgPaneMapManager::OnSendSms(WPARAM wParam, LPARAM) {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  CDlgSendSMS* sms = main != nullptr ? main->GetSendSMSDlg() : nullptr;
  if (sms == nullptr || sms->IsWindowVisible()) return 0;
  // An unknown id still opens the window, just without adding a vehicle.
  if (CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindById(static_cast<int>(wParam))) {
    sms->AddVehicle(vehicle->GetMainDevId());
  }
  sms->CenterWindow();
  sms->ShowWindow(SW_SHOW);
  return 0;
}

CDlgResSearch* CDlgPaneMapManager::MakeResSearch() {
  if (m_pResSearch == nullptr) {
    m_pResSearch = new CDlgResSearch(this);
    m_pResSearch->Create(IDD_RES_SEARCH, this);
  }
  return m_pResSearch;
}

void CDlgPaneMapManager::SearchAroundAlarm(int key) {
  CString lng, lat;
  // Without a panel or a position for the key nothing is searched, and the panel keeps what it
  // had.
  if (m_pResSearch == nullptr || !GetAlarmPosition(key, lng, lat)) return;
  m_pResSearch->SetPosition(lng, lat);
  m_pResSearch->Search();
}

bool CDlgPaneMapManager::GetAlarmPosition(int key, CString& lng, CString& lat) const {
  return CAlarmMarkerManager::GetInstance()->GetAlarmPosition(key, lng, lat) != 0;
}
