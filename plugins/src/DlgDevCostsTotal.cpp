/*
 * Sorts the vehicles of m_mapVehicles onto tabs by state, alarm, fee or time offline, and shows
 * each tab in one of three lists. SelectTab leads the work: it latches the button, lets Refill
 * empty the lists and run the fill method for the tab, and puts the row count on the export
 * button. The fill methods add rows through AddRow, which counts them in m_nRow, the counter
 * Refill sets to zero first. Each row keeps a vehicle id as its key, and a click sends that id to
 * the device pane.
 */
#include "DlgDevCostsTotal.h"

#include <afxcmn.h>

#include <iterator>

#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DevGroup.h"
#include "DevStatusText.h"
#include "DlgPaneEvent.h"
#include "DlgWaiting.h"
#include "ExcelExport.h"
#include "Language.h"
#include "MsgTip.h"
#include "PathManager.h"
#include "UIManager.h"
#include "UnitText.h"
#include "VMgrGroup.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"

namespace {

constexpr int kWaitingTimeoutMs = 100000;
constexpr int kTopOffset = 28;
constexpr int kBottomMargin = 10;
constexpr int kMaxCellChars = 255;
constexpr int kPayExpired = 256;
constexpr int kPayEnding = 16;
// The device pane's "select this vehicle and show it" message (wParam: id).
constexpr UINT kDevSelectVehicle = 5683;

// What sets one tab apart: its button's control id, the number of its caption text, the list it
// shows and the status word its rows get unless the fill method picks another.
struct TabSpec {
  int button;
  int text;
  int list;
  const wchar_t* status;
};

// The index is the tab number, shared with m_btnTabs, the TAB_ constants and the cases of
// OnStatusTab, so a row can't be moved here alone.
const TabSpec kTabs[CDlgDevCostsTotal::TAB_COUNT] = {
    {1008, 19993, CDlgDevCostsTotal::IDC_LIST_STATUS, L"Warn_Except_Gps"},
    {1014, 19994, CDlgDevCostsTotal::IDC_LIST_STATUS, L"NoSpeed"},
    {1589, 19992, CDlgDevCostsTotal::IDC_LIST_STATUS, L"ACC_On"},
    {1009, 19985, CDlgDevCostsTotal::IDC_LIST_STATUS, L"ACC_Off"},
    {1007, 63008, CDlgDevCostsTotal::IDC_LIST_STATUS, L"Valid_Fail"},
    {1005, 39068, CDlgDevCostsTotal::IDC_LIST_TEXT, L"Warn_Except_Gps"},
    {1010, 39814, CDlgDevCostsTotal::IDC_LIST_STATUS, L"HaveSpeed"},
    {1006, 39067, CDlgDevCostsTotal::IDC_LIST_LOST, L"NoSpeed"},
    {1004, 10084, CDlgDevCostsTotal::IDC_LIST_TEXT, L"Warn_Except_Gps"},
    {1011, 39831, CDlgDevCostsTotal::IDC_LIST_TEXT, L"Warn_Except_Gps"},
};

// The colour each list gives to a status word. A COLORREF holds blue, green and red from the high
// byte down, so 0x0000FF is red and 0x800000 is dark blue.
const struct {
  const wchar_t* word;
  COLORREF color;
} kStatusColors[] = {{L"ACC_Off", 0x10988D},     {L"ACC_On", 0x800000},          {L"HaveSpeed", 0x009900},
                     {L"NoSpeed", 0x808080},     {L"Valid_Fail", 0xEB23ED},      {L"Warn_Except_Gps", 0x0000FF},
                     {L"IO_Name", 0xFFC91E}};

// Column headings: a text number, or 0 with a literal.
struct Column {
  int text;
  const wchar_t* literal;
  int width;
};

CString PackedTimeText(const tagPackedTime& time) {
  CString text;
  // A time whose year field and day are both zero counts as not set and gives an empty text. The
  // year field counts from 2000, so 24 prints as 2024.
  if (time.YearField() == 0 && time.Day() == 0) return text;
  text.Format(L"%4d-%02d-%02d %02d:%02d:%02d", time.YearField() + 2000, time.Month(), time.Day(), time.Hour(),
              time.Minute(), time.Second());
  return text;
}

CString LostTimeText(int seconds) {
  if (seconds <= 0) return CString();
  // For example, 93784 seconds are 1 day with 7384 left over, which prints as 1, the text 68029
  // and 02:03:04. Below one day the day part is dropped.
  const int days = seconds / 86400;
  const int rest = seconds % 86400;
  CString text;
  if (days >= 1) {
    text.Format(L"%d %s %02d:%02d:%02d", days, LangText(68029).GetString(), rest / 3600, rest % 3600 / 60, rest % 60);
  } else {
    text.Format(L"%02d:%02d:%02d", rest / 3600, rest % 3600 / 60, rest % 60);
  }
  return text;
}

// Whether an online vehicle's state puts it on a status tab.
bool OnStatusTab(int tab, CVehicleBase* vehicle, const _GPSVehicleGps* gps) {
  const bool online = vehicle->IsOnline() != 0;
  // The cases are row numbers of kTabs. Rows 5, 7, 8 and 9 use the other two lists and fall to the
  // default. The tests are not exclusive, so one vehicle can stand on several tabs, such as 0 and
  // 4.
  switch (tab) {
    case 0: return online && vehicle->HasAlarm();
    case 1: return !online;
    case 2: return online && IsParkedAccOn(gps);
    case 3: return online && IsStoppedAccOff(gps);
    case 4: return online && (!vehicle->IsGpsValid() || (gps->nStatus[2] & (1u << 18)) != 0);
    case 6: return online && HasStateWordText(vehicle, gps);
    default: return false;
  }
}

// The status of the vehicle's GPS device as a recorder reports it, with its
// extra text; empty for devices that are not recorders.
CString RecorderStatusText(CVehicleBase* vehicle, const _GPSVehicleState& state) {
  CDevBase* device = vehicle->GetGpsDevice();
  // The alarm text is taken only because the call hands it out; FillStatusList gets its alarms
  // from the icon state instead.
  CString status, alarm, extra;
  if (device == nullptr || !device->IsRecorderType()) return status;
  FormatVehicleStatus(&state.Gps, device, status, alarm, extra, true);
  AppendStatusPart(status, extra, L",");
  return status;
}

}  // namespace

CDlgDevCostsTotal::CDlgDevCostsTotal(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

CDlgDevCostsTotal::~CDlgDevCostsTotal() = default;

void CDlgDevCostsTotal::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  // Attaches the buttons in table order, so that m_btnTabs[n] is the button of kTabs[n].
  for (int tab = 0; tab < TAB_COUNT; ++tab) DDX_Control(pDX, kTabs[tab].button, m_btnTabs[tab]);
  DDX_Control(pDX, IDC_EXPORT, m_btnExport);
  DDX_Control(pDX, IDC_LIST_TEXT, m_listText);
  DDX_Control(pDX, IDC_LIST_STATUS, m_listStatus);
  DDX_Control(pDX, IDC_LIST_LOST, m_listLost);
}

BOOL CDlgDevCostsTotal::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowTextW(LangText(20013) + L" " + LangText(10026));
  const CString theme = CPathManager::GetInstance()->GetThemeFolder();
  CUIManager& ui = CUIManager::Instance();
  const COLORREF over = ui.GetColor(L"m_RecSearchInfoRgbOver", RGB(30, 203, 255));
  const COLORREF normal = ui.GetColor(L"m_RecSearchInfoRgbNormal", RGB(255, 255, 255));
  // The loop runs one step past the tabs so that the export button gets the same images and
  // set-up.
  for (int tab = 0; tab <= TAB_COUNT; ++tab) {
    CCxTextButton& button = tab < TAB_COUNT ? m_btnTabs[tab] : m_btnExport;
    button.SetImages(theme + L"playback_tab.jpg", theme + L"playback_tab_over.jpg", theme + L"playback_tab_over.jpg");
    // The export button shows the two colours the other way about.
    button.SetNormalTextColor(tab < TAB_COUNT ? normal : over);
    button.SetHoverTextColor(tab < TAB_COUNT ? over : normal);
    button.SetText(LangText(tab < TAB_COUNT ? kTabs[tab].text : 35016));
  }
  if (CWnd* hidden = GetDlgItem(1252)) hidden->ShowWindow(SW_HIDE);
  InitColumns();
  // The columns must exist by now, because AddRow finds the status column from their number. The
  // force flag is needed since m_nCurTab already equals the tab asked for, and SelectTab would
  // otherwise return without filling anything.
  SelectTab(m_nCurTab, TRUE);
  return TRUE;
}

// Each list ends in two columns of zero width that hold data for the program and not for the
// operator. Code elsewhere in this class counts back from the end to find them, so new columns
// belong before these two.
void CDlgDevCostsTotal::InitColumns() {
  const Column status[] = {{39649, nullptr, 50},  {20034, nullptr, 100}, {10129, nullptr, 150}, {20010, nullptr, 130},
                           {27109, nullptr, 300}, {20007, nullptr, 110}, {26018, nullptr, 160}, {20013, nullptr, 360},
                           {20000, nullptr, 180}, {0, L"Relation", 0},   {0, L"Status", 0}};
  const Column text[] = {{39649, nullptr, 50}, {20034, nullptr, 100}, {10129, nullptr, 150},
                         {20013, nullptr, 180}, {0, L"Relation", 0},  {0, L"Status", 0}};
  const Column lost[] = {{39649, nullptr, 50},  {20034, nullptr, 100}, {10129, nullptr, 150}, {21012, nullptr, 130},
                         {20037, nullptr, 130}, {20038, nullptr, 120}, {0, L"Relation", 0},   {0, L"Status", 0}};
  const auto fill = [](CXListCtrl& list, const Column* columns, int count) {
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES |
                          LVS_EX_ONECLICKACTIVATE);
    for (int n = 0; n < count; ++n) {
      list.InsertColumn(n, columns[n].literal != nullptr ? CString(columns[n].literal) : LangText(columns[n].text),
                        LVCFMT_LEFT, columns[n].width);
    }
    // The key goes in the last column and the status word in the one before it, whatever their
    // headings say. AddRow relies on the same places.
    list.SetKeyStatusColumns(count - 1, count - 2);
    for (const auto& entry : kStatusColors) list.SetStatusColor(entry.word, entry.color);
  };
  fill(m_listStatus, status, static_cast<int>(std::size(status)));
  fill(m_listText, text, static_cast<int>(std::size(text)));
  fill(m_listLost, lost, static_cast<int>(std::size(lost)));
  // The last column the operator sees fills the list; the two hidden ones
  // after it keep their zero width.
  FitListLastColumn(&m_listText, static_cast<int>(std::size(text)) - 3);
  FitListLastColumn(&m_listLost, static_cast<int>(std::size(lost)) - 3);
}

void CDlgDevCostsTotal::SetCaptionName(const CString& name) {
  SetWindowTextW(LangText(20013) + L" " + LangText(10026) + L" - " + name);
  if (GetSafeHwnd()) Invalidate();
}

CXListCtrl& CDlgDevCostsTotal::ListOf(int tab) {
  // A tab number out of range falls back to row 0, so the method has a list to return in any case.
  const int id = kTabs[tab >= 0 && tab < TAB_COUNT ? tab : 0].list;
  return id == IDC_LIST_TEXT ? m_listText : id == IDC_LIST_LOST ? m_listLost : m_listStatus;
}

void CDlgDevCostsTotal::SelectTab(int tab, BOOL force) {
  // A click on the tab already shown does nothing; only a forced call fills it again.
  if (tab < 0 || tab >= TAB_COUNT || (tab == m_nCurTab && !force)) return;
  CWaitCursor wait;
  for (int n = 0; n < TAB_COUNT; ++n) {
    if (m_btnTabs[n].GetSafeHwnd()) m_btnTabs[n].SetLatched(n == tab);
  }
  // Must be set before Refill, which reads the current tab to choose the list and the fill method.
  m_nCurTab = tab;
  const int count = Refill();
  CString caption;
  caption.Format(L"%s(%d)", LangText(35016).GetString(), count);
  if (m_btnExport.GetSafeHwnd()) m_btnExport.SetText(caption);
}

int CDlgDevCostsTotal::Refill() {
  // Without the list windows there is nothing to fill, and the count is 0.
  if (!m_listStatus.GetSafeHwnd()) return 0;
  // The waiting window stays up until the Show(FALSE) at the end, so a return added in between
  // would have to take it down too.
  CDlgWaiting::GetInstance()->ShowWaitingWindow(kWaitingTimeoutMs, TRUE);
  CXListCtrl* lists[] = {&m_listText, &m_listStatus, &m_listLost};
  CXListCtrl& shown = ListOf(m_nCurTab);
  // All three lists are emptied, not just the one shown, so a hidden list keeps no rows or keys of
  // an earlier tab.
  for (CXListCtrl* list : lists) {
    list->DeleteAllItems();
    list->ShowWindow(list == &shown ? SW_SHOW : SW_HIDE);
  }
  m_nRow = 0;
  switch (m_nCurTab) {
    case TAB_STORAGE:
    case TAB_FEE:
    case TAB_RECORDING:
      FillTextList();
      break;
    case TAB_LOST:
      FillLostList();
      break;
    default:
      FillStatusList();
      break;
  }
  // Sorting comes once, after the last row is in, since AddRow only appends.
  shown.Resort();
  m_btnExport.EnableWindow(shown.GetItemCount() > 0);
  CDlgWaiting::GetInstance()->Show(FALSE);
  return m_nRow;
}

// Texts are cut to 255 characters; a row without texts is not added.
bool CDlgDevCostsTotal::AddRow(CXListCtrl& list, std::vector<CString> texts, const wchar_t* status, intptr_t key) {
  if (texts.empty()) return false;
  CString number;
  number.Format(L"%d", m_nRow + 1);
  texts.insert(texts.begin(), number);
  const int row = list.InsertItem(list.GetItemCount(), texts[0].Left(kMaxCellChars));
  // A failed insert leaves m_nRow as it was, so the next row takes the same number and the count
  // matches the rows really added.
  if (row < 0) return false;
  for (size_t column = 1; column < texts.size(); ++column) {
    list.SetItemText(row, static_cast<int>(column), texts[column].Left(kMaxCellChars));
  }
  // Counted from the header because the lists differ in width: the status word goes to column 9 of
  // the 11 in the status list, 4 of 6 in the text list and 6 of 8 in the lost list.
  const int columns = list.GetHeaderCtrl() != nullptr ? list.GetHeaderCtrl()->GetItemCount() : 0;
  list.SetItemText(row, columns - 2, status);
  list.SetItemKey(row, key);
  ++m_nRow;
  return true;
}

// Prefers the vehicle's own company, then the name of its group, then the fixed text 11003 when
// the group isn't found.
CString CDlgDevCostsTotal::GroupText(CVehicleBase* vehicle) {
  const CString company = vehicle->GetVehicleCompany();
  if (!company.IsEmpty()) return company;
  CDevGroup* group = CVMgrGroup::GetInstance()->FindGroup(vehicle->GetGroupId());
  return group != nullptr ? CString(group->GetName()) : LangText(11003);
}

int CDlgDevCostsTotal::FillStatusList() {
  const wchar_t* status = kTabs[m_nCurTab].status;
  for (const auto& entry : m_mapVehicles) {
    CVehicleBase* vehicle = entry.second;
    const _GPSVehicleState* state = vehicle != nullptr ? vehicle->GetGpsState() : nullptr;
    // A vehicle without a GPS state is left out of these tabs, the offline one included.
    if (state == nullptr || !OnStatusTab(m_nCurTab, vehicle, &state->Gps)) continue;
    const CVehicleIconState icon = vehicle->GetIconState();
    CString states = icon.strAlarm;
    // Alarms come first, and the comma is added only when both parts have text.
    if (!states.IsEmpty() && !icon.strStatus.IsEmpty()) states += L",";
    states += icon.strStatus;
    AddRow(m_listStatus,
           {vehicle->GetName(), GroupText(vehicle), PackedTimeText(state->Gps.Time), vehicle->GetPositionText(),
            GetSpeedDirectionText(*state), states, RecorderStatusText(vehicle, *state)},
           status, vehicle->GetId());
  }
  return m_nRow;
}

int CDlgDevCostsTotal::FillTextList() {
  for (const auto& entry : m_mapVehicles) {
    CVehicleBase* vehicle = entry.second;
    if (vehicle == nullptr) continue;
    CString text;
    const wchar_t* status = kTabs[m_nCurTab].status;
    if (m_nCurTab == TAB_STORAGE) {
      // Both the result and the text must be there, so no row appears with an empty reason.
      if (vehicle->CheckStateAlarms(1, &text, 0) == 0 || text.IsEmpty()) continue;
    } else if (m_nCurTab == TAB_FEE) {
      int state = 0, days = 0;
      vehicle->GetPayStateDays(&state, &days);
      // Only expired and soon ending fees are listed; vehicles in other pay states are passed
      // over.
      if (state != kPayExpired && state != kPayEnding) continue;
      // The sign of the days is dropped, so -3 prints as 3; the leading text tells the two cases
      // apart.
      text.Format(L"%s %d %s", LangText(state == kPayExpired ? 10082 : 10085).GetString(), days < 0 ? -days : days,
                  LangText(68029).GetString());
      // The row's own state replaces the tab's word, so expired fees get the red of
      // Warn_Except_Gps and ending ones the grey of NoSpeed.
      status = state == kPayExpired ? L"Warn_Except_Gps" : L"NoSpeed";
    } else if (vehicle->FormatChannelAlarmText(&text) == 0) {
      continue;
    }
    AddRow(m_listText, {vehicle->GetName(), GroupText(vehicle), text}, status, vehicle->GetId());
  }
  return m_nRow;
}

int CDlgDevCostsTotal::FillLostList() {
  for (const auto& entry : m_mapVehicles) {
    CVehicleBase* vehicle = entry.second;
    CDevBase* device = vehicle != nullptr ? vehicle->GetMainDevice() : nullptr;
    tagPackedTime lastTime = {};
    int seconds = 0;
    // A null vehicle also gives a null device, so the first test keeps the second from using a
    // null pointer. The call that tests the vehicle also fills in the last time and the seconds.
    if (device == nullptr || vehicle->IsOfflineTooLong(&lastTime.value, &seconds) == 0) continue;
    const int devId = device->GetDevId();
    // The main device may belong to another vehicle than the one in the map. The row then takes
    // the owner's name, group and id, so a click selects the owner, while the times still come
    // from the map's vehicle. Without an owner the map's vehicle is used.
    CVehicleBase* owner = CVMgrVehicle::GetInstance()->FindOwner(&devId);
    if (owner == nullptr) owner = vehicle;
    AddRow(m_listLost,
           {owner->GetName(), GroupText(owner), PackedTimeText(lastTime), LostTimeText(seconds),
            device->GetPositionText()},
           L"NoSpeed", owner->GetId());
  }
  return m_nRow;
}

BOOL CDlgDevCostsTotal::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  for (int tab = 0; tab < TAB_COUNT; ++tab) {
    // Other notifications from the same buttons go on to the base class.
    if (id == kTabs[tab].button && HIWORD(wParam) == BN_CLICKED) {
      SelectTab(tab, FALSE);
      return TRUE;
    }
  }
  if (id == IDC_EXPORT && HIWORD(wParam) == BN_CLICKED) {
    ExportCurrentList();
    return TRUE;
  }
  return CDlgPopupBase::OnCommand(wParam, lParam);
}

// The sheet is named after the current tab's caption.
void CDlgDevCostsTotal::ExportCurrentList() {
  CString sheet;
  if (m_nCurTab >= 0 && m_nCurTab < TAB_COUNT && m_btnTabs[m_nCurTab].GetSafeHwnd()) {
    m_btnTabs[m_nCurTab].GetWindowText(sheet);
  } else {
    sheet = LangText(35017);
  }
  CExcelExport().ExportListToExcel(&ListOf(m_nCurTab), sheet);
}

// A click on a row selects its vehicle in the device tree and shows it; the
// event pane knows the tree's pane.
BOOL CDlgDevCostsTotal::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  const bool list = header != nullptr && (header->idFrom == IDC_LIST_TEXT || header->idFrom == IDC_LIST_STATUS ||
                                          header->idFrom == IDC_LIST_LOST);
  if (!list || header->code != NM_CLICK) return CDlgPopupBase::OnNotify(wParam, lParam, pResult);
  CXListCtrl& clicked = ListOf(m_nCurTab);
  POSITION position = clicked.GetFirstSelectedItemPosition();
  // A click on the empty part of the list can leave no row selected. The row is then -1 and no
  // message is sent, but the click still counts as handled.
  const int row = position != nullptr ? clicked.GetNextSelectedItem(position) : -1;
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  if (row >= 0 && events != nullptr && events->GetDevPaneWindow() != nullptr) {
    ::SendMessageW(events->GetDevPaneWindow(), kDevSelectVehicle, static_cast<WPARAM>(clicked.GetItemKey(row)), 0);
  }
  *pResult = 0;
  return TRUE;
}

void CDlgDevCostsTotal::OnSizeClient(UINT, int cx, int cy) {
  // A size message can arrive before the controls are attached, and there is nothing to lay out
  // then.
  if (!m_btnExport.GetSafeHwnd()) return;
  int y = kTopOffset;
  CRect button;
  // The first tab's present size serves for all the buttons. With a height of 30 they stand at 28,
  // 58, 88 and so on, the export button last.
  m_btnTabs[0].GetWindowRect(&button);
  for (int tab = 0; tab <= TAB_COUNT; ++tab) {
    CWnd& wnd = tab < TAB_COUNT ? static_cast<CWnd&>(m_btnTabs[tab]) : static_cast<CWnd&>(m_btnExport);
    wnd.MoveWindow(0, y, button.Width(), button.Height());
    y += button.Height();
  }
  // The lists fill the space right of the buttons; a client height of 500 puts their bottom at
  // 490. Hidden lists are moved too, so switching tabs needs no new layout.
  const CRect lists(button.Width(), kTopOffset, cx, cy - kBottomMargin);
  for (CXListCtrl* list : {&m_listText, &m_listStatus, &m_listLost}) list->MoveWindow(&lists);
}

// Closing only hides the window, so its rows and current tab are still there when it is shown
// again.
void CDlgDevCostsTotal::OnCancel() { ShowWindow(SW_HIDE); }
