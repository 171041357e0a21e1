/*
 * Hosts one map window in a pane and keeps its icons, trails and toolbar up to date. StartInitMap
 * sets a timer that leads to InitMap; further timers poll until the map has loaded and OnMapLoaded
 * can add toolbar and markers, or start again after a timeout. Each icon has a key from NextMapKey
 * and an entry in m_mapKeys that records whether it is placed. Reports go from UpdateVehicle
 * through PushVehicleState and ApplyVehicleUpdate to ShowVehicleOnMap, with full texts just for
 * the vehicle in m_nTipKey. OnDestroy frees tracks before the map they belong to.
 */
#include "DlgPaneMap.h"

#include <windows.h>

#include <algorithm>
#include <initializer_list>

#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DlgPaneMapManager.h"
#include "GPSAddreeParseManager.h"
#include "GpsConvert.h"
#include "GpsRecords.h"
#include "LayoutMgr.h"
#include "Language.h"
#include "LogWriter.h"
#include "LoginInfo.h"
#include "MenuManager.h"
#include "MgrDevIcon.h"
#include "MsgTip.h"
#include "ShellOpen.h"
#include "SvrConfig.h"
#include "UIManager.h"
#include "UnitText.h"
#include "RestartResume.h"
#include "UserMapConfig.h"
#include "UserPrivilegeManger.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "VehicleTip.h"
#include "vuzedar.h"
#include "wirox.h"

namespace {

// One counter serves all panes, so a key is not repeated between them. The interlocked increment
// makes 1 the first key and keeps 0 unused at the start.
volatile LONG g_mapKeyCounter = 0;

constexpr UINT kInitPeriodMs = 3000;
constexpr UINT kCheckLoadPeriodMs = 3000;
constexpr UINT kLoadTimeoutMs = 60000;
constexpr UINT kClusterPeriodMs = 10000;
constexpr UINT kVehicleListPeriodMs = 5000;
constexpr UINT kMovePeriodMs = 10;
constexpr int kRightMapTools = 6142;
constexpr int kRightMapEdit = 611;

// As "%f" writes microDegrees / 1e6, without the floating-point formatting a
// report would pay for twice.
CString DegreesText(int microDegrees) {
  // Digits are written from the end backwards. The longest result, "-2147.483648", has 12
  // characters and fits in 16.
  wchar_t digits[16];
  wchar_t* at = digits + 16;
  const bool negative = microDegrees < 0;
  // Widened before the sign is changed, because the smallest int has no positive counterpart in 32
  // bits.
  const int64_t magnitude = negative ? -static_cast<int64_t>(microDegrees) : microDegrees;
  int64_t fraction = magnitude % 1000000;
  // Six places are always written, so leading zeros of the fraction survive: 5 becomes "0.000005"
  // and -1500000 becomes "-1.500000".
  for (int place = 0; place < 6; ++place, fraction /= 10) *--at = static_cast<wchar_t>(L'0' + fraction % 10);
  *--at = L'.';
  int64_t whole = magnitude / 1000000;
  // The body runs at least once, which gives values below one degree their 0 before the point.
  do {
    *--at = static_cast<wchar_t>(L'0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (negative) *--at = L'-';
  return CString(at, static_cast<int>(digits + 16 - at));
}

// The map types that also bind the reverse geocoder to the map.
bool MapTypeHasGeocoder(int type) { return type == 0 || type == 3 || (type >= 11 && type <= 14); }

void ShowButtons(HMAP map, std::initializer_list<int> buttons, int show) {
  for (int button : buttons) MAP_ShowToolbar(map, button, show);
}

// A zero in either coordinate counts as no position, even when the fix is marked valid. Status bit
// 18 overrides both tests.
bool HasMapPosition(const _GPSVehicleState& state) {
  const bool valid = IsGpsValid(state) && state.Gps.nLongitude != 0 && state.Gps.nLatitude != 0;
  return valid || IsStatusBit18Set(state);
}

}  // namespace

int NextMapKey() { return static_cast<int>(InterlockedIncrement(&g_mapKeyCounter)); }

BEGIN_MESSAGE_MAP(CDlgPaneMap, CDlgSkinPane)
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_MESSAGE(WM_MAP_CLICK_MENU, OnClickMenu)
ON_MESSAGE(WM_MAP_CONFIG_REPLY, OnSetUsrMapConfigReply)
ON_MESSAGE(WM_MAP_VEHICLE_DISPATCH, OnOpenVehicleDispatch)
END_MESSAGE_MAP()

CDlgPaneMap::CDlgPaneMap(CWnd* pParent) : CDlgSkinPane(IDD, pParent) {}

CDlgPaneMap::~CDlgPaneMap() = default;

void CDlgPaneMap::DoDataExchange(CDataExchange* pDX) {
  CDlgSkinPane::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_MAP_CONTAINER, m_wndMap);
}

BOOL CDlgPaneMap::OnInitDialog() {
  // With this style the parent's dialog handling would take the pane's children into its own Tab
  // order.
  ModifyStyleEx(WS_EX_CONTROLPARENT, 0);
  CDlgSkinPane::OnInitDialog();
  return TRUE;
}

void CDlgPaneMap::DrawBk(CDC* pDC) { CUIManager::Instance().DrawMainWndBk(pDC, this); }

// ---- Start and load watchdog ------------------------------------------------------------------

void CDlgPaneMap::StartInitMap() {
  // The main pane starts its own map. Other panes wait with TIMER_MAP_WAIT_MAIN until the main map
  // has loaded, and start nothing unless the layout's map flag is set.
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  if (!layout->IsMapEnabled()) return;
  if (m_nPaneKind == PANE_KIND_MAIN) {
    SetTimer(TIMER_MAP_INIT, kInitPeriodMs, nullptr);
  } else if (layout->IsMapFlagSet()) {
    SetTimer(TIMER_MAP_WAIT_MAIN, kInitPeriodMs, nullptr);
  }
}

void CDlgPaneMap::OnInitTimer() {
  // The timer is stopped first, so each tick is a single attempt and a branch that wants another
  // sets it again. While the user's map settings are not loaded it stays off until StartInitMap is
  // called again.
  KillTimer(TIMER_MAP_INIT);
  if (!CUserMapConfig::GetInstance()->IsLoaded()) return;
  if (CConfigSelvoINI::GetInstance()->GetMapType() == 1 && MAP_IsInstallMapInfo() == 1) {
    if (m_bOfferMapInfo == 0) return;
    // Cleared before asking, so the question is not repeated at a later attempt. Accepting sets
    // the timer for one more check; declining leaves the map uninitialised.
    m_bOfferMapInfo = 0;
    if (OfferMapInfoDownload(27080)) SetTimer(TIMER_MAP_INIT, kInitPeriodMs, nullptr);
    return;
  }
  if (InitMap() == 0) SetTimer(TIMER_MAP_INIT, kInitPeriodMs, nullptr);
}

// True when the operator accepted and the download page was opened.
bool CDlgPaneMap::OfferMapInfoDownload(int textId) {
  if (ShowMsgTip(LangText(textId), L"", 1) != IDOK) return false;
  CString address;
  address.Format(L"%s%s", CLoginInfo::GetInstance()->GetWebBaseUrl().GetString(),
                 CConfigSelvoINI::GetInstance()->GetMapInfoDownAddr().GetString());
  ShellOpenOrTell(nullptr, L"open", address, nullptr, SW_SHOWNORMAL);
  return true;
}

// Creates the map in m_wndMap and returns 1, or logs and returns 0 so the caller's timer can try
// again. It may be called repeatedly, since an earlier map is freed first.
int CDlgPaneMap::InitMap() {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  const bool main = m_nPaneKind == PANE_KIND_MAIN;
  const int mapType = config->GetMapType();
  CString style = config->GetUIStyle() == 2 ? L"blue" : L"default";
  // The style text also carries the search box option as a parameter, e.g. "blue&searchbox=1".
  if (main && (config->IsShowSearchBox() != 0 || mapType == 3)) style += L"&searchbox=1";
  const int autoAddress = main ? config->GetMapAutoAddress() : 1;
  // The new map uses the same window, so the old one goes first. Clearing m_hMap also keeps
  // IsLoaded false if creation fails.
  if (m_hMap != nullptr) {
    MAP_FreeMap(m_hMap);
    m_hMap = nullptr;
  }
  KillTimer(TIMER_MAP_CLUSTER);
  CString typeList;
  for (const auto& type : config->GetMapTypeList()) typeList.AppendFormat(L"%d,", type.first);
  // An empty configured list falls back to the types 0, 1 and 3.
  if (typeList.IsEmpty()) typeList.Format(L"%d,%d,%d", 0, 1, 3);
  CUserMapConfig* user = CUserMapConfig::GetInstance();
  const int toolRight = CUserPrivilegeManger::GetInstance()->HasPrivilege(kRightMapTools) ? 1 : 0;
  // After a restart for a new map type the main map opens where it was left.
  if (main && m_nViewZoom == 0) CRestartResume::TakeView(&m_strViewLng, &m_strViewLat, &m_nViewZoom);
  // Zoom 0 stands for "no saved view"; the centre and zoom then come from the user's settings.
  const bool resumed = main && m_nViewZoom > 0;
  HMAP map = nullptr;
  const int result = MAP_InitMap(mapType, m_wndMap.GetSafeHwnd(), resumed ? m_nViewZoom : user->GetZoom(),
                                 resumed ? m_strViewLng : user->GetCentreLongitudeText(),
                                 resumed ? m_strViewLat : user->GetCentreLatitudeText(), main ? 1 : 0, style,
                                 autoAddress, typeList, &map, toolRight);
  if (result != 0) {
    CLogWriter::GetInstance()->Log(2, L"%s", L"load map fail");
    return 0;
  }
  m_hMap = map;
  m_nViewCoordType = CGpsConvert::GetCurrentCoordType();
  if (m_bCluster != 0) MAP_SetClusterEnable(m_hMap, 0);
  MAP_SetClickMenuCB(m_hMap, this, &CDlgPaneMap::OnClickMenuCB);
  MAP_SetMapMarkerCB(m_hMap, this, &CDlgPaneMap::OnMapMarkerCB);
  if (MapTypeHasGeocoder(mapType)) BindGeocoder();
  // Registers this pane as the target for alarm markers; OnDestroy withdraws it before the map is
  // freed.
  if (main) CAlarmMarkerManager::GetInstance()->SetMainMap(this);
  // Two timers watch the loading: one asks every 3 seconds whether the map is ready, the other
  // acts when it is not ready after 60 seconds.
  SetTimer(TIMER_MAP_CHECK_LOAD_TIMEOUT, kLoadTimeoutMs, nullptr);
  SetTimer(TIMER_MAP_CHECK_LOAD, kCheckLoadPeriodMs, nullptr);
  return 1;
}

// The library answers 0 for "complete", so the comparison looks inverted but is intended.
bool CDlgPaneMap::IsLoaded() const { return m_hMap != nullptr && MAP_IsLoadComplete(m_hMap) == 0; }

// Here too 0 means yes, matching the 0 that InitMap passes to MAP_SetClusterEnable to switch
// clustering on.
bool CDlgPaneMap::IsClusterOn() const { return m_hMap != nullptr && MAP_IsClusterEnable(m_hMap) == 0; }

void CDlgPaneMap::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case TIMER_MAP_INIT:
      OnInitTimer();
      return;
    case TIMER_MAP_WAIT_MAIN: {
      CDlgPaneMapManager* manager = CDlgPaneMapManager::GetInstance();
      CDlgPaneMap* mainPane = manager != nullptr ? manager->GetPaneMap() : nullptr;
      // The timer is stopped only when InitMap succeeds, so a failed attempt is repeated at the
      // next tick.
      if (mainPane != nullptr && mainPane->IsLoaded() && InitMap() != 0) KillTimer(TIMER_MAP_WAIT_MAIN);
      return;
    }
    case TIMER_MAP_CHECK_LOAD:
      if (IsLoaded()) {
        // Stopped before OnMapLoaded, so the toolbar and markers are set up once per load and not
        // at each poll.
        KillTimer(TIMER_MAP_CHECK_LOAD);
        OnMapLoaded();
      }
      return;
    case TIMER_MAP_CHECK_LOAD_TIMEOUT:
      OnCheckLoadTimeout();
      return;
    case TIMER_MAP_CLUSTER:
      if (IsLoaded() && IsClusterOn()) MAP_UpdateCluster(m_hMap);
      return;
    case TIMER_MAP_VEHICLE_LIST:
      MAP_UpdateVehicleByList(m_hMap);
      return;
    case TIMER_MAP_MOVE:
      // Makes the timer a single shot: the map is told about the new size once after the last
      // WM_SIZE.
      KillTimer(TIMER_MAP_MOVE);
      if (m_hMap != nullptr) MAP_MoveWnd(m_hMap);
      return;
    default:
      CDlgSkinPane::OnTimer(nIDEvent);
  }
}

void CDlgPaneMap::OnCheckLoadTimeout() {
  if (m_hMap == nullptr || MAP_IsLoadComplete(m_hMap) == 0) return;
  KillTimer(TIMER_MAP_CHECK_LOAD_TIMEOUT);
  KillTimer(TIMER_MAP_CHECK_LOAD);
  CLogWriter::GetInstance()->Log(2, L"%s", L"CDlgPaneMap::OnTimer(TIMER_MAP_CHECK_LOAD_TIMEOUT)");
  // The count is tested before it is raised, so kMaxLoadTimeouts is the number of restarts: with
  // 3, the fourth timeout gives up. The restart reaches InitMap through the timers, and that frees
  // the stuck map.
  if (m_nTimeouts++ < kMaxLoadTimeouts) StartInitMap();
}

void CDlgPaneMap::OnMapLoaded() {
  ApplyToolbar();
  if (CConfigSelvoINI::GetInstance()->IsShowMapMarker() == 0) return;
  ReloadMarkers(m_lstAreas, 0);
  ReloadMarkers(m_lstPoints, 1);
  ReloadLineMarkers();
}

// ---- Toolbar and size -------------------------------------------------------------------------

void CDlgPaneMap::ApplyToolbar() {
  // OnSize can call this before the map is ready. Nothing is lost then, because OnMapLoaded calls
  // it again.
  if (!IsLoaded()) return;
  if (m_nPaneKind != PANE_KIND_MAIN) {
    ShowButtons(m_hMap, {4, 5}, 0);
    return;
  }
  if (IsClusterOn()) SetTimer(TIMER_MAP_CLUSTER, kClusterPeriodMs, nullptr);
  MAP_ShowToolbar(m_hMap, 7, 1);
  ShowButtons(m_hMap, {18, 21, 22}, 0);
  // Layout 2 hides these buttons for everyone, so the rights are not looked at.
  if (CLayoutMgr::GetInstance()->GetLayout() == 2) {
    ShowButtons(m_hMap, {1, 9, 2, 3, 8, 5, 10, 11, 12, 13, 14, 15, 16, 17, 4}, 0);
    return;
  }
  ApplyMainToolbar();
}

void CDlgPaneMap::ApplyMainToolbar() {
  MAP_ShowToolbar(m_hMap, 5, 1);
  MAP_ShowToolbar(m_hMap, 6, 0);
  MAP_ShowToolbar(m_hMap, 4, 1);
  CUserPrivilegeManger* rights = CUserPrivilegeManger::GetInstance();
  if (CSvrConfig::GetInstance()->TestBit(0) != 0) {
    if (rights->HasPrivilege(kRightMapEdit)) ShowButtons(m_hMap, {1, 9, 2, 3, 10, 11, 12, 13, 14, 15, 16, 17}, 1);
    if (rights->HasPrivilege(kRightMapTools)) {
      MAP_ShowToolbar(m_hMap, 8, 1);
      // Returning here keeps the buttons shown above; going on would hide 1, 9, 2, 3 and 10 again.
      return;
    }
  }
  ShowButtons(m_hMap, {1, 9, 2, 3, 10}, 0);
  MAP_ShowToolbar(m_hMap, 8, 1);
}

void CDlgPaneMap::OnSize(UINT nType, int cx, int cy) {
  CDlgSkinPane::OnSize(nType, cx, cy);
  // WM_SIZE can arrive while the dialog is being created, before DoDataExchange has attached
  // m_wndMap.
  if (!m_wndMap.GetSafeHwnd()) return;
  m_wndMap.MoveWindow(0, 0, cx, cy);
  // Setting a running timer again restarts it, so while the user drags a border the 10 ms begin
  // anew with each message and the map is moved after a pause.
  SetTimer(TIMER_MAP_MOVE, kMovePeriodMs, nullptr);
  const int layout = CLayoutMgr::GetInstance()->GetLayout();
  // The toolbar depends on the layout and not on the size, so it is rebuilt just when the layout
  // number changes.
  if (layout != m_nLastLayout) {
    ApplyToolbar();
    m_nLastLayout = layout;
  }
}

BOOL CDlgPaneMap::PreTranslateMessage(MSG* msg) {
  // Returning FALSE here bypasses the dialog handling that would turn Escape and Enter into Cancel
  // and OK; the focused window still receives the key.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) return FALSE;
  // Leaving the window is passed on as a release of the left button, so a drag ends there.
  if (msg->message == WM_MOUSELEAVE) msg->message = WM_LBUTTONUP;
  return CDlgSkinPane::PreTranslateMessage(msg);
}

void CDlgPaneMap::OnDestroy() {
  CDlgSkinPane::OnDestroy();
  // Tracks were inserted into the map, so they are deleted while it still exists.
  for (const Trail& trail : m_lstTrails) MAP_TKDeleteTrack(trail.nTrack);
  m_lstTrails.clear();
  DeleteAllMarkers(m_lstAreas);
  if (m_nPaneKind == PANE_KIND_MAIN) CAlarmMarkerManager::GetInstance()->SetMainMap(nullptr);
  if (m_hMap != nullptr) MAP_FreeMap(m_hMap);
  m_hMap = nullptr;
  if (m_nPaneKind == PANE_KIND_MAIN) CloseGeocoder();
  if (m_hConfigRequest != nullptr) WIROX_MCReleaseHandle(m_hConfigRequest);
  m_hConfigRequest = nullptr;
}

void CDlgPaneMap::BindGeocoder() { MAP_SetMapHandle(CGPSAddreeParseManager::GetInstance()->GetGeocoderHandle(), m_hMap); }

void CDlgPaneMap::CloseGeocoder() { CGPSAddreeParseManager::GetInstance()->CloseGeocoder(); }

// ---- Vehicle icons ----------------------------------------------------------------------------

MapVehicleEntry* CDlgPaneMap::NewEntry(int* key) {
  // The key is reported even if placing the icon fails later. The caller needs it for updates, and
  // the entry allows another attempt.
  const int mapKey = NextMapKey();
  if (key != nullptr) *key = mapKey;
  MapVehicleEntry& entry = m_mapKeys[mapKey] = MapVehicleEntry();
  entry.nMapKey = mapKey;
  return &entry;
}

MapVehicleEntry* CDlgPaneMap::Entry(int key) {
  auto found = m_mapKeys.find(key);
  return found == m_mapKeys.end() ? nullptr : &found->second;
}

// Alarm icons have no vehicle.
CVehicleBase* CDlgPaneMap::VehicleOf(const MapVehicleEntry& entry) {
  return entry.nVehicleId != 0 ? CVMgrVehicle::GetInstance()->FindById(entry.nVehicleId) : nullptr;
}

const MapVehicleEntry* CDlgPaneMap::FindEntry(int key) const {
  auto found = m_mapKeys.find(key);
  return found == m_mapKeys.end() ? nullptr : &found->second;
}

// Returns 1 when the icon is on the map. On 0 the entry remains, and ApplyVehicleUpdate tries to
// place it again with the next report.
int CDlgPaneMap::InsertVehicle(int* key, CVehicleBase* vehicle, int) {
  MapVehicleEntry* entry = NewEntry(key);
  entry->nVehicleId = vehicle != nullptr ? vehicle->GetId() : 0;
  entry->bMenu = 1;
  return vehicle != nullptr ? PlaceVehicle(entry, vehicle) : 0;
}

int CDlgPaneMap::PlaceVehicle(MapVehicleEntry* entry, CVehicleBase* vehicle) {
  if (CConfigSelvoINI::GetInstance()->IsMapInsertVehicle() == 0) return 0;
  if (MAP_InsertVehicle(m_hMap, entry->nMapKey) != 0) {
    entry->bPlaced = 0;
    return 0;
  }
  entry->bPlaced = 1;
  MAP_SetVehicleName(m_hMap, entry->nMapKey, vehicle->GetName());
  MAP_SetVehiIcon(m_hMap, entry->nMapKey, vehicle->GetIconType());
  // Vehicles whose payment has expired are shown without a menu; RefreshVehicleMenu applies the
  // same rule.
  if (entry->bMenu != 0 && !vehicle->IsPayExpired()) {
    CMenuManager::GetInstance()->SetMapVehicleMenu(vehicle, m_hMap, entry->nMapKey);
  }
  return 1;
}

int CDlgPaneMap::InsertAlarmVehicle(int* key, const CString& name, int iconKind, int alarmType) {
  MapVehicleEntry* entry = NewEntry(key);
  if (MAP_InsertVehicle(m_hMap, entry->nMapKey) != 0) return 0;
  MAP_SetVehicleName(m_hMap, entry->nMapKey, name);
  MAP_SetVehiIcon(m_hMap, entry->nMapKey, iconKind);
  if (alarmType == 38) MAP_SetVehiMenu(m_hMap, entry->nMapKey, 2, LangText(69600), 0);
  MAP_SetVehiMenu(m_hMap, entry->nMapKey, 3, LangText(33113), 0);
  return 1;
}

void CDlgPaneMap::UpdateVehicle(int key, CVehicleBase* vehicle, int withStatusText, const CString& extraText) {
  MapVehicleEntry* entry = Entry(key);
  if (entry == nullptr || vehicle == nullptr) return;
  const _GPSVehicleState* state = vehicle->GetGpsState();
  if (state == nullptr) return;
  if (!HasMapPosition(*state)) return;
  if (withStatusText != 0) {
    const int64_t seconds = PackedTimeToTime(state->Gps.Time);
    const int online = vehicle->IsOnline() != 0 ? 1 : 0;
    // A report is skipped if it is no newer and the online state is unchanged. After a text at
    // 1000 while online, one at 990 online is dropped, but one at 990 offline passes because the
    // state differs.
    if (seconds <= entry->llLastTextTime && online == entry->nLastTextOnline) return;
    // Taking the larger value keeps the time from running backwards when such an older report
    // passes.
    entry->llLastTextTime = std::max(seconds, entry->llLastTextTime);
    entry->nLastTextOnline = online;
    entry->bText = 1;
    entry->strTipExtra = extraText;
  }
  entry->bTipWanted = withStatusText != 0 ? 1 : 0;
  PushVehicleState(key, *entry, vehicle, *state);
}

// The speed, time and status texts show only in the tip, and building them
// costs more than the rest of an update: a fleet's reports keep them for the
// vehicle whose tip is shown.
void CDlgPaneMap::PushVehicleState(int key, const MapVehicleEntry& entry, CVehicleBase* vehicle,
                                   const _GPSVehicleState& state) {
  // The heading occupies the low nine bits, 0 to 511, which covers 0 to 359 degrees.
  const int heading = static_cast<int>(state.Gps.uHeading & 0x1FFu);
  const int image = CMgrDevIcon::GetVehicleListImage(vehicle);
  const CString lng = DegreesText(state.Gps.nLongitude), lat = DegreesText(state.Gps.nLatitude);
  if (key != m_nTipKey) {
    // Empty texts for a vehicle whose tip is not shown; SetTipVehicle builds them when the tip
    // moves to it.
    ApplyVehicleUpdate(key, lng, lat, CString(), CString(), heading, CString(), image);
    return;
  }
  const CString time = FormatSystemTime(PackedTimeToSystemTime(state.Gps.Time));
  ApplyVehicleUpdate(key, lng, lat, GetSpeedDirectionText(state), time, heading, TipStatusText(entry, vehicle, state),
                     image);
}

CString CDlgPaneMap::TipStatusText(const MapVehicleEntry& entry, CVehicleBase* vehicle,
                                   const _GPSVehicleState& state) const {
  CString status;
  if (entry.bTipWanted == 0) return status;
  FormatRecorderStatusText(status, &state, vehicle->GetGpsDevice(), false, 0.0f, false);
  if (!entry.strTipExtra.IsEmpty()) {
    // A comma is added unless the status already ends in one: "A" and "B" give "A,B", and so do
    // "A," and "B".
    if (!status.IsEmpty() && status.Right(1) != L",") status += L",";
    status += entry.strTipExtra;
  }
  return status;
}

void CDlgPaneMap::ApplyVehicleUpdate(int key, const CString& lng, const CString& lat, const CString& speed,
                                     const CString& time, int heading, const CString& status, int image) {
  if (CConfigSelvoINI::GetInstance()->IsMapUpdateInfo() == 0) return;
  MapVehicleEntry* entry = Entry(key);
  if (entry == nullptr) return;
  CVehicleBase* vehicle = VehicleOf(*entry);
  // Gives an icon that could not be placed earlier another chance with each report.
  if (vehicle != nullptr && entry->bPlaced == 0) PlaceVehicle(entry, vehicle);
  // Trails grow even when the icon is not on the map, which is why the bPlaced test follows this
  // loop and does not precede it.
  for (const Trail& trail : m_lstTrails) {
    if (trail.nVehicleId != entry->nVehicleId || trail.nTrack == 0) continue;
    MAP_TKPushPoint(trail.nTrack, lng, lat);
    MAP_TKDrawPoint(trail.nTrack);
  }
  if (entry->bPlaced == 0) return;
  ShowVehicleOnMap(key, lng, lat, speed, time, heading, status, image);
}

void CDlgPaneMap::ShowVehicleOnMap(int key, const CString& lng, const CString& lat, const CString& speed,
                                   const CString& time, int heading, const CString& status, int image) {
  CString shownSpeed, shownTime;
  // Both texts are empty for vehicles without a tip, so the settings are not read for them.
  if (!speed.IsEmpty() || !time.IsEmpty()) {
    CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
    // Map type 0 shows speed and time whatever the two settings say; other types follow the
    // settings.
    const bool anyType = config->GetMapType() == 0;
    if (anyType || config->IsShowMapInfoSpeed() != 0) shownSpeed = speed;
    if (anyType || config->IsShowMapInfoTime() != 0) shownTime = time;
  }
  MAP_UpdateVehicleEx(m_hMap, key, lng, lat, GetDirectionSector(heading), image, shownSpeed, shownTime, status, 0);
}

// The icon shows the vehicle's last pushed state again, now with its status
// text; no trail point is added.
void CDlgPaneMap::SetTipVehicle(int key) {
  if (key == m_nTipKey) return;
  // Stored before the checks below, so the next report builds the texts for this key even if
  // nothing can be shown yet.
  m_nTipKey = key;
  const MapVehicleEntry* entry = FindEntry(key);
  if (entry == nullptr || entry->bTipWanted == 0 || entry->bPlaced == 0) return;
  if (CConfigSelvoINI::GetInstance()->IsMapUpdateInfo() == 0) return;
  CVehicleBase* vehicle = VehicleOf(*entry);
  const _GPSVehicleState* state = vehicle != nullptr ? vehicle->GetGpsState() : nullptr;
  if (state == nullptr || !HasMapPosition(*state)) return;
  ShowVehicleOnMap(key, DegreesText(state->Gps.nLongitude), DegreesText(state->Gps.nLatitude),
                   GetSpeedDirectionText(*state), FormatSystemTime(PackedTimeToSystemTime(state->Gps.Time)),
                   static_cast<int>(state->Gps.uHeading & 0x1FFu), TipStatusText(*entry, vehicle, *state),
                   CMgrDevIcon::GetVehicleListImage(vehicle));
}

void CDlgPaneMap::SelectVehicle(int key, int refresh) {
  MapVehicleEntry* entry = Entry(key);
  if (entry == nullptr) return;
  // Comes before the updates, because PushVehicleState builds the texts just for m_nTipKey.
  SetTipVehicle(key);
  if (refresh != 0) {
    CVehicleBase* vehicle = VehicleOf(*entry);
    if (vehicle != nullptr && entry->bPlaced == 0 && PlaceVehicle(entry, vehicle) != 0) {
      UpdateVehicle(key, vehicle, 1, CString());
    }
    // UpdateVehicle sets bText, so this second call is skipped after a successful one above. It
    // serves icons that were placed but have had no status text yet.
    if (vehicle != nullptr && entry->bText == 0) UpdateVehicle(key, vehicle, 1, CString());
  }
  MAP_SelectVehicle(m_hMap, key);
}

void CDlgPaneMap::DeleteVehicle(int key) {
  auto found = m_mapKeys.find(key);
  if (found == m_mapKeys.end()) return;
  MAP_DeleteVehicle(m_hMap, key);
  // m_pLastClicked points into the table, so it is cleared before the entry it refers to is
  // erased.
  if (m_pLastClicked == &found->second) m_pLastClicked = nullptr;
  m_mapKeys.erase(found);
}

void CDlgPaneMap::RefreshVehicleMenu(int key, CVehicleBase* vehicle) {
  MapVehicleEntry* entry = Entry(key);
  if (entry == nullptr || vehicle == nullptr || entry->bMenu == 0 || vehicle->IsPayExpired()) return;
  CMenuManager::GetInstance()->SetMapVehicleMenu(vehicle, m_hMap, key);
}

void CDlgPaneMap::StopVehicleListTimer() {
  if (CConfigSelvoINI::GetInstance()->GetMapLoadConverge() == 0) return;
  KillTimer(TIMER_MAP_VEHICLE_LIST);
}

void CDlgPaneMap::StartVehicleListTimer() {
  if (CConfigSelvoINI::GetInstance()->GetMapLoadConverge() == 0) return;
  // The first update is made at once; the timer would bring it only after 5 seconds.
  MAP_UpdateVehicleByList(m_hMap);
  SetTimer(TIMER_MAP_VEHICLE_LIST, kVehicleListPeriodMs, nullptr);
}

// Starts a red trail at the given point; ApplyVehicleUpdate adds the later ones. Nothing here
// stops a second trail for the same vehicle, so callers can ask HasTrail first.
void CDlgPaneMap::AddTrail(int vehicleId, const CString& lng, const CString& lat) {
  int track = 0;
  MAP_TKInsertTrack(m_hMap, &track);
  MAP_TKSetTrackColor(track, L"FF0000");
  MAP_TKPushPoint(track, lng, lat);
  m_lstTrails.push_back({vehicleId, track});
}

void CDlgPaneMap::RemoveTrail(int vehicleId) {
  for (auto it = m_lstTrails.begin(); it != m_lstTrails.end(); ++it) {
    if (it->nVehicleId != vehicleId) continue;
    MAP_TKDeleteTrack(it->nTrack);
    m_lstTrails.erase(it);
    // Erasing invalidates the iterator, so the loop must end here. One call removes one trail, the
    // oldest of that vehicle.
    return;
  }
}

bool CDlgPaneMap::HasTrail(int vehicleId) const {
  for (const Trail& trail : m_lstTrails) {
    if (trail.nVehicleId == vehicleId) return true;
  }
  return false;
}
