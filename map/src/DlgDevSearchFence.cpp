/*
 * Searches the tracks of the checked vehicles for visits to one map area within a period and lists
 * when and where a vehicle entered and left. OnSearch works as a switch that starts a search or
 * stops the running one. CDevTrackInFenceSearch gets this window's handle and reports back by
 * messages, one kind for progress and one that carries a record for the list. Clicking a row
 * passes its vehicle on to the event and status panes.
 */
#include "DlgDevSearchFence.h"

#include <afxcmn.h>

#include <cstring>

#include "AreaPointsText.h"
#include "AlarmInfoCache.h"
#include "CodeText.h"
#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DevTrackInFenceSearch.h"
#include "DlgDevStatus.h"
#include "DlgDevTree.h"
#include "DlgPaneEvent.h"
#include "DlgWaiting.h"
#include "FenceTrackText.h"
#include "Language.h"
#include "MsgTip.h"
#include "UIManager.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "VehicleDrivers.h"
#include "xDateTime.h"

namespace {

constexpr DWORD kWaitingTimeoutMs = 100000;
constexpr int kTreeGapBelowBox = 3;
constexpr int kTreeGapAboveOk = 13;
// Progress codes of the search.
constexpr int kSearchFailed = 1;
constexpr int kSearchFinished = 3;

CString Texts(int first, int second) { return LangText(first) + LangText(second); }

CDateTimeCtrl* Picker(CWnd* dialog, int id) {
  return CWnd::FromHandleAs<CDateTimeCtrl>(::GetDlgItem(dialog->GetSafeHwnd(), id));
}

SYSTEMTIME PickerTime(CWnd* dialog, int id) {
  SYSTEMTIME time{};
  if (CDateTimeCtrl* picker = Picker(dialog, id)) picker->GetTime(&time);
  return time;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDevSearchFence, CDlgPopupBase)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_MESSAGE(WM_SEARCH_FENCE_AREA, OnAreaChanged)
ON_MESSAGE(WM_TRACK_FENCE_MSG, OnSearchMsg)
ON_MESSAGE(WM_TRACK_FENCE_DATA, OnSearchData)
ON_NOTIFY(NM_CLICK, IDC_RESULT_LIST, OnListClick)
ON_NOTIFY(NM_DBLCLK, IDC_RESULT_LIST, OnListClick)
END_MESSAGE_MAP()

CDlgDevSearchFence::CDlgDevSearchFence(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

CDlgDevSearchFence::~CDlgDevSearchFence() = default;

void CDlgDevSearchFence::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_RESULT_LIST, m_lstResult);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDC_TREE_BOX, m_grpTree);
}

int CDlgDevSearchFence::OnCreatePopup(LPCREATESTRUCT) {
  m_pDevTree = CDlgDevTree::CreateChecked(this);
  return 0;
}

BOOL CDlgDevSearchFence::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SYSTEMTIME today;
  GetLocalTime(&today);
  SYSTEMTIME startTime = today;
  startTime.wHour = startTime.wMinute = startTime.wSecond = 0;
  SYSTEMTIME endTime = today;
  endTime.wHour = 23;
  endTime.wMinute = endTime.wSecond = 59;
  Picker(this, IDC_START_DATE)->SetTime(&today);
  Picker(this, IDC_END_DATE)->SetTime(&today);
  Picker(this, IDC_START_TIME)->SetTime(&startTime);
  Picker(this, IDC_END_TIME)->SetTime(&endTime);
  for (int id : {IDC_START_TIME, IDC_END_TIME}) Picker(this, id)->SetFormat(L"HH':'mm':'ss");
  InitCaptions();
  InitResultList();
  m_btnOK.SetImages();
  CRect client;
  GetClientRect(&client);
  // Lays out explicitly at opening: the tree is aligned to the group box and the OK button, which
  // DoDataExchange has bound by now.
  OnSizeClient(SIZE_RESTORED, client.Width(), client.Height());
  return TRUE;
}

void CDlgDevSearchFence::InitCaptions() {
  SetWindowText(LangText(69112));
  m_btnOK.SetWindowText(LangText(27009));
  SetDlgItemText(1134, LangText(27031));
  m_grpTree.SetCaption(LangText(27030));
  // The caption in the head-control colours, so that it reads on the body.
  m_grpTree.SetBackgroundColor(CUIManager::Instance().GetColor(L"m_dwRGBHeadCtrlBKColor", RGB(0, 0, 0)));
  m_grpTree.SetCaptionColor(CUIManager::Instance().GetColor(L"m_dwRGBHeadCtrlTextColor", RGB(255, 255, 255)));
  SetDlgItemText(1328, LangText(35025));
  SetDlgItemText(1323, LangText(35005));
  SetDlgItemText(1329, LangText(35026));
  SetDlgItemText(1070, LangText(35006));
}

// The column order has to match the order in which OnSearchData writes its cells.
void CDlgDevSearchFence::InitResultList() {
  m_lstResult.SetExtendedStyle(m_lstResult.GetExtendedStyle() | LVS_EX_ONECLICKACTIVATE | LVS_EX_FULLROWSELECT |
                               LVS_EX_SUBITEMIMAGES | LVS_EX_GRIDLINES);
  int column = 0;
  m_lstResult.InsertColumn(column++, LangText(39649), LVCFMT_LEFT, 50);
  m_lstResult.InsertColumn(column++, LangText(39907), LVCFMT_LEFT, 80);
  // The setting is read once and kept, so rows filled later agree with the headings even if it
  // changes while the dialog is open.
  m_bDriverColumns = CConfigSelvoINI::GetInstance()->IsShowSearchDriverInfo() != 0;
  if (m_bDriverColumns) {
    m_lstResult.InsertColumn(column++, LangText(27020), LVCFMT_LEFT, 160);
    m_lstResult.InsertColumn(column++, LangText(84209), LVCFMT_LEFT, 115);
    m_lstResult.InsertColumn(column++, LangText(39791), LVCFMT_LEFT, 115);
    m_lstResult.InsertColumn(column++, LangText(33114), LVCFMT_LEFT, 115);
  }
  m_lstResult.InsertColumn(column++, Texts(69113, 20001), LVCFMT_LEFT, 115);
  m_lstResult.InsertColumn(column++, Texts(69113, 27020), LVCFMT_LEFT, 125);
  m_lstResult.InsertColumn(column++, Texts(69114, 20001), LVCFMT_LEFT, 115);
  m_lstResult.InsertColumn(column++, Texts(69114, 27020), LVCFMT_LEFT, 125);
  // Two hidden columns for the row's key and status. They land at 6 and 7 without the driver
  // columns and at 10 and 11 with them.
  m_lstResult.InsertColumn(column++, L"", LVCFMT_LEFT, 0);
  m_lstResult.InsertColumn(column, L"", LVCFMT_LEFT, 0);
  m_lstResult.SetKeyStatusColumns(column - 1, column);
}

// The tree runs from the group box's left edge, just below the box, to its
// right edge and ends a little above the OK button.
void CDlgDevSearchFence::PlaceDevTree() {
  if (m_pDevTree != nullptr) m_pDevTree->PlaceInColumn(m_grpTree, kTreeGapBelowBox, m_btnOK, kTreeGapAboveOk);
}

void CDlgDevSearchFence::OnSizeClient(UINT, int, int) { PlaceDevTree(); }

BOOL CDlgDevSearchFence::IsSearching() const { return m_pSearch != nullptr && m_pSearch->IsSearching(); }

// Keeps a copy for the next search and leaves the list alone; clearing the rows found for the
// former area is the job of OnAreaChanged.
void CDlgDevSearchFence::SetArea(const _tagMyMapInfo& area) { m_Area = area; }

LRESULT CDlgDevSearchFence::OnAreaChanged(WPARAM, LPARAM) {
  m_lstResult.DeleteAllItems();
  return 0;
}

// The search object is created on first use, when the window handle it reports to exists, and is
// kept for later searches until OnDestroy.
void CDlgDevSearchFence::OnSearch() {
  if (m_pSearch == nullptr) m_pSearch = std::make_unique<CDevTrackInFenceSearch>(GetSafeHwnd());
  if (m_pSearch->IsSearching()) {
    EndSearch();
  } else {
    BeginSearch();
  }
}

// Joins dates and times into one continuous span, not a daily window: 3 May to 5 May with 08:00:00
// and 18:00:00 runs from 08:00 on the 3rd to 18:00 on the 5th. The literal zeros are the day of
// the week and the milliseconds. Returns false unless begin lies before end, so an empty span is
// refused too.
bool CDlgDevSearchFence::ReadPeriod(SYSTEMTIME& begin, SYSTEMTIME& end) {
  const SYSTEMTIME startDate = PickerTime(this, IDC_START_DATE);
  const SYSTEMTIME endDate = PickerTime(this, IDC_END_DATE);
  const SYSTEMTIME startTime = PickerTime(this, IDC_START_TIME);
  const SYSTEMTIME endTime = PickerTime(this, IDC_END_TIME);
  begin = SYSTEMTIME{startDate.wYear, startDate.wMonth, 0, startDate.wDay,
                     startTime.wHour, startTime.wMinute, startTime.wSecond, 0};
  end = SYSTEMTIME{endDate.wYear, endDate.wMonth, 0, endDate.wDay, endTime.wHour, endTime.wMinute, endTime.wSecond, 0};
  return CompareSystemTime(begin, end) < 0;
}

// Expects m_pSearch to exist, which OnSearch sees to. Vehicles and period are checked before the
// waiting window opens, so the early returns have nothing to undo. The old rows are gone by then,
// even when a check fails.
void CDlgDevSearchFence::BeginSearch() {
  UpdateData(TRUE);
  m_lstResult.DeleteAllItems();
  std::list<int> vehicles;
  if (m_pDevTree != nullptr) m_pDevTree->GetCheckedVehicles(m_pDevTree->GetTree().GetRootItem(), &vehicles);
  if (vehicles.empty()) {
    ShowMsgTip(LangText(60020), L"", 0);
    return;
  }
  SYSTEMTIME begin;
  SYSTEMTIME end;
  if (!ReadPeriod(begin, end)) {
    ShowMsgTip(LangText(27029), L"", 0);
    if (CWnd* endTime = GetDlgItem(IDC_END_TIME)) endTime->SetFocus();
    return;
  }
  CDlgWaiting::GetInstance()->ShowWaitingWindow(kWaitingTimeoutMs, TRUE);
  // The button carries another caption during the search, because the next OnSearch stops it;
  // EndSearch puts the first one back.
  m_btnOK.SetWindowText(LangText(27026));
  CStringA longitudes;
  CStringA latitudes;
  AreaPointsToText(m_Area, longitudes, latitudes);
  const int coordType = m_Area.Info.wCoordType;
  if (!m_pSearch->StartSearch(vehicles, &begin, &end, coordType, m_Area.Info.nType, longitudes.GetString(),
                              latitudes.GetString(), 0)) {
    HideWaiting();
  }
}

// Shared by the user's stop, the closing of the dialog and both final progress codes; it brings
// the button and the waiting window back to idle.
void CDlgDevSearchFence::EndSearch() {
  if (m_pSearch != nullptr) m_pSearch->StopSearch();
  m_btnOK.SetWindowText(LangText(27009));
  HideWaiting();
}

void CDlgDevSearchFence::HideWaiting() { CDlgWaiting::GetInstance()->Show(FALSE); }

LRESULT CDlgDevSearchFence::OnSearchMsg(WPARAM wParam, LPARAM lParam) {
  switch (static_cast<int>(wParam)) {
    case kSearchFailed:
      // Ends the search before the tip, so the waiting window is already hidden when the message
      // shows.
      EndSearch();
      ShowMsgTip(LangText(27033) + GetErrorCodeText(static_cast<int>(lParam)), L"", 0);
      break;
    case kSearchFinished:
      EndSearch();
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CDlgDevSearchFence::OnSearchData(WPARAM wParam, LPARAM) {
  // The message carries ownership of a heap record. Taking it into the unique_ptr first frees it
  // on the early returns as well.
  std::unique_ptr<FenceTrackRecord> record(reinterpret_cast<FenceTrackRecord*>(wParam));
  if (record == nullptr) return 0;
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(record->nDevId);
  // A record of an unknown vehicle is dropped before a row is added, so numbering from the row
  // count leaves no gaps.
  if (vehicle == nullptr) return 0;
  const int row = m_lstResult.GetItemCount();
  CString number;
  number.Format(L"%d", row + 1);
  m_lstResult.InsertItem(row, number);
  CDevBase* device = vehicle->GetMainDevice();
  const CString idno(device != nullptr ? device->GetIdno() : "");
  CString name;
  name.Format(L"%s(%s)", vehicle->GetName().GetString(), idno.GetString());
  // Counts on from the name, so the enter time lands in column 2 without the driver columns and in
  // column 6 with them.
  int column = 1;
  m_lstResult.SetItemText(row, column++, name);
  if (m_bDriverColumns) {
    std::wstring driver;
    std::wstring telephone;
    CVehicleDrivers::GetInstance()->Find(idno.GetString(), &driver, &telephone);
    CString alarm;
    CAlarmInfoCache::GetInstance()->GetText(alarm, idno, CAlarmInfoCache::KIND_39);
    m_lstResult.SetItemText(row, column++, vehicle->GetPositionText());
    m_lstResult.SetItemText(row, column++, driver.c_str());
    m_lstResult.SetItemText(row, column++, telephone.c_str());
    m_lstResult.SetItemText(row, column++, alarm);
  }
  m_lstResult.SetItemText(row, column++, FenceTimeText(record->uEnterTime));
  m_lstResult.SetItemText(row, column++, FencePositionText(record->nEnterLng, record->nEnterLat));
  // A vehicle that is still inside has no exit, so its last two visible cells stay empty.
  if (FenceHasLeft(record->uExitTime)) {
    m_lstResult.SetItemText(row, column++, FenceTimeText(record->uExitTime));
    m_lstResult.SetItemText(row, column, FencePositionText(record->nExitLng, record->nExitLat));
  }
  // The key is the vehicle's address, which OnListClick casts back; the row does not own the
  // vehicle.
  m_lstResult.SetItemKey(row, reinterpret_cast<intptr_t>(vehicle));
  return 0;
}

void CDlgDevSearchFence::OnListClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // Serves single and double clicks; a click that leaves no row selected ends with row -1.
  POSITION position = m_lstResult.GetFirstSelectedItemPosition();
  const int row = position != nullptr ? m_lstResult.GetNextSelectedItem(position) : -1;
  if (row < 0) return;
  auto* vehicle = reinterpret_cast<CVehicleBase*>(m_lstResult.GetItemKey(row));
  if (vehicle == nullptr) return;
  if (CDlgPaneEvent* events = CDlgPaneEvent::GetInstance()) events->SelectVehicle(vehicle->GetId());
  if (CDlgDevStatus* status = CDlgDevStatus::GetInstance()) status->SetVehicle(vehicle->GetId());
}

void CDlgDevSearchFence::OnClose() {
  // A running search is stopped first so that the waiting window does not remain after the dialog
  // closes.
  if (IsSearching()) EndSearch();
  CDlgPopupBase::OnClose();
}

void CDlgDevSearchFence::OnDestroy() {
  if (m_pDevTree != nullptr && m_pDevTree->GetSafeHwnd()) m_pDevTree->DestroyWindow();
  // The search was given this window's handle, so it is destroyed here and not left to the dialog
  // object, which can outlive its window.
  m_pSearch.reset();
  CDlgPopupBase::OnDestroy();
}
