/*
 * Lists download tasks for one vehicle page by page, and adds or deletes tasks. Filters are read
 * from the controls, a query is started, and library callbacks post the count, the records and the
 * closing message to the window, where the handlers fill the list. Each row owns a heap record
 * through its item data, so rows must be removed together with their records. Adding and deleting
 * have separate request handles, and their replies update the list without a new query.
 */
#include "DlgTaskQuery.h"

#include <cstring>
#include <string>

#include "DlgAddTask.h"
#include "FileTaskText.h"
#include "FileTaskWindowHelpers.h"
#include "Language.h"
#include "MsgTip.h"
#include "ProgramResources.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"
#include "xDateTime.h"

namespace {

constexpr size_t kDloadQueryIdno = 32;

// Takes the day from the date and the time from the arguments, so that OnQuery can compare exact
// times while RunPageQuery asks for whole days.
SYSTEMTIME DloadQueryTime(const COleDateTime& date, int hour, int minute, int second) {
  SYSTEMTIME value = {};
  value.wYear = static_cast<WORD>(date.GetYear());
  value.wMonth = static_cast<WORD>(date.GetMonth());
  value.wDay = static_cast<WORD>(date.GetDay());
  value.wHour = static_cast<WORD>(hour);
  value.wMinute = static_cast<WORD>(minute);
  value.wSecond = static_cast<WORD>(second);
  return value;
}

CString DloadTaskTimeText(const SYSTEMTIME& time) {
  CString text;
  text.Format(L"%02d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
              time.wSecond);
  return text;
}

void ShowDloadTip(int textId) { ShowMsgTip(LangText(textId), L"", 0); }

}  // namespace

BEGIN_MESSAGE_MAP(CDlgTaskQuery, CDlgPopupBase)
ON_WM_DESTROY()
ON_MESSAGE(WM_DLOAD_TASK_RECORD, OnRecord)
ON_MESSAGE(WM_DLOAD_TASK_COUNT, OnCount)
ON_MESSAGE(WM_DLOAD_TASK_QUERY_MSG, OnQueryMsg)
ON_MESSAGE(WM_DLOAD_TASK_ADD_REPLY, OnAddReply)
ON_MESSAGE(WM_DLOAD_TASK_DEL_REPLY, OnDeleteReply)
END_MESSAGE_MAP()

CDlgTaskQuery::CDlgTaskQuery(int devId, CWnd* pParent) : CDlgPopupBase(IDD, pParent), m_nDevId(devId) {
  RegisterProgramResources();
  const COleDateTime now = COleDateTime::GetCurrentTime();
  // The default range runs from midnight seven days ago up to now.
  const COleDateTime weekAgo = now - COleDateTimeSpan(7, 0, 0, 0);
  m_Begin = COleDateTime(weekAgo.GetYear(), weekAgo.GetMonth(), weekAgo.GetDay(), 0, 0, 0);
  m_End = now;
}

CDlgTaskQuery::~CDlgTaskQuery() {
  CloseQuery();
  ReleaseRequest(&m_hAdd);
  ReleaseRequest(&m_hDelete);
}

// Types 1 to 5 map to consecutive text ids, so 1 gives 82511 and 5 gives 82515. Any other type is
// shown blank.
CString CDlgTaskQuery::RecordTypeText(int type) { return type >= 1 && type <= 5 ? LangText(82510 + type) : CString(); }

CString CDlgTaskQuery::StateText(int state) {
  switch (state) {
    case -1: return LangText(82502);
    case 0: return LangText(82508);
    case 1: return LangText(82509);
    case 2: return LangText(82510);
    default: return CString();
  }
}

BOOL CDlgTaskQuery::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  if (CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(m_nDevId)) {
    SetWindowText(vehicle->GetName() + L" - " + LangText(16126));
  }
  const struct {
    int id;
    int text;
  } labels[] = {{1228, 35005}, {1229, 35006}, {1569, 82505}, {1570, 82501}, {1572, 82504}, {1573, 82506}};
  for (const auto& label : labels) SetDlgItemText(label.id, LangText(label.text));
  AddLangTextButtons(
      this, {{IDC_QUERY, 35007}, {IDC_ADD, 10034}, {IDC_DELETE, 10036}, {IDC_PREVIOUS, 37012}, {IDC_NEXT, 37011}},
      m_Buttons);
  BindDateRange(this, m_dtBegin, IDC_BEGIN, m_dtEnd, IDC_END, m_Begin, m_End);
  m_cbState.SubclassDlgItem(IDC_STATE, this);
  const int states[] = {82507, 82508, 82509, 82510};
  // Stores the state as index minus one, so the four entries carry -1, 0, 1 and 2. RunPageQuery
  // casts the item data back to int, which restores the -1.
  for (int i = 0; i < 4; ++i) m_cbState.SetItemData(m_cbState.AddString(LangText(states[i])), static_cast<DWORD_PTR>(i - 1));
  m_cbState.SetCurSel(0);
  // Limits characters while typing. RunPageQuery also cuts the UTF-8 form by bytes, since one
  // character can take several.
  SendDlgItemMessage(IDC_LABEL, EM_LIMITTEXT, kMaxLabel, 0);
  m_lstTasks.SubclassDlgItem(IDC_TASKS, this);
  m_lstTasks.SetExtendedStyle(m_lstTasks.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const struct {
    int text;
    int width;
  } columns[] = {{82500, 50}, {1001, 120}, {82501, 80}, {82518, 110}, {35005, 140}, {35006, 140}, {82502, 100},
                 {82503, 160}};
  int column = 0;
  for (const auto& c : columns) m_lstTasks.InsertColumn(column++, LangText(c.text), LVCFMT_CENTER, c.width);
  // There is nothing to page through until a count has arrived.
  GetDlgItem(IDC_PREVIOUS)->EnableWindow(FALSE);
  GetDlgItem(IDC_NEXT)->EnableWindow(FALSE);
  return TRUE;
}

BOOL CDlgTaskQuery::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return CDlgPopupBase::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case IDC_QUERY: OnQuery(); return TRUE;
    case IDC_ADD: OnAdd(); return TRUE;
    case IDC_DELETE: OnDelete(); return TRUE;
    case IDC_PREVIOUS: OnPreviousPage(); return TRUE;
    case IDC_NEXT: OnNextPage(); return TRUE;
    default: return CDlgPopupBase::OnCommand(wParam, lParam);
  }
}

// The helper sees the message first; the base class gets it only if the helper returns false.
BOOL CDlgTaskQuery::PreTranslateMessage(MSG* pMsg) {
  return PassKeyPastDialog(pMsg) || CDlgPopupBase::PreTranslateMessage(pMsg);
}

// Stops the query before freeing the rows, and frees the rows while the list control still exists,
// because the record pointers are kept in its items.
void CDlgTaskQuery::OnDestroy() {
  CloseQuery();
  ClearRows();
  ReleaseRequest(&m_hAdd);
  ReleaseRequest(&m_hDelete);
  CDlgPopupBase::OnDestroy();
}

// Takes the address of the handle so that the caller's member becomes null. The reply handlers
// treat a null handle as no request pending.
void CDlgTaskQuery::ReleaseRequest(void** request) {
  if (*request != nullptr) WIROX_CMDReleaseHandle(*request);
  *request = nullptr;
}

void CDlgTaskQuery::CloseQuery() {
  if (m_hQuery == nullptr) return;
  WIROX_StopDloadTaskQuery(m_hQuery);
  WIROX_CloseDloadTaskQuery(m_hQuery);
  m_hQuery = nullptr;
}

// Frees the record behind each row as well as the row. A plain DeleteAllItems would lose the
// pointers.
void CDlgTaskQuery::ClearRows() { DeleteRowRecords<DloadTaskRecord>(m_lstTasks); }

// Leaves out the two page buttons, because their state depends on the page and is set by
// UpdatePageButtons.
void CDlgTaskQuery::EnableControls(BOOL enable) {
  m_bBusy = !enable;
  for (int id : {IDC_BEGIN, IDC_END, IDC_STATE, IDC_LABEL, IDC_ADD, IDC_QUERY, IDC_DELETE}) {
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable);
  }
}

// Pages count from zero. With last page 2, page 0 allows only next, page 1 allows both and page 2
// only previous; with last page 0 both are off.
void CDlgTaskQuery::UpdatePageButtons() {
  GetDlgItem(IDC_NEXT)->EnableWindow(m_nLastPage > 0 && m_nPage != m_nLastPage);
  GetDlgItem(IDC_PREVIOUS)->EnableWindow(m_nLastPage > 0 && m_nPage != 0);
}

// Refuses a begin time later than the end time, then starts again at page 0, because an earlier
// page number means nothing under new filters.
void CDlgTaskQuery::OnQuery() {
  m_dtBegin.GetTime(m_Begin);
  m_dtEnd.GetTime(m_End);
  const SYSTEMTIME begin = DloadQueryTime(m_Begin, m_Begin.GetHour(), m_Begin.GetMinute(), m_Begin.GetSecond());
  const SYSTEMTIME end = DloadQueryTime(m_End, m_End.GetHour(), m_End.GetMinute(), m_End.GetSecond());
  if (CompareSystemTime(begin, end) == 1) {
    ShowDloadTip(27029);
    return;
  }
  m_nPage = 0;
  RunPageQuery();
}

void CDlgTaskQuery::OnPreviousPage() {
  if (m_nPage > 0) --m_nPage;
  if (m_nPage == 0) {
    GetDlgItem(IDC_NEXT)->EnableWindow(TRUE);
    GetDlgItem(IDC_PREVIOUS)->EnableWindow(FALSE);
  }
  RunPageQuery();
}

void CDlgTaskQuery::OnNextPage() {
  if (m_nPage < m_nLastPage) ++m_nPage;
  if (m_nPage == m_nLastPage) {
    GetDlgItem(IDC_NEXT)->EnableWindow(FALSE);
    GetDlgItem(IDC_PREVIOUS)->EnableWindow(TRUE);
  }
  RunPageQuery();
}

// Loads the page in m_nPage using the filters as they now stand in the controls, so changes made
// between pages take effect. Both page buttons and OnQuery end up here.
void CDlgTaskQuery::RunPageQuery() {
  ClearRows();
  m_dtBegin.GetTime(m_Begin);
  m_dtEnd.GetTime(m_End);
  CString label;
  GetDlgItemText(IDC_LABEL, label);
  const int state = static_cast<int>(m_cbState.GetItemData(m_cbState.GetCurSel()));
  EnableControls(FALSE);
  UpdatePageButtons();
  m_nReceived = 0;
  // Row numbers run on across pages: the first row of page 2 is numbered 2 * kDloadPageSize + 1,
  // as OnRecord increments before printing.
  m_nRowNumber = m_nPage * kDloadPageSize;
  CloseQuery();
  WIROX_OpenDloadTaskQuery(&m_hQuery, m_nPage * kDloadPageSize, kDloadPageSize);
  // No callback will follow without a handle, so the controls are enabled again here.
  if (m_hQuery == nullptr) return EnableControls(TRUE);
  // All three callbacks are registered before the start call so that no result is missed.
  WIROX_SetDloadTaskQueryMsgCB(m_hQuery, this, &CDlgTaskQuery::QueryMsgCB);
  WIROX_SetDloadTaskQueryCountCB(m_hQuery, this, &CDlgTaskQuery::QueryCountCB);
  WIROX_SetDloadTaskQueryDataCB(m_hQuery, this, &CDlgTaskQuery::QueryDataCB);
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(m_nDevId);
  if (vehicle == nullptr) return;
  char idno[kDloadQueryIdno] = {};
  std::strncpy(idno, vehicle->GetIdno(), sizeof(idno) - 1);
  const std::string labelBytes = Utf8Cut(label, kMaxLabelBytes);
  // Widens the range to whole days, from 00:00:00 of the first to 23:59:59 of the last, whatever
  // time of day the pickers hold.
  const SYSTEMTIME begin = DloadQueryTime(m_Begin, 0, 0, 0);
  const SYSTEMTIME end = DloadQueryTime(m_End, 23, 59, 59);
  WIROX_StartDloadTaskQuery(m_hQuery, idno, 1, state, labelBytes.c_str(), &begin, &end);
}

// On a thread of the library.
void CDlgTaskQuery::QueryMsgCB(int code, int, void* user) {
  ::PostMessageW(static_cast<CDlgTaskQuery*>(user)->GetSafeHwnd(), WM_DLOAD_TASK_QUERY_MSG, code, 0);
}

void CDlgTaskQuery::QueryCountCB(int count, void* user) {
  ::PostMessageW(static_cast<CDlgTaskQuery*>(user)->GetSafeHwnd(), WM_DLOAD_TASK_COUNT, count, 0);
}

// Copies the record to the heap, since it is handled later on the window's thread. A posted copy
// passes to OnRecord and on to its list row; if posting fails it is deleted here.
void CDlgTaskQuery::QueryDataCB(const void* record, void* user) {
  if (record == nullptr) return;
  auto* copy = new DloadTaskRecord;
  std::memcpy(copy, record, sizeof(*copy));
  if (!::PostMessageW(static_cast<CDlgTaskQuery*>(user)->GetSafeHwnd(), WM_DLOAD_TASK_RECORD, 0,
                      reinterpret_cast<LPARAM>(copy))) {
    delete copy;
  }
}

void CDlgTaskQuery::AddReplyCB(int code, intptr_t, void* user) {
  ::PostMessageW(static_cast<CDlgTaskQuery*>(user)->GetSafeHwnd(), WM_DLOAD_TASK_ADD_REPLY, code, 0);
}

void CDlgTaskQuery::DeleteReplyCB(int code, intptr_t, void* user) {
  ::PostMessageW(static_cast<CDlgTaskQuery*>(user)->GetSafeHwnd(), WM_DLOAD_TASK_DEL_REPLY, code, 0);
}

// Sets the page buttons as for the first page. OnQueryMsg sets them again from the page actually
// shown.
LRESULT CDlgTaskQuery::OnCount(WPARAM wParam, LPARAM) {
  m_nTotal = static_cast<int>(wParam);
  m_nLastPage = m_nTotal / kDloadPageSize;
  GetDlgItem(IDC_PREVIOUS)->EnableWindow(FALSE);
  GetDlgItem(IDC_NEXT)->EnableWindow(m_nLastPage > 0);
  return 0;
}

// Two counters are used: m_nReceived is the position within this page and appends the row, while
// m_nRowNumber is the number shown to the user.
LRESULT CDlgTaskQuery::OnRecord(WPARAM, LPARAM lParam) {
  auto* record = reinterpret_cast<DloadTaskRecord*>(lParam);
  ++m_nRowNumber;
  CString number;
  number.Format(L"%d", m_nRowNumber);
  const int row = m_lstTasks.InsertItem(m_nReceived++, number);
  AddRow(row, record);
  return 0;
}

// Takes over the record: the pointer goes into the item data and is freed by ClearRows or
// OnDeleteReply. Callers must therefore pass a heap object and not delete it.
void CDlgTaskQuery::AddRow(int row, DloadTaskRecord* record) {
  // The lookup reads the number as a C string, so it is terminated first.
  record->szIdno[sizeof(record->szIdno) - 1] = '\0';
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByIdno(record->szIdno);
  m_lstTasks.SetItemText(row, 1, vehicle != nullptr ? vehicle->GetName() : CString(L" - "));
  m_lstTasks.SetItemText(row, 2, Utf8Field(record->szLabel, sizeof(record->szLabel)));
  m_lstTasks.SetItemText(row, 3, RecordTypeText(record->nRecordType));
  m_lstTasks.SetItemText(row, 4, DloadTaskTimeText(record->stBegin));
  m_lstTasks.SetItemText(row, 5, DloadTaskTimeText(record->stEnd));
  m_lstTasks.SetItemText(row, 6, StateText(record->nState));
  m_lstTasks.SetItemText(row, 7, Utf8Field(record->szRemark, sizeof(record->szRemark)));
  m_lstTasks.SetItemData(row, reinterpret_cast<DWORD_PTR>(record));
}

// Code 1 also shows a message, but any code re-enables the controls that RunPageQuery disabled.
LRESULT CDlgTaskQuery::OnQueryMsg(WPARAM wParam, LPARAM) {
  if (wParam == 1) ShowDloadTip(31091);
  EnableControls(TRUE);
  UpdatePageButtons();
  return 0;
}

void CDlgTaskQuery::OnAdd() {
  CDlgAddTask editor(m_nDevId, this);
  if (editor.DoModal() != IDOK) return;
  SendTasks(editor.GetRecord(), editor.GetChosenVehicles());
}

// Sends the record for its own device plus one copy for each other chosen vehicle. The vector is
// taken by value, so erasing from it does not affect the caller. With a record for A and A, B and
// C chosen, A is removed from the others and three records go out.
void CDlgTaskQuery::SendTasks(const DloadTaskRecord& record, std::vector<CVehicleBase*> others) {
  EnableControls(FALSE);
  m_LastAdded = record;
  for (auto it = others.begin(); it != others.end(); ++it) {
    if (*it != nullptr && std::strcmp((*it)->GetIdno(), record.szIdno) == 0) {
      others.erase(it);
      // Leaves the loop at once because erase invalidates the iterator.
      break;
    }
  }
  std::vector<DloadTaskRecord> records{record};
  for (CVehicleBase* vehicle : others) {
    DloadTaskRecord copy = record;
    // Clears the whole field first, so no tail of the longer original number remains and the
    // shorter copy stays terminated.
    std::memset(copy.szIdno, 0, sizeof(copy.szIdno));
    if (vehicle != nullptr) std::strncpy(copy.szIdno, vehicle->GetIdno(), sizeof(copy.szIdno) - 1);
    records.push_back(copy);
  }
  ReleaseRequest(&m_hAdd);
  m_nAddCount = static_cast<int>(records.size());
  WIROX_MCAddDevDloadTask(records.data(), m_nAddCount, this, &CDlgTaskQuery::AddReplyCB, &m_hAdd);
  if (m_hAdd == nullptr) {
    ShowDloadTip(69515);
    EnableControls(TRUE);
  }
}

// Codes other than failed and success leave the request and the disabled controls as they are.
LRESULT CDlgTaskQuery::OnAddReply(WPARAM wParam, LPARAM) {
  if (m_hAdd == nullptr || (wParam != WIROX_CMD_FAILED && wParam != WIROX_CMD_SUCCESS)) return 0;
  ShowDloadTip(wParam == WIROX_CMD_FAILED ? 69515 : 69514);
  EnableControls(TRUE);
  ReleaseRequest(&m_hAdd);
  // A refused task is not listed: the platform does not hold it.
  if (wParam != WIROX_CMD_SUCCESS) return 0;
  // Adds one row, for the record kept in m_LastAdded; the copies made for other vehicles get none.
  const int row = m_lstTasks.GetItemCount();
  CString number;
  number.Format(L"%d", row + 1);
  m_lstTasks.InsertItem(row, number);
  // The row needs a heap record of its own, because it will be deleted with the row while
  // m_LastAdded remains a member.
  AddRow(row, new DloadTaskRecord(m_LastAdded));
  return 0;
}

void CDlgTaskQuery::OnDelete() {
  const int row = m_lstTasks.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) {
    ShowDloadTip(82516);
    return;
  }
  EnableControls(FALSE);
  // The reply carries only a code, so the row is remembered here for OnDeleteReply.
  m_nDeleteRow = row;
  const int32_t id = reinterpret_cast<DloadTaskRecord*>(m_lstTasks.GetItemData(row))->nTaskId;
  ReleaseRequest(&m_hDelete);
  WIROX_MCDelDevDloadTask(&id, 1, this, &CDlgTaskQuery::DeleteReplyCB, &m_hDelete);
  if (m_hDelete == nullptr) {
    ShowDloadTip(69515);
    EnableControls(TRUE);
  }
}

LRESULT CDlgTaskQuery::OnDeleteReply(WPARAM wParam, LPARAM) {
  if (m_hDelete == nullptr || (wParam != WIROX_CMD_FAILED && wParam != WIROX_CMD_SUCCESS)) return 0;
  ShowDloadTip(wParam == WIROX_CMD_FAILED ? 69515 : 69514);
  EnableControls(TRUE);
  ReleaseRequest(&m_hDelete);
  // A refused deletion keeps its row: the task is still on the platform.
  if (wParam == WIROX_CMD_SUCCESS && m_nDeleteRow >= 0 && m_nDeleteRow < m_lstTasks.GetItemCount()) {
    // The record is deleted before the row, since removing the row also discards the pointer to
    // it. The shown numbers of later rows are not rewritten.
    --m_nRowNumber;
    delete reinterpret_cast<DloadTaskRecord*>(m_lstTasks.GetItemData(m_nDeleteRow));
    m_lstTasks.DeleteItem(m_nDeleteRow);
  }
  // Reset after success and failure alike, so that an old row index cannot be used for a later
  // reply.
  m_nDeleteRow = -1;
  return 0;
}
