/*
 * Shows a loaded track as a list of points, a speed chart and a fuel chart, which share one area
 * and are switched by tab buttons. The list is virtual: OnProgress sets its row count, and cell
 * text is built while drawing, from the points held by the intake of m_pControl. Track messages
 * arrive through the parent window, and row selections go back to it. Addresses come later from
 * the geocoder by posted message and are cached by position. The charts are made in OnCreate,
 * before the list and buttons are attached in OnInitDialog, so layout code must cope with the time
 * between.
 */
#include "DlgPaneTrackInfo.h"

#include <iterator>
#include <memory>

#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DevStatusText.h"
#include "DlgDevCombobox.h"
#include "DlgPaneTrackBackControl.h"
#include "DlgRecSearch.h"
#include "DlgRecSearchCondition.h"
#include "DlgTopTag.h"
#include "ExcelExport.h"
#include "GPSAddreeParseManager.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "MsgTip.h"
#include "PathManager.h"
#include "SvrVersion.h"
#include "TrackMessages.h"
#include "TrakonDlg.h"
#include "UIManager.h"
#include "UnitText.h"
#include "UserPrivilegeManger.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "WndTrackBackInfo.h"

namespace {

// The position in this array is the column number that GetPointCellText tests, so reordering
// entries here needs the same change there.
constexpr struct {
  int text;
  int width;
} kPointColumns[] = {{39649, 80}, {20001, 130}, {27109, 160}, {39645, 400}, {20013, 415}, {26018, 310}};

// Indexed like m_btnTabs and the control ids counted from IDC_TAB_GPS, so the three orders must
// agree.
constexpr int kTabTexts[] = {39667, 20007, 39665};
constexpr int kRecordTab = 5;
constexpr int kMenuResource = 135;
constexpr int kPointSubMenu = 4;
constexpr unsigned kAccBit = 1u << 1;
constexpr unsigned kStoppedBit = 1u << 13;
constexpr ULONGLONG kAddressRetryMs = 60000;

// Packs longitude into the high 32 bits and latitude into the low 32. The casts to uint32_t stop a
// negative latitude from sign-extending over the longitude: longitude 1 with latitude -1 gives
// 0x00000001FFFFFFFF.
uint64_t PointKey(int longitude, int latitude) {
  return static_cast<uint64_t>(static_cast<uint32_t>(longitude)) << 32 | static_cast<uint32_t>(latitude);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgPaneTrackInfo, CDialog)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_NOTIFY(LVN_GETDISPINFOW, IDC_POINT_LIST, OnGetDispInfo)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_POINT_LIST, OnItemChanged)
ON_NOTIFY(NM_CLICK, IDC_POINT_LIST, OnListClick)
ON_NOTIFY(NM_RCLICK, IDC_POINT_LIST, OnListRightClick)
ON_MESSAGE(WM_TRACK_TOTAL, OnTotal)
ON_MESSAGE(WM_TRACK_CHART_POINT, OnChartPoint)
ON_MESSAGE(WM_TRACK_POINT_SELECTED, OnPointSelected)
ON_MESSAGE(WM_TRACK_PLAY_START, OnPlayStart)
ON_MESSAGE(WM_TRACK_VEHICLE, OnVehicle)
ON_MESSAGE(WM_TRACK_EXPORT, OnExport)
ON_MESSAGE(WM_TRACK_PLAY_STATE, OnPlayState)
ON_MESSAGE(WM_TRACK_PROGRESS, OnProgress)
ON_MESSAGE(WM_TRACK_STOPPED, OnStopped)
ON_MESSAGE(WM_TRACK_CLEARED, OnCleared)
ON_MESSAGE(WM_TRACK_POINT_ADDRESS, OnPointAddress)
END_MESSAGE_MAP()

CDlgPaneTrackInfo::CDlgPaneTrackInfo(CWnd* pParent) : CDialog(IDD, pParent) {}

// The chart windows are already destroyed in OnDestroy; here the C++ objects go. Deleting a null
// pointer is harmless if OnCreate returned early.
CDlgPaneTrackInfo::~CDlgPaneTrackInfo() {
  delete m_pSpeed;
  delete m_pFuel;
}

// Runs before the dialog's own controls can be used, so it makes just the charts. The parent
// fetches their pointers as soon as this pane's Create returns.
int CDlgPaneTrackInfo::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CDialog::OnCreate(lpCreateStruct) == -1) return -1;
  m_pSpeed = new CWndTrackSpeed();
  m_pSpeed->Create(this, IDC_CHART);
  m_pFuel = new CWndTrackYouliang();
  m_pFuel->Create(this, IDC_CHART);
  m_pSpeed->ShowWindow(SW_HIDE);
  m_pFuel->ShowWindow(SW_HIDE);
  return 0;
}

BOOL CDlgPaneTrackInfo::OnInitDialog() {
  CDialog::OnInitDialog();
  m_lstPoints.SubclassDlgItem(IDC_POINT_LIST, this);
  m_lstPoints.SetExtendedStyle(m_lstPoints.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  m_lstPoints.SetToolTipsEnabled(FALSE);
  // The row number is used as the index of the point, so sorting the rows would break the link
  // between them.
  m_lstPoints.EnableSort(FALSE);
  int column = 0;
  for (const auto& c : kPointColumns) m_lstPoints.InsertColumn(column++, LangText(c.text), LVCFMT_LEFT, c.width);
  // The key and status columns have width 0: they hold values for the list control's use, not for
  // the operator.
  m_lstPoints.InsertColumn(COLUMN_KEY, L"Relation", LVCFMT_LEFT, 0);
  m_lstPoints.InsertColumn(COLUMN_STATUS, L"Status", LVCFMT_LEFT, 0);
  m_lstPoints.SetKeyStatusColumns(COLUMN_KEY, COLUMN_STATUS);
  const CString theme = CPathManager::GetInstance()->GetThemeFolder();
  CUIManager& ui = CUIManager::Instance();
  for (int i = 0; i < 3; ++i) {
    m_btnTabs[i].SubclassDlgItem(IDC_TAB_GPS + i, this);
    m_btnTabs[i].SetText(LangText(kTabTexts[i]));
    m_btnTabs[i].SetNormalTextColor(ui.GetColor(L"m_RecSearchInfoRgbNormal", RGB(255, 255, 255)));
    m_btnTabs[i].SetHoverTextColor(ui.GetColor(L"m_RecSearchInfoRgbOver", RGB(255, 203, 30)));
    m_btnTabs[i].SetImages(theme + L"playback_tab.jpg", theme + L"playback_tab_over.jpg");
  }
  ShowTab(TAB_LIST);
  // The fuel button stays hidden until OnVehicle finds a device with module 7.
  m_btnTabs[TAB_FUEL].ShowWindow(SW_HIDE);
  // Needed here because earlier size messages found no list window and RecalcLayout returned at
  // once.
  RecalcLayout();
  return TRUE;
}

void CDlgPaneTrackInfo::OnDestroy() {
  // The casts give the two chart types a common pointer type, which the braced list needs. A
  // pointer is null if OnCreate failed before making the charts.
  for (CWnd* chart : {static_cast<CWnd*>(m_pSpeed), static_cast<CWnd*>(m_pFuel)}) {
    if (chart != nullptr && chart->GetSafeHwnd()) chart->DestroyWindow();
  }
  CDialog::OnDestroy();
}

BOOL CDlgPaneTrackInfo::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, CUIManager::Instance().GetColor(L"m_dwRGBHeadCtrlBKColor", RGB(160, 156, 156)));
  return TRUE;
}

void CDlgPaneTrackInfo::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  RecalcLayout();
}

void CDlgPaneTrackInfo::RecalcLayout() {
  // WM_SIZE can arrive before OnInitDialog has attached the list and the buttons measured below.
  if (!m_lstPoints.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  CRect button;
  m_btnTabs[0].GetWindowRect(&button);
  // Stacks the buttons down the left edge using the size of the first. With buttons of 60 by 24
  // they sit at y 1, 25 and 49, and the remaining area starts at x 61.
  int y = client.top + 1;
  for (CCxButton& tab : m_btnTabs) {
    tab.SetWindowPos(nullptr, client.left, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    y += button.Height();
  }
  const CRect rest(client.left + button.Width() + 1, client.top, client.right, client.bottom);
  // The list and the charts get the same rectangle, so ShowTab has to change visibility and
  // nothing else.
  m_lstPoints.MoveWindow(&rest);
  if (m_pSpeed != nullptr) m_pSpeed->MoveWindow(&rest);
  if (m_pFuel != nullptr) m_pFuel->MoveWindow(&rest);
  // COLUMN_KEY - 1 is the last column with a visible width; the zero-width ones after it must not
  // be stretched.
  FitListLastColumn(&m_lstPoints, COLUMN_KEY - 1);
}

void CDlgPaneTrackInfo::ShowTab(int tab) {
  m_lstPoints.ShowWindow(tab == TAB_LIST ? SW_SHOW : SW_HIDE);
  if (m_pSpeed != nullptr) m_pSpeed->ShowWindow(tab == TAB_SPEED ? SW_SHOW : SW_HIDE);
  if (m_pFuel != nullptr) m_pFuel->ShowWindow(tab == TAB_FUEL ? SW_SHOW : SW_HIDE);
  for (int i = 0; i < 3; ++i) {
    m_btnTabs[i].SetLatched(i == tab);
    m_btnTabs[i].Invalidate();
  }
  m_nTab = tab;
}

BOOL CDlgPaneTrackInfo::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // A high word of 0 marks a menu command; this one comes from the popup built in
  // OnListRightClick.
  if (id == ID_RECORD_PLAYBACK && HIWORD(wParam) == 0) {
    OnRecordPlayback();
    return TRUE;
  }
  // The button ids must be consecutive, because the distance from IDC_TAB_GPS is the tab number:
  // IDC_TAB_GPS + 1 opens tab 1.
  if (HIWORD(wParam) == BN_CLICKED && id >= IDC_TAB_GPS && id <= IDC_TAB_FUEL) {
    ShowTab(static_cast<int>(id - IDC_TAB_GPS));
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// ---- Cells ---------------------------------------------------------------------------------------

void CDlgPaneTrackInfo::FindTrackVehicle(CVehicleBase** vehicle, CDevBase** device) const {
  *vehicle = nullptr;
  *device = nullptr;
  if (m_pControl == nullptr) return;
  const int id = m_pControl->GetTrackDevId();
  CVMgrVehicle* vehicles = CVMgrVehicle::GetInstance();
  // The two server kinds are searched in opposite directions: here the vehicle is found first and
  // its main device taken from it, below the device comes first and its own id leads to the
  // vehicle. Either way one result can be set while the other is null, so callers must test both.
  if (CSvrVersion::IsVersion2()) {
    *vehicle = vehicles->FindByDevId(id);
    *device = *vehicle != nullptr ? (*vehicle)->GetMainDevice() : nullptr;
    return;
  }
  *device = vehicles->GetMainDeviceByDevId(id);
  *vehicle = *device != nullptr ? vehicles->FindByDevId((*device)->GetDevId()) : nullptr;
}

// An alarm outranks the rest. Idling needs both bits, as in status 0x2002, and a park time
// strictly above kIdlingSeconds; at exactly that value the word is still Online.
CString CDlgPaneTrackInfo::StatusWord(const _VehicleTrack_S& point, const CString& alarmText) {
  if (!alarmText.IsEmpty()) return L"Warning";
  const unsigned status = static_cast<unsigned>(point.Gps.nStatus[0]);
  if ((status & kAccBit) != 0 && (status & kStoppedBit) != 0 && point.Gps.nParkTime > kIdlingSeconds) {
    return L"Idling";
  }
  return L"Online";
}

// A list row is drawn without waiting for the network: its address comes
// from the geocoder's thread and the list is drawn again then.
CString CDlgPaneTrackInfo::KnownAddress(int longitude, int latitude) {
  // Looks in the cache first, then checks when this position was last asked for. A position asked
  // at tick 100000 returns empty text at 130000 without a new request, and is asked again from
  // 160000 on. Without the time stamp, each redraw of the row would start another look-up.
  const uint64_t key = PointKey(longitude, latitude);
  const auto known = m_mapAddress.find(key);
  if (known != m_mapAddress.end()) return known->second;
  const ULONGLONG now = GetTickCount64();
  const auto asked = m_mapAddressAsked.find(key);
  if (asked != m_mapAddressAsked.end() && now - asked->second < kAddressRetryMs) return CString();
  // The key travels with the request as its user value, so that OnAddressCB can say which position
  // the answer belongs to.
  m_mapAddressAsked[key] = now;
  CGPSAddreeParseManager::GetInstance()->ParseAddress(&CDlgPaneTrackInfo::OnAddressCB, m_hWnd,
                                                      reinterpret_cast<void*>(key), longitude, latitude);
  return CString();
}

// A look-up without a result posts nothing, so its entry stays in m_mapAddressAsked and
// KnownAddress asks again after the retry time. The maps are left to OnPointAddress, which runs on
// the window's thread.
void CDlgPaneTrackInfo::OnAddressCB(int found, const wchar_t* address, int, void* user, void* context) {
  if (found == 0 || address == nullptr || *address == 0 || context == nullptr) return;
  // The post returns before the window reads the text, so the text needs its own heap copy. The
  // message carries ownership to OnPointAddress; if posting fails, it is freed here.
  auto* text = new CString(address);
  if (!::PostMessageW(static_cast<HWND>(context), WM_TRACK_POINT_ADDRESS, reinterpret_cast<WPARAM>(text),
                      reinterpret_cast<LPARAM>(user))) {
    delete text;
  }
}

LRESULT CDlgPaneTrackInfo::OnPointAddress(WPARAM wParam, LPARAM lParam) {
  // Takes over the string allocated in OnAddressCB, so it is freed on whichever path returns.
  std::unique_ptr<CString> address(reinterpret_cast<CString*>(wParam));
  if (address == nullptr) return 0;
  const uint64_t key = static_cast<uint64_t>(lParam);
  m_mapAddress[key] = *address;
  m_mapAddressAsked.erase(key);
  // Redraws the whole list because several rows may share this position.
  if (m_lstPoints.GetSafeHwnd()) m_lstPoints.Invalidate(FALSE);
  return 0;
}

// What an export needs of a row's position: the address only when the list
// has it already, so that the export's own look-up asks for the rest.
bool CDlgPaneTrackInfo::GetPointPosition(int row, ExportRowPosition* position) const {
  const _VehicleTrack_S* point = m_pControl != nullptr ? m_pControl->GetIntake().GetPoint(row) : nullptr;
  if (point == nullptr) return false;
  position->longitude = point->Gps.nLongitude;
  position->latitude = point->Gps.nLatitude;
  position->coordinates = GetPositionText(TrackPointState(*point));
  const uint64_t key = PointKey(point->Gps.nLongitude, point->Gps.nLatitude);
  const auto known = m_mapAddress.find(key);
  // Without a cached address the field is left as the caller passed it; no request is started from
  // here.
  if (known != m_mapAddress.end()) position->address = known->second;
  // A point at 0/0 reports false even though the fields above were filled. One non-zero coordinate
  // is enough for true.
  return point->Gps.nLongitude != 0 || point->Gps.nLatitude != 0;
}

// The first group of columns needs the point alone and returns from the switch; the rest also need
// the vehicle and device. A missing point, vehicle or device gives an empty cell. Column 0 counts
// from 1 while the key column holds the raw index, so the first row shows 1 and has key 0.
CString CDlgPaneTrackInfo::GetPointCellText(int row, int column) {
  const _VehicleTrack_S* point = m_pControl != nullptr ? m_pControl->GetIntake().GetPoint(row) : nullptr;
  if (point == nullptr) return CString();
  CString text;
  const _GPSVehicleState state = TrackPointState(*point);
  switch (column) {
    case 0:
      text.Format(L"%d", row + 1);
      return text;
    case 1:
      return FormatSystemTime(PackedTimeToSystemTime(point->Gps.Time));
    case COLUMN_ADDRESS:
      text = KnownAddress(point->Gps.nLongitude, point->Gps.nLatitude);
      // Shows the coordinates until the address is known; the redraw in OnPointAddress then
      // replaces them.
      return text.IsEmpty() ? GetPositionText(state) : text;
    case COLUMN_KEY:
      text.Format(L"%d", row);
      return text;
    default:
      break;
  }
  CVehicleBase* vehicle = nullptr;
  CDevBase* device = nullptr;
  FindTrackVehicle(&vehicle, &device);
  if (vehicle == nullptr || device == nullptr) return CString();
  if (column == 3) return GetPointDetailText(*point, vehicle, device);
  CString status, alarm, extra;
  // One call yields the texts for columns 4 and 5 and the alarm that StatusWord judges by, so it
  // runs again for each of these cells.
  FormatVehicleStatus(&point->Gps, device, status, alarm, extra, true);
  if (column == 4) {
    if (!extra.IsEmpty()) AppendStatusPart(status, extra, L",");
    return status;
  }
  if (column == 5) return alarm;
  if (column == COLUMN_STATUS) return StatusWord(*point, alarm);
  return CString();
}

// Joins speed, distance, temperature and fuel in that order, skipping parts whose text is empty.
// Vehicles with a device type other than 1 get no detail text.
CString CDlgPaneTrackInfo::GetPointDetailText(const _VehicleTrack_S& point, CVehicleBase* vehicle, CDevBase* device) {
  CString detail;
  if (vehicle->GetDevType() != 1) return detail;
  const _GPSVehicleState state = TrackPointState(point);
  const CString speed = GetSpeedDirectionText(state);
  if (!speed.IsEmpty()) detail = LangText(20007) + L":" + speed;
  if (IsTrackPointValid(point)) {
    CString distance;
    // The mode is set by OnPlayStart. Non-zero shows the track distance alone, zero shows the
    // mileage in front of it. Dividing by 1000.0 keeps the fraction: 1500 becomes 1.5.
    if (m_nGpsDistance != 0) {
      distance = FormatDistance(point.uDistance / 1000.0, true);
    } else {
      distance.Format(L"%s/%s", GetMileageText(state).GetString(), FormatDistance(point.uDistance / 1000.0, false).GetString());
    }
    if (!distance.IsEmpty()) {
      AppendStatusSeparator(detail, L",");
      detail += LangText(39631) + L":" + distance;
    }
  }
  CString temperature;
  FormatTemperatureText(&point.Gps, device, temperature);
  if (!temperature.IsEmpty()) {
    AppendStatusSeparator(detail, L",");
    detail += temperature;
  }
  if (vehicle->MainDevHasModule7()) {
    const int fuel = static_cast<int>(TrackFuel(point));
    const CString fuelText = GetFuelText(&fuel);
    if (!fuelText.IsEmpty()) {
      AppendStatusSeparator(detail, L",");
      detail += LangText(39665) + L":" + fuelText;
    }
  }
  return detail;
}

void CDlgPaneTrackInfo::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(pNMHDR);
  *pResult = 0;
  // A cchTextMax of 0 must stop here, since subtracting 1 and converting to size_t would give a
  // huge length.
  if ((info->item.mask & LVIF_TEXT) == 0 || info->item.pszText == nullptr || info->item.cchTextMax <= 0) return;
  m_strCell = GetPointCellText(info->item.iItem, info->item.iSubItem);
  wcsncpy(info->item.pszText, m_strCell.GetString(), static_cast<size_t>(info->item.cchTextMax - 1));
  // wcsncpy writes no terminator when it cuts the text. With room for 4 characters, 12345 becomes
  // 123 plus this zero.
  info->item.pszText[info->item.cchTextMax - 1] = L'\0';
}

void CDlgPaneTrackInfo::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* change = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  *pResult = 0;
  // Reacts to the change from unselected to selected, not to focus changes or repeated states.
  // SetItemState in OnPointSelected also leads here, and selecting a row that is already selected
  // ends that round trip. An item of -1 stands for the whole list and is dropped.
  const bool selectedNow = (change->uNewState & LVIS_SELECTED) != 0 && (change->uOldState & LVIS_SELECTED) == 0;
  if (!selectedNow || change->iItem < 0) return;
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_TRACK_SELECT_POINT, static_cast<WPARAM>(change->iItem));
}

// Covers a click on the row already selected, for which OnItemChanged reports nothing.
void CDlgPaneTrackInfo::OnListClick(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* click = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
  *pResult = 0;
  if (click->iItem < 0) return;
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_TRACK_SELECT_POINT, static_cast<WPARAM>(click->iItem));
}

void CDlgPaneTrackInfo::OnListRightClick(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* click = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
  *pResult = 0;
  if (click->iItem < 0 || !CUserPrivilegeManger::GetInstance()->HasPrivilege(kRightRecordSearch)) return;
  CMenu resource;
  if (!resource.LoadMenu(MAKEINTRESOURCE(kMenuResource))) return;
  // The submenu belongs to the resource object, which must stay alive until the popup has closed.
  // Its items are removed and replaced by a single one.
  CMenu* popup = resource.GetSubMenu(kPointSubMenu);
  if (popup == nullptr) return;
  while (popup->GetMenuItemCount() > 0) popup->DeleteMenu(0, MF_BYPOSITION);
  popup->AppendMenu(MF_STRING, ID_RECORD_PLAYBACK, LangText(27051));
  CPoint cursor;
  GetCursorPos(&cursor);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

void CDlgPaneTrackInfo::OnRecordPlayback() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (main == nullptr || m_pControl == nullptr) return;
  // The search pane is fetched after the tab switch, and a missing pane or condition ends the
  // request with the tab already changed.
  if (CLayoutMgr::GetInstance()->GetLayout() != kRecordTab && main->GetTopTag() != nullptr) {
    main->GetTopTag()->SwitchMainTab(kRecordTab, 0);
  }
  CDlgRecSearch* search = main->GetRecSearch();
  if (search == nullptr || search->GetCondition() == nullptr) return;
  COleDateTime begin, end;
  // Passes on the time range and selected name of the whole track search, not the time of the
  // clicked row.
  m_pControl->GetRange(&begin, &end);
  CString name;
  if (m_pControl->GetDevCombo() != nullptr) m_pControl->GetDevCombo()->GetSelectedName(&name);
  search->GetCondition()->SearchFromTrack(begin, end, name);
}

// ---- Notifications -------------------------------------------------------------------------------

void CDlgPaneTrackInfo::RedrawCharts() {
  // The chart objects outlive their windows, so the handle is tested as well as the pointer.
  if (m_pSpeed != nullptr && m_pSpeed->GetSafeHwnd()) m_pSpeed->Invalidate(FALSE);
  if (m_pFuel != nullptr && m_pFuel->GetSafeHwnd()) m_pFuel->Invalidate(FALSE);
}

// Here and in the handlers below the charts are used without a null test, which relies on OnCreate
// having made them.
LRESULT CDlgPaneTrackInfo::OnTotal(WPARAM wParam, LPARAM) {
  m_pSpeed->SetShowCount(static_cast<int>(wParam));
  m_pFuel->SetShowCount(static_cast<int>(wParam));
  return 0;
}

LRESULT CDlgPaneTrackInfo::OnChartPoint(WPARAM wParam, LPARAM) {
  // The pointer is borrowed and not freed here. The parent posts this message on, so the point
  // must still exist when it is handled.
  auto* point = reinterpret_cast<_VehicleTrack_S*>(wParam);
  if (point == nullptr) return 0;
  m_pSpeed->AddPoint(point);
  m_pFuel->AddPoint(point);
  return 0;
}

LRESULT CDlgPaneTrackInfo::OnPointSelected(WPARAM wParam, LPARAM) {
  const int index = static_cast<int>(wParam);
  // An index outside the list, such as -1 or 10 with ten rows, leaves the list alone but still
  // reaches the charts.
  if (index >= 0 && index < m_lstPoints.GetItemCount()) {
    m_lstPoints.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_lstPoints.EnsureVisible(index, FALSE);
  }
  m_pSpeed->SetCurIndex(index);
  m_pFuel->SetCurIndex(index);
  RedrawCharts();
  return 0;
}

LRESULT CDlgPaneTrackInfo::OnPlayStart(WPARAM wParam, LPARAM) {
  m_pSpeed->Reset();
  m_pFuel->Reset();
  m_nGpsDistance = static_cast<int>(wParam);
  return 0;
}

LRESULT CDlgPaneTrackInfo::OnVehicle(WPARAM wParam, LPARAM) {
  CDevBase* device = CVMgrVehicle::GetInstance()->GetMainDeviceByDevId(static_cast<int>(wParam));
  if (device == nullptr) return 0;
  m_btnTabs[TAB_FUEL].ShowWindow(device->HasModule7() ? SW_SHOW : SW_HIDE);
  // Goes back to the list because the fuel chart may be showing while its button has just been
  // hidden.
  if (m_nTab != TAB_LIST) ShowTab(TAB_LIST);
  return 0;
}

LRESULT CDlgPaneTrackInfo::OnExport(WPARAM, LPARAM) {
  if (m_pControl == nullptr) return 0;
  const CString title = m_pControl->GetDataSpanTitle();
  const HWND notify = m_pControl->GetSafeHwnd();
  CExcelExport exporter(title);
  // The callback supplies the coordinates and an already cached address for each row asked about.
  exporter.SetAddressColumn(COLUMN_ADDRESS, [this](int row, ExportRowPosition* position) {
    return GetPointPosition(row, position);
  });
  // An export that never started sends no end notice of its own; the control
  // gets its buttons back all the same.
  if (!exporter.ExportListToExcelAsync(&m_lstPoints, L"Track", notify)) {
    ::PostMessage(notify, WM_USER, CDlgPaneTrackBackControl::kExportDoneCode, 0);
  }
  return 0;
}

LRESULT CDlgPaneTrackInfo::OnPlayState(WPARAM wParam, LPARAM) {
  if (wParam == 0) RedrawCharts();
  return 0;
}

LRESULT CDlgPaneTrackInfo::OnProgress(WPARAM wParam, LPARAM) {
  // The list stores no rows, so this count alone decides how many it asks for. The flags keep the
  // scroll position and suppress the list's own full repaint; the call below repaints without
  // erasing.
  m_lstPoints.SetItemCountEx(static_cast<int>(wParam), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  m_lstPoints.Invalidate(FALSE);
  return 0;
}

LRESULT CDlgPaneTrackInfo::OnStopped(WPARAM, LPARAM) { return 0; }

LRESULT CDlgPaneTrackInfo::OnCleared(WPARAM, LPARAM) {
  // Invalidate just marks the charts; they are painted later, after Clear has run.
  RedrawCharts();
  m_pSpeed->Clear();
  m_pFuel->Clear();
  return 0;
}
