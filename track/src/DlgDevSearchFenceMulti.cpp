/*
 * Finds vehicles that passed through map areas within given time ranges. A row of the area list
 * owns its _tagSearchArea through the item key, from AddArea until DeleteArea or ClearAreas.
 * StartSearch notes the checked rows, and QueryArea runs one query at a time for the row at
 * m_nAreaIndex. The query reports back through window messages: OnTrackFenceData adds result rows
 * and OnTrackFenceMsg moves on to the next area. A later area is asked only about the vehicles the
 * area before it reported, which m_lstFound carries across.
 */
#include "DlgDevSearchFenceMulti.h"

#include <afxcmn.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "AreaPointsText.h"
#include "CodeText.h"
#include "ConfigSelvoINI.h"
#include "DevTrackInFenceSearch.h"
#include "DlgDevTree.h"
#include "DlgFenceTime.h"
#include "DlgPaneMap.h"
#include "DlgPaneMapManager.h"
#include "FenceTrackText.h"
#include "Language.h"
#include "MsgTip.h"
#include "SearchArea.h"
#include "TimeHelpers.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"

namespace {

constexpr int kTreeGapAboveSearch = 10;
constexpr int kQueryFailed = 1;
constexpr int kQueryEnded = 3;
constexpr char kAreaColour[] = "FF0000";

// Area list columns.
enum { AREA_NAME, AREA_LONGITUDES, AREA_LATITUDES, AREA_START, AREA_END, AREA_DESC, AREA_KEY, AREA_STATUS };
// Result list columns.
enum { RESULT_NUMBER, RESULT_AREA, RESULT_VEHICLE, RESULT_ENTRY_TIME, RESULT_ENTRY_POS, RESULT_EXIT_TIME,
       // ReplayTrack reads the vehicle and the two times by its own column numbers 2, 3 and 5, so
       // moving an entry here means changing those as well.
       RESULT_EXIT_POS, RESULT_KEY, RESULT_STATUS };

CString TwoTexts(int first, int second) { return LangText(first) + LangText(second); }

// The result goes into nParam beside the raw map type: type 3 gives 2, type 1 gives 3, and other
// types give 1.
int CoordKindOfMapType(int mapType) {
  if (mapType == 3) return 2;
  if (mapType == 1) return 3;
  return 1;
}

// A result row's key is the vehicle's pointer, set in OnTrackFenceData. A row without one counts
// as id 0.
int VehicleIdOfRow(const CXListCtrl& list, int row) {
  auto* vehicle = reinterpret_cast<CVehicleBase*>(list.GetItemKey(row));
  return vehicle != nullptr ? vehicle->GetId() : 0;
}

bool ContainsId(const std::list<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDevSearchFenceMulti, CDlgPopupBase)
ON_WM_DESTROY()
ON_MESSAGE(WM_TRACK_FENCE_MSG, OnTrackFenceMsg)
ON_MESSAGE(WM_TRACK_FENCE_DATA, OnTrackFenceData)
ON_NOTIFY(NM_CLICK, IDC_AREA_LIST, OnAreaClick)
ON_NOTIFY(NM_DBLCLK, IDC_AREA_LIST, OnAreaDblClick)
ON_NOTIFY(NM_RCLICK, IDC_AREA_LIST, OnAreaRClick)
ON_NOTIFY(NM_RCLICK, IDC_RESULT_LIST, OnResultRClick)
ON_COMMAND(ID_EDIT_AREA, OnEditArea)
ON_COMMAND(ID_DELETE_AREA, OnDeleteArea)
ON_COMMAND(ID_CLEAR_AREAS, OnClearAreas)
ON_COMMAND(ID_REPLAY_TRACK, OnReplayTrack)
END_MESSAGE_MAP()

CDlgDevSearchFenceMulti::CDlgDevSearchFenceMulti(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

CDlgDevSearchFenceMulti::~CDlgDevSearchFenceMulti() = default;

void CDlgDevSearchFenceMulti::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_AREA_LIST, m_lstArea);
  DDX_Control(pDX, IDC_RESULT_LIST, m_lstResult);
  DDX_Control(pDX, IDOK, m_btnSearch);
  DDX_Control(pDX, IDC_TREE_BOX, m_grpTree);
}

int CDlgDevSearchFenceMulti::OnCreatePopup(LPCREATESTRUCT) {
  // Made while the window is being created, so that OnInitDialog can already place it. The tree
  // may be null; its users here test for that.
  m_pDevTree = CDlgDevTree::CreateChecked(this);
  return 0;
}

BOOL CDlgDevSearchFenceMulti::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(LangText(69112));
  m_btnSearch.SetWindowText(LangText(27009));
  m_btnSearch.SetImages();
  m_grpTree.ShowWindow(SW_HIDE);
  InitLists();
  PlaceDevTree();
  return TRUE;
}

void CDlgDevSearchFenceMulti::InitLists() {
  m_lstArea.SetExtendedStyle(m_lstArea.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT |
                             LVS_EX_GRIDLINES);
  // The entries follow the enum's order because the column index counts up from 0: six visible
  // columns take 0 to 5, which leaves 6 for AREA_KEY and 7 for AREA_STATUS. A new column needs its
  // enum entry in the same place.
  const struct {
    int text;
    int width;
  } areaColumns[] = {{40210, 100}, {69403, 125}, {69404, 125}, {84000, 120}, {84001, 120}, {82503, 120}};
  int column = 0;
  for (const auto& c : areaColumns) m_lstArea.InsertColumn(column++, LangText(c.text), LVCFMT_LEFT, c.width);
  m_lstArea.InsertColumn(AREA_KEY, L"", LVCFMT_LEFT, 0);
  m_lstArea.InsertColumn(AREA_STATUS, L"", LVCFMT_LEFT, 0);
  m_lstArea.SetKeyStatusColumns(AREA_KEY, AREA_STATUS);

  m_lstResult.SetExtendedStyle(m_lstResult.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const struct {
    CString text;
    int width;
  } resultColumns[] = {{LangText(39649), 30},         {LangText(40210), 70},         {LangText(39907), 70},
                       {TwoTexts(69113, 20001), 110}, {TwoTexts(69113, 27020), 121}, {TwoTexts(69114, 20001), 110},
                       {TwoTexts(69114, 27020), 121}};
  column = 0;
  for (const auto& c : resultColumns) m_lstResult.InsertColumn(column++, c.text, LVCFMT_LEFT, c.width);
  m_lstResult.InsertColumn(RESULT_KEY, L"", LVCFMT_LEFT, 0);
  m_lstResult.InsertColumn(RESULT_STATUS, L"", LVCFMT_LEFT, 0);
  m_lstResult.SetKeyStatusColumns(RESULT_KEY, RESULT_STATUS);
}

// The tree takes the hidden group box's left, top and width and ends a
// little above the search button.
void CDlgDevSearchFenceMulti::PlaceDevTree() {
  if (m_pDevTree != nullptr) m_pDevTree->PlaceInColumn(m_grpTree, std::nullopt, m_btnSearch, kTreeGapAboveSearch);
}

void CDlgDevSearchFenceMulti::OnSizeClient(UINT, int, int) { PlaceDevTree(); }

INT_PTR CDlgDevSearchFenceMulti::RunFenceTime(_tagSearchArea& area) {
  CDlgFenceTime dialog(&area, &m_lstArea, this);
  return dialog.DoModal();
}

CDlgPaneMap* CDlgDevSearchFenceMulti::GetAreaMap() const {
  CDlgPaneMapManager* manager = CDlgPaneMapManager::GetInstance();
  CDlgPaneMap* map = manager != nullptr ? manager->GetPaneMap() : nullptr;
  // At shutdown the main map may already be gone, and its markers with it.
  return map != nullptr && map->GetSafeHwnd() ? map : nullptr;
}

CDevTrackInFenceSearch* CDlgDevSearchFenceMulti::MakeQuery() { return new CDevTrackInFenceSearch(GetSafeHwnd()); }

// Gives null for a row outside the list, so a remembered row of -1 is harmless to pass in. The row
// keeps ownership of the area.
_tagSearchArea* CDlgDevSearchFenceMulti::AreaOfRow(int row) const {
  if (row < 0 || row >= m_lstArea.GetItemCount()) return nullptr;
  return reinterpret_cast<_tagSearchArea*>(m_lstArea.GetItemKey(row));
}

// Writes only the cells the time dialog can change. The coordinates are fixed once drawn, so
// AddArea fills those cells itself.
void CDlgDevSearchFenceMulti::WriteAreaRow(int row, const _tagSearchArea& area) {
  m_lstArea.SetItemText(row, AREA_NAME, area.Map.GetName());
  m_lstArea.SetItemText(row, AREA_START, CString(SystemTimeToText(area.Start).GetString()));
  m_lstArea.SetItemText(row, AREA_END, CString(SystemTimeToText(area.End).GetString()));
  m_lstArea.SetItemText(row, AREA_DESC, area.Map.GetDesc());
}

// The unique_ptr holds the area until its row takes over, so cancelling the dialog frees it and
// leaves no marker, no row and no used-up id.
void CDlgDevSearchFenceMulti::AddArea(const _tagMyMapInfo& drawn) {
  auto area = std::make_unique<_tagSearchArea>();
  area->Map = drawn;
  std::snprintf(area->Map.Info.szColor, sizeof(area->Map.Info.szColor), "%s", kAreaColour);
  GetLocalTime(&area->End);
  // The suggested range runs from today's midnight to now: opened at 14:20:05, the dialog offers
  // 00:00:00 to 14:20:05.
  area->Start = area->End;
  area->Start.wHour = area->Start.wMinute = area->Start.wSecond = area->Start.wMilliseconds = 0;
  if (RunFenceTime(*area) != IDOK) return;

  tagMyMapRecord& info = area->Map.Info;
  // Set before InsertMarker, because DeleteMarker is later given this id to remove the same
  // marker.
  info.nId = m_nNextAreaId++;
  const int mapType = CConfigSelvoINI::GetInstance()->GetMapType();
  info.wCoordType = static_cast<uint16_t>(mapType);
  info.nParam = CoordKindOfMapType(mapType);
  info.bShare = -1;
  info.byModify = 0;
  // The map pane draws an object by this kind; the drawn record carries it as its area type.
  info.nType = info.nAreaType;
  CStringA longitudes;
  CStringA latitudes;
  AreaPointsToText(area->Map, longitudes, latitudes);
  if (CDlgPaneMap* map = GetAreaMap()) map->InsertMarker(&area->Map, 0, 0);

  const int row = m_lstArea.InsertItem(m_lstArea.GetItemCount(), L"");
  m_lstArea.SetItemText(row, AREA_LONGITUDES, CString(longitudes));
  m_lstArea.SetItemText(row, AREA_LATITUDES, CString(latitudes));
  WriteAreaRow(row, *area);
  // From here on the row owns the area. This comes last because `area` is empty after the release.
  m_lstArea.SetItemKey(row, reinterpret_cast<intptr_t>(area.release()));
}

BOOL CDlgDevSearchFenceMulti::IsSearching() const { return m_pQuery != nullptr && m_pQuery->IsSearching(); }

// The same button starts and stops. A stopped search keeps and numbers the rows found so far,
// without the removal of vehicles that FinishSearch does.
void CDlgDevSearchFenceMulti::OnSearchButton() {
  if (IsSearching()) {
    StopSearch();
    NumberResults();
  } else {
    StartSearch();
  }
}

void CDlgDevSearchFenceMulti::StartSearch() {
  m_lstResult.DeleteAllItems();
  m_vecSearchAreas.clear();
  m_lstFound.clear();
  m_nAreaIndex = 0;
  std::list<int> vehicles;
  if (m_pDevTree != nullptr) m_pDevTree->GetCheckedVehicles(m_pDevTree->GetTree().GetRootItem(), &vehicles);
  if (vehicles.empty()) {
    ShowMsgTip(LangText(60020), L"", 0);
    return;
  }
  for (int row = 0; row < m_lstArea.GetItemCount(); ++row) {
    // Row numbers are stored, not pointers. SetSearching disables the area list while a query
    // runs, which keeps mouse work on the list from shifting them.
    if (m_lstArea.GetCheck(row)) m_vecSearchAreas.push_back(row);
  }
  if (m_vecSearchAreas.empty()) {
    ShowMsgTip(LangText(40410), L"", 0);
    return;
  }
  QueryArea(std::move(vehicles));
}

// Starts the query of the current area; an area without a time range ends
// the search instead.
bool CDlgDevSearchFenceMulti::QueryArea(std::list<int> vehicles) {
  // Needs m_nAreaIndex below the vector's size: StartSearch begins at 0 with a vector that is not
  // empty, and SearchNextArea checks before calling.
  const _tagSearchArea* area = AreaOfRow(m_vecSearchAreas[m_nAreaIndex]);
  if (area == nullptr || area->Start.wYear == 0) {
    StopSearch();
    return false;
  }
  SetSearching(true);
  CStringA longitudes;
  CStringA latitudes;
  AreaPointsToText(area->Map, longitudes, latitudes);
  if (m_pQuery == nullptr) m_pQuery.reset(MakeQuery());
  if (!m_pQuery->StartSearch(vehicles, &area->Start, &area->End, area->Map.Info.wCoordType, 0,
                             longitudes.GetString(), latitudes.GetString(), 0)) {
    // No report will end a query that never ran.
    StopSearch();
    ShowMsgTip(LangText(27033), L"", 0);
    return false;
  }
  return true;
}

void CDlgDevSearchFenceMulti::SearchNextArea() {
  if (m_lstFound.empty() || m_nAreaIndex >= m_vecSearchAreas.size()) return;
  // QueryArea takes its list by value, so the found list can be emptied for the new area once the
  // query has started.
  if (QueryArea(m_lstFound)) m_lstFound.clear();
}

void CDlgDevSearchFenceMulti::StopSearch() {
  if (m_pQuery != nullptr) m_pQuery->StopSearch();
  SetSearching(false);
}

void CDlgDevSearchFenceMulti::SetSearching(bool searching) {
  m_btnSearch.SetWindowText(LangText(searching ? 27026 : 27009));
  m_lstArea.EnableWindow(!searching);
  m_lstResult.EnableWindow(!searching);
}

void CDlgDevSearchFenceMulti::NumberResults() {
  for (int row = 0; row < m_lstResult.GetItemCount(); ++row) {
    CString number;
    number.Format(L"%d", row + 1);
    m_lstResult.SetItemText(row, RESULT_NUMBER, number);
  }
}

// Keeps the rows of vehicles in m_lstFound and drops the others, one vehicle's block at a time.
// This relies on a vehicle's rows being adjacent, which OnTrackFenceData sees to. With rows for
// vehicles 7, 7, 9 and only 9 found, rows 1 and 0 are deleted and 9 moves up to row 0, so `row`
// must stay put after a deletion.
void CDlgDevSearchFenceMulti::FinishSearch() {
  int row = 0;
  while (row < m_lstResult.GetItemCount()) {
    const int id = VehicleIdOfRow(m_lstResult, row);
    int end = row + 1;
    while (end < m_lstResult.GetItemCount() && VehicleIdOfRow(m_lstResult, end) == id) ++end;
    if (ContainsId(m_lstFound, id)) {
      row = end;
      continue;
    }
    for (int i = end - 1; i >= row; --i) m_lstResult.DeleteItem(i);
  }
  NumberResults();
}

LRESULT CDlgDevSearchFenceMulti::OnTrackFenceMsg(WPARAM wParam, LPARAM lParam) {
  switch (static_cast<int>(wParam)) {
    case kQueryFailed:
      // A failure ends the whole search: the remaining areas are not queried, and rows already
      // listed stay.
      StopSearch();
      ShowMsgTip(LangText(27033) + GetErrorCodeText(static_cast<int>(lParam)), L"", 0);
      break;
    case kQueryEnded:
      StopSearch();
      // Advanced before the comparison. With two areas, the first end report gives index 1 and
      // goes on to SearchNextArea; the second gives 2 and goes to FinishSearch.
      ++m_nAreaIndex;
      if (m_nAreaIndex < m_vecSearchAreas.size()) {
        SearchNextArea();
      } else {
        FinishSearch();
      }
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CDlgDevSearchFenceMulti::OnTrackFenceData(WPARAM wParam, LPARAM) {
  // The message hands over ownership of the record. The unique_ptr frees it on each return, also
  // when no vehicle has this device.
  std::unique_ptr<FenceTrackRecord> record(reinterpret_cast<FenceTrackRecord*>(wParam));
  if (record == nullptr) return 0;
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(record->nDevId);
  if (vehicle == nullptr) return 0;
  const int id = vehicle->GetId();
  if (!ContainsId(m_lstFound, id)) m_lstFound.push_back(id);
  int row = m_lstResult.GetItemCount();
  // Looks from the bottom for the vehicle's last row, so that the new row lands right behind it.
  // With rows for 7, 7, 9, another record for 7 goes in at row 2; a vehicle not yet listed goes to
  // the end.
  for (int i = m_lstResult.GetItemCount() - 1; i >= 0; --i) {
    if (VehicleIdOfRow(m_lstResult, i) == id) {
      row = i + 1;
      break;
    }
  }
  row = m_lstResult.InsertItem(row, L"");
  const _tagSearchArea* area =
      m_nAreaIndex < m_vecSearchAreas.size() ? AreaOfRow(m_vecSearchAreas[m_nAreaIndex]) : nullptr;
  if (area != nullptr) m_lstResult.SetItemText(row, RESULT_AREA, area->Map.GetName());
  CString name;
  name.Format(L"%s(%s)", vehicle->GetName().GetString(), vehicle->GetMainDevIdnoText().GetString());
  m_lstResult.SetItemText(row, RESULT_VEHICLE, name);
  m_lstResult.SetItemText(row, RESULT_ENTRY_TIME, FenceTimeText(record->uEnterTime));
  m_lstResult.SetItemText(row, RESULT_ENTRY_POS, FencePositionText(record->nEnterLng, record->nEnterLat));
  // While the vehicle is still inside, both exit cells stay empty, and ReplayTrack then picks its
  // own end time.
  if (FenceHasLeft(record->uExitTime)) {
    m_lstResult.SetItemText(row, RESULT_EXIT_TIME, FenceTimeText(record->uExitTime));
    m_lstResult.SetItemText(row, RESULT_EXIT_POS, FencePositionText(record->nExitLng, record->nExitLat));
  }
  m_lstResult.SetItemKey(row, reinterpret_cast<intptr_t>(vehicle));
  return 0;
}

void CDlgDevSearchFenceMulti::EditAreaTime() {
  _tagSearchArea* area = AreaOfRow(m_nAreaRow);
  if (area == nullptr || RunFenceTime(*area) != IDOK) return;
  if (CDlgPaneMap* map = GetAreaMap()) {
    // The marker is renewed by removing and inserting it under the same id. The list row is
    // rewritten even when there is no map.
    map->DeleteMarker(area->Map.Info.nId);
    map->InsertMarker(&area->Map, 0, 0);
  }
  WriteAreaRow(m_nAreaRow, *area);
}

void CDlgDevSearchFenceMulti::DeleteArea() {
  _tagSearchArea* area = AreaOfRow(m_nAreaRow);
  if (area == nullptr) return;
  // The marker's id is stored in the area, so this has to happen before the area is freed.
  if (CDlgPaneMap* map = GetAreaMap()) map->DeleteMarker(area->Map.Info.nId);
  delete area;
  m_lstArea.DeleteItem(m_nAreaRow);
  m_nAreaRow = -1;
}

void CDlgDevSearchFenceMulti::ClearAreas() {
  CDlgPaneMap* map = GetAreaMap();
  for (int row = 0; row < m_lstArea.GetItemCount(); ++row) {
    _tagSearchArea* area = AreaOfRow(row);
    if (area == nullptr) continue;
    if (map != nullptr) map->DeleteMarker(area->Map.Info.nId);
    delete area;
  }
  m_lstArea.DeleteAllItems();
  m_nAreaRow = -1;
}

void CDlgDevSearchFenceMulti::OnDestroy() {
  if (m_pDevTree != nullptr && m_pDevTree->GetSafeHwnd()) m_pDevTree->DestroyWindow();
  // The query was handed pointers to an area's times, so it goes before ClearAreas frees the
  // areas. The list control still exists at this point, which ClearAreas needs to reach them.
  m_pQuery.reset();
  ClearAreas();
  CDlgPopupBase::OnDestroy();
}
