// The event pane's lists and tabs: their columns, the tab control made by
// the reload, the layout, the alarm list's rows and its throttled refresh.
#include "DlgPaneEvent.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "AlarmMarkerManager.h"
#include "ConfigSelvoINI.h"
#include "GlobalFont.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "LogWriter.h"
#include "SvrVersion.h"
#include "UnitText.h"
#include "VMgrVehicle.h"
#include "XTPExcelTabCtrl.h"
#include "xVirtualAlarmData.h"

namespace {

// A nonzero textId is turned into a caption by LangText only when SetColumns inserts the column,
// so the tables can be constexpr. With 0 the literal is used: {0, L"GPS", 360} gives a column
// headed GPS, 360 pixels wide.
struct ColumnSpec {
  int textId;  // 0: the fixed text
  const wchar_t* text;
  int width;
};

// The position in the table is the subitem number that MonitorCellText switches on. Eight visible
// columns take 0 to 7, so the hidden pair lands on 8 and 9, and case 9 there answers with the
// status word. A column added or moved here needs the same change in that switch.
constexpr ColumnSpec kMonitorColumns[] = {{20034, nullptr, 70},  {20010, nullptr, 130}, {27109, nullptr, 300},
                                          {20007, nullptr, 110}, {26018, nullptr, 130}, {20013, nullptr, 130},
                                          {39631, nullptr, 130}, {20000, nullptr, 380}};
// Six columns take subitems 0 to 5, which puts the hidden status column at 7, the number under
// which OnAlarmDispInfo returns the status key. LayoutControls stretches column 5, the last
// visible one.
constexpr ColumnSpec kAlarmColumns[] = {{20006, nullptr, 80},  {20001, nullptr, 130}, {20002, nullptr, 100},
                                        {27020, nullptr, 160}, {20004, nullptr, 300}, {20013, nullptr, 400}};
constexpr ColumnSpec kAlarmColumnsV2[] = {{20006, nullptr, 80},  {20002, nullptr, 150}, {84000, nullptr, 150},
                                          {84001, nullptr, 150}, {84007, nullptr, 130}, {84002, nullptr, 130},
                                          {84003, nullptr, 130}, {84004, nullptr, 130}, {84005, nullptr, 130},
                                          {84006, nullptr, 130}};
// Two visible columns put the hidden status column at 3, where AddEventRow writes its Warning key.
constexpr ColumnSpec kEventColumns[] = {{20015, nullptr, 120}, {20017, nullptr, 120}};
constexpr ColumnSpec kDevDataColumns[] = {
    {20006, nullptr, 80}, {20002, nullptr, 80}, {20001, nullptr, 130}, {20004, nullptr, 1000}};
constexpr ColumnSpec kSnapshotColumns[] = {{39649, nullptr, 40}, {16112, nullptr, 120}, {20034, nullptr, 120},
                                           {27016, nullptr, 80}, {27014, nullptr, 80},  {82502, nullptr, 80},
                                           {27015, nullptr, 500}};
constexpr ColumnSpec kObdColumns[] = {{20006, nullptr, 80},  {20007, nullptr, 250}, {84500, nullptr, 250},
                                      {39631, nullptr, 250}, {35300, nullptr, 250}};
constexpr ColumnSpec kPassengerColumns[] = {{20006, nullptr, 80},  {90001, nullptr, 110}, {90002, nullptr, 110},
                                            {90003, nullptr, 110}, {20001, nullptr, 200}, {0, L"GPS", 360}};
constexpr ColumnSpec kSchoolBusColumns[] = {{90021, nullptr, 80},  {90022, nullptr, 120}, {90023, nullptr, 80},
                                            {90024, nullptr, 250}, {90025, nullptr, 150}, {0, L"GPS", 300}};

// The words must match those MonitorStatusWord returns, or the row gets no colour from this table.
// A COLORREF holds blue in the high byte and red in the low one, so 0x0000FF is red and 0x800000 a
// dark blue. DrawLegend repeats the same values for its entries, so a change here belongs there
// too.
constexpr struct {
  const wchar_t* word;
  COLORREF color;
} kMonitorStatusColors[] = {{L"ACC_Off", 0x10988D},    {L"ACC_On", 0x800000},          {L"HaveSpeed", 0x009900},
                            {L"NoSpeed", 0x808080},    {L"Valid_Fail", 0xEB23ED},      {L"Warn_Except_Gps", 0x0000FF},
                            {L"IO_Name", 0xFFC91E}};

// The visible columns, then the hidden key and status columns, which an
// export leaves out.
template <size_t N>
void SetColumns(CXListCtrl& list, const ColumnSpec (&columns)[N]) {
  // A list whose control was not attached has no window and is skipped.
  if (!list.GetSafeHwnd()) return;
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  // After the loop n equals the number of visible columns, which is the index of the hidden key
  // column; the status column follows at n + 1.
  int n = 0;
  for (const ColumnSpec& column : columns) {
    list.InsertColumn(n++, column.textId != 0 ? LangText(column.textId) : CString(column.text), LVCFMT_LEFT,
                      column.width);
  }
  // Zero width keeps these two columns out of sight, while their cells can still be read and
  // written like any other.
  list.InsertColumn(n, L"Relation", LVCFMT_LEFT, 0);
  list.InsertColumn(n + 1, L"Status", LVCFMT_LEFT, 0);
  list.SetKeyStatusColumns(n, n + 1);
}

constexpr int kLegendTop = 8;
constexpr int kMinHeight = 180;
constexpr int kMaxHeight = 500;
constexpr int kEventTypeColumn = 0;

}  // namespace

// ---- Set-up ----------------------------------------------------------------------------------

void CDlgPaneEvent::SetupLists() {
  // The array is indexed by the PaneList value, so its order has to follow that enumeration; a
  // swapped id would attach a list object to another list's control.
  const int ids[LIST_COUNT] = {IDC_LIST_MONITOR,  IDC_LIST_ALARM, IDC_LIST_EVENT,     IDC_LIST_DEV_DATA,
                               IDC_LIST_SNAPSHOT, IDC_LIST_OBD,   IDC_LIST_PASSENGER, IDC_LIST_SCHOOL_BUS};
  for (int n = 0; n < LIST_COUNT; ++n) {
    // An object that already has a window is left alone, because MFC does not allow a second
    // window to be attached to it.
    if (!m_lists[n].GetSafeHwnd()) m_lists[n].SubclassDlgItem(ids[n], this);
  }
  // Only these two lists get their columns now. The others wait for OnReload, where the server
  // version decides which alarm columns are used.
  SetColumns(m_lists[LIST_MONITOR], kMonitorColumns);
  for (const auto& status : kMonitorStatusColors) m_lists[LIST_MONITOR].SetStatusColor(status.word, status.color);
  SetColumns(m_lists[LIST_EVENT], kEventColumns);
}

LRESULT CDlgPaneEvent::OnReload(WPARAM, LPARAM) {
  // The tab control marks a finished reload: a further message returns here, before the columns
  // could be inserted a second time.
  if (m_pTabCtrl) return 1;
  if (CSvrVersion::IsVersion2()) {
    SetColumns(m_lists[LIST_ALARM], kAlarmColumnsV2);
  } else {
    SetColumns(m_lists[LIST_ALARM], kAlarmColumns);
  }
  SetColumns(m_lists[LIST_DEV_DATA], kDevDataColumns);
  SetColumns(m_lists[LIST_SNAPSHOT], kSnapshotColumns);
  SetColumns(m_lists[LIST_OBD], kObdColumns);
  SetColumns(m_lists[LIST_PASSENGER], kPassengerColumns);
  SetColumns(m_lists[LIST_SCHOOL_BUS], kSchoolBusColumns);
  if (!CreateTabs()) return 0;
  // CreateTabs leaves the first tab selected and fills m_nTabPos, which SelectTab needs, so the
  // event tab can be chosen only after it.
  SelectTab(LIST_EVENT);
  m_crDefaultTab = CXTPExcelTabCtrl::GetDefaultColor();
  ColourLabels();
  // LayoutControls returns at once while there is no tab control, so earlier size messages placed
  // nothing; the first real layout happens here.
  LayoutControls();
  return 1;
}

// Builds the control in a local pointer and moves it to m_pTabCtrl only once the tabs are in. A
// failed creation therefore leaves the member empty, and a later reload can still try. Drawing is
// off meanwhile, and both ways out have to switch it on again.
BOOL CDlgPaneEvent::CreateTabs() {
  SendMessage(WM_SETREDRAW, FALSE, 0);
  CRect client;
  GetClientRect(&client);
  auto tabs = std::make_unique<CXTPExcelTabCtrl>();
  if (!tabs->Create(WS_CHILD | WS_VISIBLE, client, this, IDC_TABS)) {
    SendMessage(WM_SETREDRAW, TRUE, 0);
    return FALSE;
  }
  tabs->ModifyStyleEx(0, WS_EX_STATICEDGE);
  for (CXListCtrl& list : m_lists) {
    if (list.GetSafeHwnd()) list.ShowWindow(SW_HIDE);
  }
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // The order here is the order on screen. Tabs that are not shown take no position, so positions
  // differ between set-ups: without the map the alarm tab is inserted at 0 and the event tab at 1,
  // with it they go in at 1 and 2. Code must therefore go through m_nTabPos and not use a PaneList
  // value as a tab index.
  const struct {
    PaneList list;
    bool shown;
    CString caption;
  } tabsInOrder[] = {
      {LIST_MONITOR, CLayoutMgr::GetInstance()->IsMapEnabled() != 0, LangText(20041)},
      {LIST_ALARM, true, LangText(20042)},
      {LIST_EVENT, true, LangText(20043)},
      {LIST_DEV_DATA, CSvrVersion::IsVersion2(), LangText(20045)},
      {LIST_SNAPSHOT, true, LangText(10016)},
      {LIST_OBD, config->IsShowOBD() != 0, CString(L"OBD")},
      {LIST_PASSENGER, config->IsShowPassenger() != 0, LangText(90000)},
      {LIST_SCHOOL_BUS, config->IsShowSchoolBus() != 0, LangText(90020)},
  };
  for (const auto& tab : tabsInOrder) {
    if (!tab.shown || !m_lists[tab.list].GetSafeHwnd()) continue;
    m_nTabPos[tab.list] = tabs->InsertItem(tabs->GetItemCount(), tab.caption, m_lists[tab.list].GetSafeHwnd());
  }
  m_pTabCtrl = std::move(tabs);
  m_pTabCtrl->SetCurSel(0);
  SendMessage(WM_SETREDRAW, TRUE, 0);
  return TRUE;
}

// The header: the export, pop-up and media buttons and the check box.
void CDlgPaneEvent::SetupHeader() {
  // The ids are those of the dialog template. A button whose control is absent is skipped and its
  // object stays without a window, which is why OnLoginDone tests the handle first.
  const struct {
    CCxTextButton* button;
    int id;
    int textId;
    bool shown;
  } buttons[] = {{&m_btnExport, 1014, 35016, true},
                 {&m_btnPopup, 1017, 69000, true},
                 {&m_btnMedia, 1018, 69004, CSvrVersion::IsVersion2()}};
  for (const auto& each : buttons) {
    if (GetDlgItem(each.id) == nullptr) continue;
    each.button->SubclassDlgItem(each.id, this);
    each.button->SetText(LangText(each.textId));
    each.button->ShowWindow(each.shown ? SW_SHOW : SW_HIDE);
  }
  SetDlgItemText(1401, LangText(20035));
  SetupLabels();
}

void CDlgPaneEvent::OnLoginDone() {
  // Repeats the choice SetupHeader made, as the server version may read differently once the login
  // is done.
  if (m_btnMedia.GetSafeHwnd()) m_btnMedia.ShowWindow(CSvrVersion::IsVersion2() ? SW_SHOW : SW_HIDE);
}

namespace {

// Entry i belongs to m_labels[i], both when SetupLabels attaches the controls and when
// ColourLabels paints them.
constexpr struct {
  int id;
  COLORREF color;
} kPaneLabels[] = {{1350, RGB(0, 0, 0)},
                   {1352, RGB(0, 0x99, 0)},
                   {1353, RGB(0xFF, 0, 0)},
                   {1354, RGB(0, 0, 0)},
                   {1355, RGB(0xED, 0x23, 0xEB)}};

}  // namespace

void CDlgPaneEvent::SetupLabels() {
  // Both loops run over the table and index m_labels with the same number; the build stops if one
  // of them grows without the other.
  static_assert(std::size(kPaneLabels) == sizeof(m_labels) / sizeof(m_labels[0]));
  for (size_t i = 0; i < std::size(kPaneLabels); ++i) {
    if (GetDlgItem(kPaneLabels[i].id) != nullptr) m_labels[i].SubclassDlgItem(kPaneLabels[i].id, this);
  }
  SetDlgItemText(1350, LangText(10025));
}

void CDlgPaneEvent::ColourLabels() {
  for (size_t i = 0; i < std::size(kPaneLabels); ++i) {
    if (m_labels[i].GetSafeHwnd() != nullptr) m_labels[i].SetTextColor(kPaneLabels[i].color);
  }
}

// One line above the tabs: the number of monitored vehicles and their states.
void CDlgPaneEvent::DrawLegend(CDC* pDC) {
  // The legend goes with the export button: a dialog without that control draws none.
  if (GetDlgItem(1014) == nullptr) return;
  // The total is read now, while the other figures come from the last count a worker posted and
  // may lag behind. Capping the online figure hides that: if 10 were counted online and the list
  // has since shrunk to 4, the legend shows 4 and not 10 of 4.
  const int total = GetMonitorCount();
  const struct {
    int textId;
    int count;
    COLORREF color;
  } entries[] = {{10025, total, 0x000000},
                 {20012, std::min(m_Counts.nOnline, total), 0x009900},
                 {19994, m_Counts.nOffline, 0x808080},
                 {19993, m_Counts.nAlarm, 0x0000FF},
                 {19992, m_Counts.nIdling, 0x800000},
                 {19985, m_Counts.nStopped, 0x10988D},
                 {19984, m_Counts.nInvalid, 0xEB23ED}};
  CFont* old = pDC->SelectObject(CFont::FromHandle(CGlobalFont::Instance().GetNormalFont()));
  pDC->SetBkMode(TRANSPARENT);
  // The rectangle starts with no width; draw sets its right edge for each text and then moves its
  // left edge on.
  CRect rect(3, kLegendTop, 3, kLegendTop + 16);
  // Measures on a copy, since DT_CALCRECT changes the rectangle it is given. A text 40 pixels wide
  // at left 3 is drawn from 3 to 43, and with a gap of 10 the next one starts at 53.
  auto draw = [pDC, &rect](const CString& text, COLORREF color, int gap) {
    CRect measured = rect;
    pDC->DrawText(text, &measured, DT_SINGLELINE | DT_CALCRECT);
    rect.right = rect.left + measured.Width();
    pDC->SetTextColor(color);
    pDC->DrawText(text, &rect, DT_SINGLELINE | DT_VCENTER);
    rect.left = rect.right + gap;
  };
  for (const auto& entry : entries) {
    // The label may bring its own colon.
    CString label = LangText(entry.textId);
    // Takes off both the plain and the full-width colon, so the format below does not produce two
    // in a row.
    label.TrimRight(L":\uFF1A");
    CString text;
    text.Format(L"%s:%d", label.GetString(), entry.count);
    draw(text, entry.color, 10);
  }
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  const CString ioName = config->GetIoNameEnable() != 0 ? config->GetIoNameText() : CString();
  if (!ioName.IsEmpty()) draw(ioName, 0xFFC91E, 5);
  // The previous font has to go back into the device context, which belongs to the caller.
  pDC->SelectObject(old);
}

// ---- Tabs ------------------------------------------------------------------------------------

void CDlgPaneEvent::SelectTab(PaneList list) {
  // A negative position stands for a list without a tab; selecting it does nothing.
  if (!m_pTabCtrl || m_nTabPos[list] < 0) return;
  m_pTabCtrl->SetCurSel(m_nTabPos[list]);
  // Called directly, so the refresh and the colour reset do not depend on the control sending a
  // notification for a selection made in code.
  OnTabChanged();
}

COLORREF CDlgPaneEvent::GetTabColor(PaneList list) const {
  return m_pTabCtrl ? m_pTabCtrl->GetItemColor(m_nTabPos[list]) : m_crDefaultTab;
}

void CDlgPaneEvent::SetTabColor(PaneList list, COLORREF color) {
  if (m_pTabCtrl) m_pTabCtrl->SetItemColor(m_nTabPos[list], color);
}

void CDlgPaneEvent::OnTabChanged() {
  // No tab control and no selection both end as a negative number. Past the next check current is
  // 0 or more, so a list with a negative position cannot match in the comparisons.
  const int current = m_pTabCtrl ? m_pTabCtrl->GetCurSel() : -1;
  if (current < 0) return;
  // The alarm list may have fallen behind while another tab was in front, so it is brought up to
  // date on being opened.
  if (current == m_nTabPos[LIST_ALARM]) RefreshAlarmList();
  // Opening one of these tabs counts as having seen its news, so its attention colour goes.
  for (PaneList list : {LIST_ALARM, LIST_DEV_DATA, LIST_SNAPSHOT, LIST_EVENT}) {
    if (current == m_nTabPos[list]) ResetTabColor(list);
  }
}

// The first handler that takes a message ends the chain, so the order matters: tab change, monitor
// list, alarm cell texts, then the general list handler, and the base class for what is left.
BOOL CDlgPaneEvent::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header != nullptr && header->idFrom == IDC_TABS && header->code == TCN_SELCHANGE) {
    OnTabChanged();
    *pResult = 0;
    return TRUE;
  }
  if (header != nullptr && OnMonitorNotify(header)) {
    *pResult = 0;
    return TRUE;
  }
  if (header != nullptr && header->idFrom == IDC_LIST_ALARM && header->code == LVN_GETDISPINFOW) {
    OnAlarmDispInfo(reinterpret_cast<NMLVDISPINFOW*>(lParam));
    *pResult = 0;
    return TRUE;
  }
  // There is no return here: the same notification still goes to OnListNotify and, if that
  // declines it, to the base class.
  if (header != nullptr && header->idFrom == IDC_LIST_SNAPSHOT) OnSnapshotListNotify(header);
  if (header != nullptr && OnListNotify(header)) {
    *pResult = 0;
    return TRUE;
  }
  return CDlgSkinPane::OnNotify(wParam, lParam, pResult);
}

// Escape and Enter never reach the dialog's own handling: the pane never closes.
BOOL CDlgPaneEvent::PreTranslateMessage(MSG* pMsg) {
  // FALSE lets the key go on to the focused control while skipping the base class, whose dialog
  // handling would turn it into Cancel or OK.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_RETURN)) return FALSE;
  return CDlgSkinPane::PreTranslateMessage(pMsg);
}

// ---- Layout ----------------------------------------------------------------------------------

void CDlgPaneEvent::OnSize(UINT nType, int cx, int cy) {
  CDlgSkinPane::OnSize(nType, cx, cy);
  // OnSizing takes the fixed width and height from this rectangle, so it must be renewed after
  // each size change.
  GetWindowRect(&m_rcWindow);
  LayoutControls();
}

void CDlgPaneEvent::LayoutControls() {
  // Size messages arrive before OnReload has made the tabs; there is nothing to place then.
  if (!m_pTabCtrl || !m_pTabCtrl->GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  // One pixel wider than the client area on both sides, which pushes the side borders out of view.
  // The lower bound of 0 covers a pane shorter than kTabTop, where the height would turn negative.
  m_pTabCtrl->MoveWindow(client.left - 1, client.top + kTabTop, client.Width() + 2,
                         std::max(0, client.Height() - kTabTop));
  // The pages are placed before the loop below measures the lists' client widths.
  m_pTabCtrl->PlacePages();
  for (PaneList list : {LIST_ALARM, LIST_EVENT}) {
    CXListCtrl& control = m_lists[list];
    const int column = list == LIST_ALARM ? 5 : 1;
    CRect rect;
    control.GetClientRect(&rect);
    // The column is only ever widened. In a list 800 pixels wide a column of 400 becomes 790; when
    // the list shrinks to 500 it stays at 790 and the list scrolls sideways.
    if (control.GetColumnWidth(column) < rect.Width() - 10) control.SetColumnWidth(column, rect.Width() - 10);
  }
  // fromRight is the distance from the client's right edge to the control's left edge: with a
  // client 600 wide, control 1401 starts at 490.
  const struct {
    int id;
    int fromRight;
    int top;
  } buttons[] = {{1401, 110, 5}, {1014, 210, 1}, {1017, 300, 1}, {1018, 390, 1}};
  for (const auto& button : buttons) {
    CWnd* item = GetDlgItem(button.id);
    if (item == nullptr) continue;
    CRect rect;
    // These are screen coordinates, but only the width and height are used, so no conversion is
    // needed.
    item->GetWindowRect(&rect);
    item->MoveWindow(client.right - button.fromRight, button.top, rect.Width(), rect.Height());
  }
}

// The width stays; the height changes only at the top edge, 180 to 500 pixels.
void CDlgPaneEvent::OnSizing(UINT nSide, LPRECT pRect) {
  // Until the first OnSize there is no known size to hold on to, so the drag is left as it is.
  if (m_rcWindow.IsRectEmpty()) return;
  // The edge being dragged is the one put back, so the window does not move while its width is
  // held.
  if (nSide == WMSZ_LEFT || nSide == WMSZ_TOPLEFT || nSide == WMSZ_BOTTOMLEFT) {
    pRect->left = pRect->right - m_rcWindow.Width();
  } else {
    pRect->right = pRect->left + m_rcWindow.Width();
  }
  const bool bottom = nSide == WMSZ_BOTTOM || nSide == WMSZ_BOTTOMLEFT || nSide == WMSZ_BOTTOMRIGHT;
  if (bottom) {
    pRect->bottom = pRect->top + m_rcWindow.Height();
    return;
  }
  // With the bottom at 700 and the top dragged to 100, the height of 600 is cut to 500 and the top
  // set to 200; dragged to 600, the height of 100 grows to 180 and the top becomes 520.
  const int height = std::clamp(static_cast<int>(pRect->bottom - pRect->top), kMinHeight, kMaxHeight);
  pRect->top = pRect->bottom - height;
}

// ---- Alarm list ------------------------------------------------------------------------------

void CDlgPaneEvent::RefreshAlarmList() {
  // Calls in quick succession share one timer, since SetTimer with the same id restarts the
  // pending one. They cannot put the refresh off for good: once the throttle time has passed since
  // the last refresh, the next call draws at once.
  if (GetTickCount64() - m_ullLastAlarmRefresh > kAlarmRefreshThrottleMs) {
    DoRefreshAlarmList();
  } else if (GetSafeHwnd()) {
    SetTimer(TIMER_ALARM_REFRESH, kAlarmRefreshDelayMs, nullptr);
  }
}

void CDlgPaneEvent::DoRefreshAlarmList() {
  CXListCtrl& list = m_lists[LIST_ALARM];
  if (list.GetSafeHwnd()) {
    KeepListedAlarmsInPlace(list);
    // The item count was set without repainting, so the visible rows have to be asked for again
    // here.
    list.Invalidate(FALSE);
  }
  // The shift has now been applied. Left standing, it would move the selection a second time at
  // the next refresh.
  m_nRowsAboveList = 0;
  m_ullLastAlarmRefresh = GetTickCount64();
}

// The rows put in at the head since the list last took its count move every
// listed row down: the selection and its mark move with their alarms, and with
// Auto scroll off so does the top row, so the alarm under the pointer or under
// an open menu stays the one the operator chose.
void CDlgPaneEvent::KeepListedAlarmsInPlace(CXListCtrl& list) {
  const int shift = m_nRowsAboveList;
  const int count = GetAlarmCount();
  // Selection, focus, mark and top row are all read before the count changes and the states are
  // cleared. With three new rows at the head, a selected row 2 is noted as 5.
  std::vector<int> selected;
  for (int item = list.GetNextItem(-1, LVNI_SELECTED); item >= 0; item = list.GetNextItem(item, LVNI_SELECTED)) {
    selected.push_back(item + shift);
  }
  const int focused = list.GetNextItem(-1, LVNI_FOCUSED);
  const int mark = list.GetSelectionMark();
  const int top = list.GetTopIndex();
  // The flags keep the control from repainting and from scrolling by itself; both are done on
  // purpose afterwards.
  list.SetItemCountEx(count, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  const bool anyChosen = !selected.empty() || focused >= 0 || mark >= 0;
  if (shift > 0 && anyChosen) {
    // Index -1 addresses all items, so the old places are cleared before the shifted ones are set.
    list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    for (const int item : selected) {
      // An alarm pushed beyond the end of the list has no row any more and drops out of the
      // selection.
      if (item < count) list.SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
    }
    if (focused >= 0 && focused + shift < count) list.SetItemState(focused + shift, LVIS_FOCUSED, LVIS_FOCUSED);
    // The mark is the anchor for a range chosen with Shift. If its row is gone, -1 removes it, so
    // the next range does not start from another alarm.
    list.SetSelectionMark(mark >= 0 && mark + shift < count ? mark + shift : -1);
  }
  if (IsDlgButtonChecked(IDC_CHECK_AUTO_SCROLL) == BST_CHECKED) {
    // New alarms come in at row 0, so following them means keeping the head in view.
    list.EnsureVisible(0, FALSE);
  } else if (shift > 0) {
    ScrollListTo(list, top + shift);
  }
}

// From the last row up to `top`: the list then shows `top` as its first row
// (or its last page, when that starts above).
void CDlgPaneEvent::ScrollListTo(CXListCtrl& list, int top) {
  const int count = list.GetItemCount();
  if (count == 0) return;
  // EnsureVisible scrolls no further than needed, so coming from below it stops with the wanted
  // row at the top. With 100 rows and 10 to a page, the first call shows 90 to 99 and a top of 20
  // then becomes the first row. A top of 95 is already visible, and the last page stays.
  list.EnsureVisible(count - 1, FALSE);
  list.EnsureVisible(std::min(top, count - 1), FALSE);
}

// A handled alarm's row keeps its colour of a confirmed warning.
const CString* CDlgPaneEvent::AlarmStatusKey(const xVirtualAlarmData& row) {
  // Static, because the caller gets a pointer. The other result points into the row itself and is
  // good only as long as the row is.
  static const CString kConfirmedWarning(L"ConfirmedWarning");
  const bool warning = row.strStatusKey == L"Warning";
  return warning && row.Alarm.ucHandleFlags != 0 ? &kConfirmedWarning : &row.strStatusKey;
}

void CDlgPaneEvent::OnAlarmDispInfo(NMLVDISPINFOW* info) {
  LVITEMW& item = info->item;
  if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) return;
  xVirtualAlarmData* row = ListedAlarmRow(item.iItem);
  if (row == nullptr) return;
  // The texts are built when a row is first needed for drawing, so this has to come before the
  // strings below are read.
  row->BuildTexts();
  const CString* text = nullptr;
  // Declared outside the switch because text may point to it until the copy at the end.
  CString position;
  switch (item.iSubItem) {
    case 0: text = &row->strVehicle; break;
    case 1: text = &row->strTime; break;
    case 2: text = &row->strAlarm; break;
    case 3:
      // Until an address has arrived the cell shows the position instead.
      if (row->strAddress.IsEmpty() && row->bTextsBuilt != 0) position = row->PositionText();
      text = row->strAddress.IsEmpty() ? &position : &row->strAddress;
      break;
    case 4: text = &row->strDesc; break;
    case 5: text = &row->strVehicleStatus; break;
    case 7: text = AlarmStatusKey(*row); break;
    default: break;
  }
  item.pszText[0] = L'\0';
  // wcsncpy writes no terminator when the text fills the space, so one place is held back and the
  // last character set by hand: a buffer of 260 takes 259 characters.
  if (text != nullptr) wcsncpy(item.pszText, text->GetString(), static_cast<size_t>(item.cchTextMax) - 1);
  item.pszText[item.cchTextMax - 1] = L'\0';
}

// The visible rows get their vehicle status and, where none came yet, an
// address asked for in the background; a row whose address was asked for
// lately waits, as a geocoder gives no answer for a place it cannot name.
void CDlgPaneEvent::FillVisibleAlarmTexts() {
  CXListCtrl& list = m_lists[LIST_ALARM];
  const ULONGLONG now = GetTickCount64();
  if (list.GetSafeHwnd()) {
    const int top = list.GetTopIndex();
    // One row beyond the full page is included, as the last row may be partly visible. With top 10
    // and 20 rows to a page this covers 10 to 30, cut at the last alarm; an empty list gives -1
    // and the loop does not run.
    const int last = std::min(top + list.GetCountPerPage(), GetAlarmCount() - 1);
    for (int n = std::max(top, 0); n <= last; ++n) {
      xVirtualAlarmData* row = ListedAlarmRow(n);
      if (row == nullptr) break;
      if (row->strVehicleStatus.IsEmpty()) row->UpdateVehicleStatus();
      if (row->IsAddressDue(now, kAlarmAddressRetryMs)) {
        // Noted before the answer is known, so that a place without an address also waits for the
        // retry time.
        row->ullAddressAsked = now;
        CAlarmMarkerManager::GetInstance()->RequestAddress(&row->Alarm);
      }
    }
  }
  RefreshAlarmList();
}

// ---- System events ---------------------------------------------------------------------------

void CDlgPaneEvent::AddEventRow(const _tagEventInfo& info) {
  CXListCtrl& list = m_lists[LIST_EVENT];
  if (!list.GetSafeHwnd()) return;
  // The newest event goes in at row 0, so the loop below trims the oldest ones from the end.
  list.InsertItem(0, FormatSystemTime(info.Time));
  list.SetItemText(0, kEventTypeColumn + 1, info.strText);
  if (info.nAlarm != 0) list.SetItemText(0, 3, L"Warning");
  while (list.GetItemCount() > kMaxRows) list.DeleteItem(list.GetItemCount() - 1);
  // The colour is reset first and set again only for a warning that arrives while another tab is
  // in front, so the tab follows the newest event.
  ResetTabColor(LIST_EVENT);
  if (info.nAlarm != 0 && m_pTabCtrl && m_pTabCtrl->GetCurSel() != m_nTabPos[LIST_EVENT]) {
    SetTabColor(LIST_EVENT, kAttentionColor);
  }
}

// ---- Timers ----------------------------------------------------------------------------------

void CDlgPaneEvent::CheckGpsSubscribe() {
  const int count = CVMgrVehicle::GetInstance()->GetCount();
  // The vehicle list counts as loaded when two checks in a row find the same number above zero.
  // Counts of 0, 40, 75 and 75 pass at the fourth check; a list that stays empty keeps waiting.
  if (count > 0 && count == m_nGpsCheckCount) {
    CLogWriter::GetInstance()->Log(2, L"%s", L"IsInitGpsSubscribe OK.");
    return;
  }
  m_nGpsCheckCount = count;
  CLogWriter::GetInstance()->Log(2, L"%s", L"IsInitGpsSubscribe is not ready.");
  SetTimer(TIMER_GPS_CHECK, 1000, nullptr);
}
