/*
 * Fills three check lists, of points, lines and areas, from the object store and keeps them in
 * step with the saved check states and the markers on the main map. A row carries its object's id
 * as item data, and that id links the list, the store, the check states and the markers. A ticked
 * box raises a list notice, which OnNotify passes to OnItemCheckChanged to save the state and draw
 * or remove the marker. Saved states are applied once, after the map has loaded. A deletion is
 * asynchronous: the request goes out, the reply is posted back to the window, and the row goes
 * when the result is good.
 */
#include "DlgPaneMyMapInfo.h"

#include <cstring>
#include <vector>

#include "CodeText.h"
#include "ConfigMapMarker.h"
#include "DlgMarkerPoint.h"
#include "DlgPaneMap.h"
#include "DlgPaneMapManager.h"
#include "DlgWaiting.h"
#include "Language.h"
#include "MapObjKind.h"
#include "MsgTip.h"
#include "MyMapInfo.h"
#include "PathManager.h"
#include "SvrVersion.h"
#include "TrakonDlg.h"
#include "UIManager.h"
#include "UserPrivilegeManger.h"
#include "vuzedar.h"
#include "wirox.h"

namespace {

constexpr UINT kMapCheckMs = 1000;
// The guard timer ends a wait 60 seconds after BeginWait, so a reply that does not come cannot
// leave the lists disabled.
constexpr UINT kGuardMs = 60000;
constexpr DWORD kWaitMs = 100000;
constexpr int kContextMenu = 135;
constexpr int kContextSubMenu = 22;

// Set in OnInitDialog and cleared in OnDestroy, so GetInstance gives null before the window is set
// up and after it is gone.
CDlgPaneMyMapInfo* g_pMyMapPane = nullptr;

// A list view keeps its check box as a state image number in bits 12 to 15: 1 is an empty box, 2 a
// ticked one and 0 no box yet. For example, 0x2002, a ticked and selected row, masks to 0x2000 and
// shifts down to 2.
bool IsChecked(UINT state) { return ((state & LVIS_STATEIMAGEMASK) >> 12) == 2; }

}  // namespace

// Gives null while there is no map manager, so callers test the result before using it.
CDlgPaneMap* FindMainMapPane() {
  CDlgPaneMapManager* manager = CDlgPaneMapManager::GetInstance();
  return manager != nullptr ? manager->GetPaneMap() : nullptr;
}

BEGIN_MESSAGE_MAP(CDlgPaneMyMapInfo, CDlgSkinPane)
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_CONTEXTMENU()
ON_BN_CLICKED(IDC_TAB_POINTS, OnTabPoints)
ON_BN_CLICKED(IDC_TAB_LINES, OnTabLines)
ON_BN_CLICKED(IDC_TAB_AREAS, OnTabAreas)
ON_COMMAND(ID_DELETE, OnDeleteCommand)
ON_COMMAND(ID_MODIFY, OnModifyCommand)
ON_MESSAGE(WM_MYMAP_DELETE_REPLY, OnDeleteReply)
END_MESSAGE_MAP()

CDlgPaneMyMapInfo::CDlgPaneMyMapInfo(CWnd* pParent) : CDlgSkinPane(IDD, pParent) {}

CDlgPaneMyMapInfo::~CDlgPaneMyMapInfo() {
  // A request still open when the pane goes has its handle released here. OnDeleteReply sets the
  // member to null after its own release, so the handle is not released twice.
  if (m_hDeleteRequest != nullptr) WIROX_MCReleaseHandle(m_hDeleteRequest);
}

CDlgPaneMyMapInfo* CDlgPaneMyMapInfo::GetInstance() { return g_pMyMapPane; }

INavPane* CDlgPaneMyMapInfo::CreateInNav(CWnd* parent) {
  auto* pane = new CDlgPaneMyMapInfo(parent);
  // Create runs OnInitDialog before it returns, so the lists are set up and GetInstance knows the
  // pane by the time the caller gets it.
  pane->Create(IDD, parent);
  pane->ShowWindow(SW_HIDE);
  return pane;
}

void CDlgPaneMyMapInfo::DoDataExchange(CDataExchange* pDX) {
  CDlgSkinPane::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_POINT_LIST, m_lstPoints);
  DDX_Control(pDX, IDC_LINE_LIST, m_lstLines);
  DDX_Control(pDX, IDC_AREA_LIST, m_lstAreas);
  DDX_Control(pDX, IDC_TAB_POINTS, m_btnPoints);
  DDX_Control(pDX, IDC_TAB_LINES, m_btnLines);
  DDX_Control(pDX, IDC_TAB_AREAS, m_btnAreas);
}

BOOL CDlgPaneMyMapInfo::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the list and button members to their
  // windows; the set-up below needs them attached.
  CDlgSkinPane::OnInitDialog();
  g_pMyMapPane = this;
  for (CListCtrl* list : {&m_lstPoints, &m_lstLines, &m_lstAreas}) SetupList(*list);
  const CString theme = CPathManager::GetInstance()->GetThemeFolder();
  const std::pair<CCxButton*, int> tabs[] = {{&m_btnPoints, 69109}, {&m_btnLines, 69110}, {&m_btnAreas, 69111}};
  const CString over = theme + L"my_map_btn_over.jpg";
  for (const auto& [button, text] : tabs) {
    button->SetText(LangText(text));
    button->SetImages(theme + L"my_map_btn.jpg", over, over);
  }
  SelectTab(KIND_POINTS);
  return TRUE;
}

void CDlgPaneMyMapInfo::DrawBk(CDC* pDC) { CUIManager::Instance().DrawMainWndBk(pDC, this); }

// Column 0 holds the row number and the check box, columns 1 and 2 the texts that SetRowTexts
// writes. The check box style is what makes the list send the state image changes that OnNotify
// reads.
void CDlgPaneMyMapInfo::SetupList(CListCtrl& list) {
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
  list.InsertColumn(0, LangText(82500), LVCFMT_LEFT, 50);
  list.InsertColumn(1, LangText(69101), LVCFMT_LEFT, 80);
  list.InsertColumn(2, LangText(69102), LVCFMT_LEFT, 60);
}

// A kind that is neither lines nor points gives the area list, even the 0 that KindOfList returns
// for a foreign control, so test for 0 first.
CListCtrl& CDlgPaneMyMapInfo::GetList(int kind) {
  if (kind == KIND_LINES) return m_lstLines;
  if (kind == KIND_POINTS) return m_lstPoints;
  return m_lstAreas;
}

// Returns 0 for a control that is not one of the three lists. OnNotify relies on this, so no kind
// constant may be 0.
int CDlgPaneMyMapInfo::KindOfList(UINT_PTR id) const {
  if (id == IDC_POINT_LIST) return KIND_POINTS;
  if (id == IDC_LINE_LIST) return KIND_LINES;
  if (id == IDC_AREA_LIST) return KIND_AREAS;
  return 0;
}

void CDlgPaneMyMapInfo::SelectTab(int kind) {
  // The context menu, deletion and modification work on the list of this kind.
  m_nKind = kind;
  const std::pair<int, CCxButton*> tabs[] = {{KIND_POINTS, &m_btnPoints}, {KIND_LINES, &m_btnLines},
                                             {KIND_AREAS, &m_btnAreas}};
  for (const auto& [tabKind, button] : tabs) {
    GetList(tabKind).ShowWindow(tabKind == kind ? SW_SHOW : SW_HIDE);
    button->SetLatched(tabKind == kind);
    button->Invalidate();
  }
}

void CDlgPaneMyMapInfo::OnTabPoints() { SelectTab(KIND_POINTS); }
void CDlgPaneMyMapInfo::OnTabLines() { SelectTab(KIND_LINES); }
void CDlgPaneMyMapInfo::OnTabAreas() { SelectTab(KIND_AREAS); }

void CDlgPaneMyMapInfo::SetRowTexts(CListCtrl& list, int row, const _tagMyMapInfo& object) {
  list.SetItemText(row, 1, object.GetName());
  list.SetItemText(row, 2, GetAreaTypeName(object.Info.nAreaType));
}

void CDlgPaneMyMapInfo::AppendRow(CListCtrl& list, const _tagMyMapInfo& object, BOOL checked) {
  // The count before the insertion is both the new row's index and its shown number, so the first
  // row reads 0.
  const int count = list.GetItemCount();
  CString number;
  number.Format(L"%d", count);
  const int row = list.InsertItem(count, number);
  SetRowTexts(list, row, object);
  list.SetItemData(row, static_cast<DWORD_PTR>(object.Info.nId));
  // The tick comes last because it sends its change notice before SetCheck returns, and the
  // handler finds the object through the item data set just above.
  if (checked) list.SetCheck(row, TRUE);
}

void CDlgPaneMyMapInfo::FillList(int kind) {
  std::vector<_tagMyMapInfo> objects;
  CVMgrMyMapInfomation* store = CVMgrMyMapInfomation::GetInstance();
  if (kind == KIND_POINTS) {
    store->GetPointList(objects);
  } else if (kind == KIND_LINES) {
    store->GetLineList(objects);
  } else {
    store->GetAreaList(objects);
  }
  // With check boxes on, a new row's state image goes from 0 to 1, which OnNotify would read as a
  // box being cleared. The flag holds those notices back; otherwise filling would overwrite the
  // saved check states with 0.
  m_bFilling = TRUE;
  for (const _tagMyMapInfo& object : objects) AppendRow(GetList(kind), object, FALSE);
  m_bFilling = FALSE;
}

BOOL CDlgPaneMyMapInfo::IsMainMapLoaded() {
  CDlgPaneMap* map = FindMainMapPane();
  // MAP_IsLoadComplete is read here as giving 0 when loading is complete, the reverse of what its
  // name suggests.
  return map != nullptr && map->GetMapHandle() != nullptr && MAP_IsLoadComplete(map->GetMapHandle()) == 0;
}

void CDlgPaneMyMapInfo::LoadLists() {
  for (int kind : {KIND_AREAS, KIND_LINES, KIND_POINTS}) FillList(kind);
  // Markers need a loaded map. Until then a timer asks again once a second, and OnTimer goes on
  // from there.
  if (!IsMainMapLoaded()) {
    SetTimer(TIMER_WAIT_MAP, kMapCheckMs, nullptr);
  } else {
    ShowCheckedObjects();
  }
}

// Pairs with EndWait. The lists are disabled so that rows cannot be clicked during the wait.
// Setting a timer whose id is already running restarts it and does not add a second one.
void CDlgPaneMyMapInfo::BeginWait() {
  CDlgWaiting::GetInstance()->ShowWaitingWindow(kWaitMs, TRUE);
  SetTimer(TIMER_GUARD, kGuardMs, nullptr);
  for (int kind : {KIND_POINTS, KIND_LINES, KIND_AREAS}) GetList(kind).EnableWindow(FALSE);
}

// Can run twice for one wait: the guard timer may end it, and a late reply then ends it again.
// KillTimer on a stopped timer merely fails. The delete request is left alone, so that a late
// reply is still dealt with.
void CDlgPaneMyMapInfo::EndWait() {
  KillTimer(TIMER_GUARD);
  CDlgWaiting::GetInstance()->Show(0);
  for (int kind : {KIND_POINTS, KIND_LINES, KIND_AREAS}) GetList(kind).EnableWindow(TRUE);
}

void CDlgPaneMyMapInfo::ShowCheckedObjects() {
  // The checks are applied once in the pane's life. The flag is set only after the map test has
  // passed, so a call made too early can be repeated.
  if (!IsMainMapLoaded() || m_bChecksApplied) return;
  m_bChecksApplied = TRUE;
  BeginWait();
  // While this is set, OnItemCheckChanged draws markers without selecting them; otherwise the map
  // selection would move through the ticked objects one after another.
  m_bApplyingChecks = TRUE;
  for (int kind : {KIND_AREAS, KIND_LINES, KIND_POINTS}) ApplyCheckStates(kind);
  m_bApplyingChecks = FALSE;
  EndWait();
}

// Both branches end in OnItemCheckChanged. With a saved 1 and an empty box, SetCheck raises the
// notice that leads there; with a saved 0 and an empty box nothing changes, so the method is
// called directly and removes the marker.
void CDlgPaneMyMapInfo::ApplyCheckStates(int kind) {
  CListCtrl& list = GetList(kind);
  CConfigMapMarker* marker = CConfigMapMarker::GetInstance();
  for (int row = 0; row < list.GetItemCount(); ++row) {
    const int id = static_cast<int>(list.GetItemData(row));
    // The comparison with 0 turns the saved state into 0 or 1, the same two values GetCheck gives,
    // so the two can be compared directly.
    const BOOL checked = marker->GetCheckState(id) != 0;
    if (list.GetCheck(row) == checked) {
      OnItemCheckChanged(kind, row, checked);  // no change notice comes for an unchanged box
    } else {
      list.SetCheck(row, checked);
    }
  }
}

void CDlgPaneMyMapInfo::OnItemCheckChanged(int kind, int row, BOOL checked) {
  CListCtrl& list = GetList(kind);
  // A list view reports item -1 when a change applies to the whole list; that has no single object
  // behind it.
  if (row < 0 || row >= list.GetItemCount()) return;
  const int id = static_cast<int>(list.GetItemData(row));
  // Saved before the map is looked up, so the choice is kept even when there is no map pane.
  CConfigMapMarker::GetInstance()->SetCheckState(id, checked ? 1 : 0);
  CDlgPaneMap* map = FindMainMapPane();
  if (map == nullptr) return;
  if (!checked) {
    // Lines have their own insert and delete calls on the map, while points and areas share one
    // pair.
    if (kind == KIND_LINES) {
      map->DeleteLineMarker(id);
    } else {
      map->DeleteMarker(id);
    }
    return;
  }
  _tagMyMapInfo object;
  CVMgrMyMapInfomation* store = CVMgrMyMapInfomation::GetInstance();
  if (kind == KIND_LINES) {
    if (store->FindLine(id, object)) {
      // Taking the line off first keeps a line that is already drawn from being drawn a second
      // time.
      map->DeleteLineMarker(id);
      map->InsertLineMarker(&object);
    }
  } else if (kind == KIND_POINTS ? store->FindPoint(id, object) : store->FindArea(id, object)) {
    // The second argument tells points (1) from areas (0). An id that the store does not hold
    // draws nothing.
    map->InsertMarker(&object, kind == KIND_POINTS ? 1 : 0, 0);
  }
  if (!m_bApplyingChecks) SelectOnMap(kind, id);
}

// Turns an object id into the map's own marker number by searching the markers now shown, since
// MAP_SelectMarker takes the latter. An object that is not drawn is not found, and the call then
// does nothing.
void CDlgPaneMyMapInfo::SelectOnMap(int kind, int id) {
  CDlgPaneMap* map = FindMainMapPane();
  if (map == nullptr) return;
  const CDlgPaneMap::MarkerList& shown =
      kind == KIND_LINES ? map->GetLineList() : (kind == KIND_POINTS ? map->GetPointList() : map->GetAreaList());
  for (const MapMarkerNode& node : shown) {
    if (node.Info.Info.nId != id) continue;
    MAP_SelectMarker(map->GetMapHandle(), node.nMarker);
    return;
  }
}

BOOL CDlgPaneMyMapInfo::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  const int kind = KindOfList(header->idFrom);
  if (kind != 0 && header->code == LVN_ITEMCHANGED && !m_bFilling) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    // Text and item data changes raise the same notice; state changes are the ones of interest
    // here.
    if (change->uChanged & LVIF_STATE) {
      // A checked row carries its box in both states: what changed decides.
      if ((change->uOldState & LVIS_STATEIMAGEMASK) != (change->uNewState & LVIS_STATEIMAGEMASK)) {
        // Ticking a row takes the image bits from 0x1000 to 0x2000 and gives TRUE. Selecting a
        // ticked row leaves them at 0x2000 and falls to the next branch.
        OnItemCheckChanged(kind, change->iItem, IsChecked(change->uNewState));
      } else if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) {
        // Reached when a row gains the selection; losing it or a mere change of focus does not
        // move the map.
        SelectOnMap(kind, static_cast<int>(GetList(kind).GetItemData(change->iItem)));
      }
    }
  }
  // A double click on the row already selected locates its object again.
  if (kind != 0 && header->code == NM_DBLCLK) {
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
    // The item is -1 when the double click lands outside the rows.
    if (click->iItem >= 0) SelectOnMap(kind, static_cast<int>(GetList(kind).GetItemData(click->iItem)));
  }
  return CDlgSkinPane::OnNotify(wParam, lParam, pResult);
}

// Replaces the loaded popup's items with those that the user's rights and the server version
// allow. FALSE means no row is selected, and the caller then shows no menu.
BOOL CDlgPaneMyMapInfo::BuildContextMenu(CMenu& menu) {
  CListCtrl& list = GetList(m_nKind);
  if (list.GetNextItem(-1, LVNI_SELECTED) < 0) return FALSE;
  while (menu.GetMenuItemCount() > 0) menu.DeleteMenu(0, MF_BYPOSITION);
  if (CUserPrivilegeManger::GetInstance()->HasPrivilege(RIGHT_DELETE)) {
    menu.AppendMenu(MF_STRING, ID_DELETE, LangText(69107));
  }
  if (CSvrVersion::IsVersion2()) menu.AppendMenu(MF_STRING, ID_MODIFY, LangText(69105));
  return TRUE;
}

void CDlgPaneMyMapInfo::OnContextMenu(CWnd*, CPoint point) {
  // The local object owns the loaded menu and destroys it on return. TrackPopupMenu does not
  // return until the popup closes, so the submenu stays valid while it is shown.
  CMenu resource;
  if (!resource.LoadMenu(kContextMenu)) return;
  CMenu* popup = resource.GetSubMenu(kContextSubMenu);
  if (popup == nullptr || !BuildContextMenu(*popup)) return;
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CDlgPaneMyMapInfo::OnDeleteCommand() { DeleteSelected(); }
void CDlgPaneMyMapInfo::OnModifyCommand() { ModifySelected(); }

// Only sends the request; the row, the stored object and the marker stay until OnDeleteReply sees
// a good result. An open request handle blocks another deletion, because there is one handle and
// one id to remember.
void CDlgPaneMyMapInfo::DeleteSelected() {
  CListCtrl& list = GetList(m_nKind);
  const int row = list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0 || m_hDeleteRequest != nullptr) return;
  BeginWait();
  const int id = static_cast<int>(list.GetItemData(row));
  m_nDeleteId = id;
  // A result other than 0 means the request did not start, so the wait is ended here and the
  // handle cleared to allow another try.
  if (WIROX_MCDelMapMarker(id, this, &CDlgPaneMyMapInfo::DeleteReplyCB, &m_hDeleteRequest) != 0) {
    m_hDeleteRequest = nullptr;
    EndWait();
  }
}

// Posts the reply to the window so that the controls are touched on the window's own thread. A
// posted message belongs to OnDeleteReply, which releases it; if there is no window or posting
// fails, it is released here.
void CDlgPaneMyMapInfo::DeleteReplyCB(void* message, void* user) {
  auto* pane = static_cast<CDlgPaneMyMapInfo*>(user);
  const HWND hwnd = pane != nullptr ? pane->GetSafeHwnd() : nullptr;
  if (hwnd == nullptr || !::PostMessageW(hwnd, WM_MYMAP_DELETE_REPLY, reinterpret_cast<WPARAM>(message), 0)) {
    WIROX_MCReleaseMsg(message);
  }
}

int CDlgPaneMyMapInfo::ShowTip(const CString& text) { return ShowMsgTip(text, L"", 0); }

LRESULT CDlgPaneMyMapInfo::OnDeleteReply(WPARAM wParam, LPARAM) {
  void* message = reinterpret_cast<void*>(wParam);
  // The wait ends before any tip, so that no busy sign covers the outcome.
  EndWait();
  if (message != nullptr && m_hDeleteRequest != nullptr) {
    const int code = WIROX_MCMsgGetResult(message);
    if (code != 0) {
      ShowTip(GetErrorMessage(code));
    } else {
      const int id = m_nDeleteId;
      CListCtrl& list = GetList(m_nKind);
      // Runs from the last row up because DeleteItem moves the later rows down by one: after row 2
      // goes, old row 3 becomes row 2, while rows 0 and 1 keep their places.
      for (int row = list.GetItemCount() - 1; row >= 0; --row) {
        if (static_cast<int>(list.GetItemData(row)) == id) list.DeleteItem(row);
      }
      CVMgrMyMapInfomation::GetInstance()->RemoveObject(id);
      if (CDlgPaneMap* map = FindMainMapPane()) {
        if (m_nKind == KIND_LINES) {
          map->DeleteLineMarker(id);
        } else {
          map->DeleteMarker(id);
        }
      }
      if (m_nKind != KIND_LINES) {
        if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->DeleteAreaUploadRow(id);
      }
      ShowTip(LangText(10031));
    }
    WIROX_MCReleaseHandle(m_hDeleteRequest);
    // Clearing the handle lets DeleteSelected accept the next deletion, whether this one succeeded
    // or not.
    m_hDeleteRequest = nullptr;
  }
  if (message != nullptr) WIROX_MCReleaseMsg(message);
  return 0;
}

INT_PTR CDlgPaneMyMapInfo::RunMarkerDialog(const _tagMyMapInfo& object, int kind) {
  CDlgMarkerPoint dialog(this);
  dialog.GetObject() = object;
  // The object and the mode are both in place before LoadForEdit runs. The dialog works on its own
  // copy, as the object passed in is const.
  if (kind == KIND_LINES) dialog.SetMode(CDlgMarkerPoint::MODE_LINE);
  dialog.LoadForEdit();
  return dialog.DoModal();
}

void CDlgPaneMyMapInfo::ModifySelected() {
  CListCtrl& list = GetList(m_nKind);
  const int row = list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return;
  const int id = static_cast<int>(list.GetItemData(row));
  _tagMyMapInfo object;
  CVMgrMyMapInfomation* store = CVMgrMyMapInfomation::GetInstance();
  const BOOL found = m_nKind == KIND_LINES    ? store->FindLine(id, object)
                     : m_nKind == KIND_POINTS ? store->FindPoint(id, object)
                                              : store->FindArea(id, object);
  // The row holds just the id, so the object is fetched anew from the store; if it is no longer
  // there, no dialog opens.
  if (found) RunMarkerDialog(object, m_nKind);
}

// The object goes into the store before its row is added. AppendRow ticks the row, and the notice
// from that tick looks the object up in the store to draw its marker.
void CDlgPaneMyMapInfo::AddAreaOrPoint(const _tagMyMapInfo& object) {
  CVMgrMyMapInfomation* store = CVMgrMyMapInfomation::GetInstance();
  if (object.Info.nType == MAP_OBJ_POINT) {
    store->AddPoint(object);
    AppendRow(m_lstPoints, object, TRUE);
    return;
  }
  store->AddArea(object);
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->AddAreaUploadRow(&object);
  AppendRow(m_lstAreas, object, TRUE);
}

// As with points and areas, the store comes first, because the ticked row draws the line from the
// stored object.
void CDlgPaneMyMapInfo::AddLine(const _tagMyMapInfo& object) {
  CVMgrMyMapInfomation::GetInstance()->AddLine(object);
  AppendRow(m_lstLines, object, TRUE);
}

void CDlgPaneMyMapInfo::UpdateObject(const _tagMyMapInfo& object) {
  CDlgPaneMap* map = FindMainMapPane();
  // The old marker goes before the new one is put in, as its place or look may have changed.
  if (map != nullptr) map->DeleteMarker(object.Info.nId);
  const bool point = object.Info.nType == MAP_OBJ_POINT;
  CVMgrMyMapInfomation* store = CVMgrMyMapInfomation::GetInstance();
  if (point) {
    store->AddPoint(object);
  } else {
    store->AddArea(object);
  }
  if (map != nullptr) map->InsertMarker(&object, point ? 1 : 0, 0);
  if (!point) {
    if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->UpdateAreaUploadRow(&object);
  }
  CListCtrl& list = point ? m_lstPoints : m_lstAreas;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    if (static_cast<int>(list.GetItemData(row)) != object.Info.nId) continue;
    SetRowTexts(list, row, object);
    // An edited object ends up ticked even if its box was off; the change notice then saves that
    // state.
    list.SetCheck(row, TRUE);
  }
}

// Leaves the store alone and does not redraw the line itself. A box that was already ticked raises
// no notice, so just the texts change.
void CDlgPaneMyMapInfo::UpdateLineRow(const _tagMyMapInfo& object) {
  for (int row = 0; row < m_lstLines.GetItemCount(); ++row) {
    if (static_cast<int>(m_lstLines.GetItemData(row)) != object.Info.nId) continue;
    SetRowTexts(m_lstLines, row, object);
    m_lstLines.SetCheck(row, TRUE);
  }
}

void CDlgPaneMyMapInfo::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == TIMER_WAIT_MAP) {
    // The timer keeps running until the map has loaded, then stops for good. If the pane is hidden
    // at that moment, the checks wait for another call of ShowCheckedObjects.
    if (!IsMainMapLoaded()) return;
    KillTimer(TIMER_WAIT_MAP);
    if (IsWindowVisible()) ShowCheckedObjects();
  } else if (nIDEvent == TIMER_GUARD) {
    EndWait();
  } else {
    CDlgSkinPane::OnTimer(nIDEvent);
  }
}

void CDlgPaneMyMapInfo::OnSize(UINT nType, int cx, int cy) {
  CDlgSkinPane::OnSize(nType, cx, cy);
  // The tabs share the width; each keeps its picture's size.
  int slot = 0;
  for (CCxButton* tab : {&m_btnPoints, &m_btnLines, &m_btnAreas}) {
    // A size message can come before the controls are attached, hence the handle tests here and
    // below.
    if (!tab->GetSafeHwnd()) continue;
    CRect rect;
    tab->GetWindowRect(&rect);
    // The product is taken before the division: with a width of 200 the tabs start at 2, 68 and
    // 135. Vertically they are centred in the strip above the lists.
    tab->MoveWindow(slot++ * cx / 3 + 2, (kListTop - rect.Height()) / 2, rect.Width(), rect.Height());
  }
  for (CListCtrl* list : {&m_lstPoints, &m_lstLines, &m_lstAreas}) {
    if (list->GetSafeHwnd()) list->MoveWindow(0, kListTop, cx, cy - kListTop);
  }
}

void CDlgPaneMyMapInfo::OnDestroy() {
  // The test keeps a pane that is going from clearing the pointer to another one that has
  // registered since.
  if (g_pMyMapPane == this) g_pMyMapPane = nullptr;
  CDlgSkinPane::OnDestroy();
}
