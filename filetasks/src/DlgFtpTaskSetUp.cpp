/*
 * Lists the FTP upload tasks of one device or of all devices and deletes, pauses, continues,
 * cancels or runs the ticked ones. OnQuery sends the byte block of BuildQuery and arms a timer
 * that repeats the query; replies arrive on a library thread, are copied in OnQueryCallback and
 * become rows in OnTaskList. Deletions and state changes collect the ticked task ids and send a
 * block from BuildControl, and only their failures are reported. Query, deletion and update have a
 * request handle each, released before the next request of its kind and when the window goes.
 */
#include "DlgFtpTaskSetUp.h"

#include <cstring>
#include <string>

#include "DlgDevList.h"
#include "DlgFtpTaskAdd.h"
#include "FileTaskWindowHelpers.h"
#include "FtpTaskRecord1078.h"
#include "ProgramResources.h"
#include "StringHelpers.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"

namespace {

// The ids start at offset 60, one less than this fixed size, so a zero byte follows the last id. A
// query for one device is 61 + 40 = 101 bytes, one for all devices 61.
constexpr size_t kFtpQueryFixed = 61;
constexpr size_t kFtpQueryIdno = 40;
// Task ids start at offset 8, again one less than the fixed size; three ids make 9 + 12 = 21
// bytes.
constexpr size_t kFtpControlFixed = 9;
const wchar_t kNoDeviceChosen[] = L"未选择车辆设备，请选择一台车辆设备";
const wchar_t kNoRowTicked[] = L"请选择一条记录";

// Column 0 takes the task id from InsertItem; the others are filled in this order by `cells` in
// AddTaskRow, so both must change together.
const struct {
  const wchar_t* title;
  int width;
} kFtpTaskColumns[] = {{L"ID", 80},          {L"设备ID", 100},   {L"任务状态", 100},     {L"存储服务器名称", 100},
                       {L"逻辑通道号", 120}, {L"开始时间", 150}, {L"结束时间", 150},     {L"报警标志位 ", 250},
                       {L"类型", 120},       {L"码流类型", 120}, {L"存储类型", 120},     {L"任务执行网络", 120}};

// Codes come from the server, so one beyond the table gets the text for unknown instead of reading
// past its end.
const wchar_t* ListText(const wchar_t* const* texts, size_t count, uint8_t value) {
  return value < count ? texts[value] : L"未知";
}

// The length is bounded by the field, so a field filled to its last byte without a terminator is
// still read correctly.
CString FtpFieldText(const char* field, size_t size) {
  return CString(xStringToWString(std::string(field, strnlen(field, size))).c_str());
}

// Writes the 16 bytes of a SYSTEMTIME into the block: the start fills offsets 2 to 17 and the end
// 18 to 33.
void PutFtpQueryTime(uint8_t* at, const COleDateTime& date, const COleDateTime& time) {
  const SYSTEMTIME value = FtpTaskTime(date, time);
  std::memcpy(at, &value, sizeof(value));
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgFtpTaskSetUp, CDlgPopupBase)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(WM_DEVLIST_RESULT, OnDeviceChosen)
ON_MESSAGE(WM_FTP_TASK_LIST, OnTaskList)
ON_MESSAGE(WM_FTP_TASK_QUERY_FAILED, OnQueryFailed)
ON_MESSAGE(WM_FTP_TASK_DELETE_FAILED, OnDeleteFailed)
ON_MESSAGE(WM_FTP_TASK_UPDATE_FAILED, OnUpdateFailed)
END_MESSAGE_MAP()

CDlgFtpTaskSetUp::CDlgFtpTaskSetUp(CWnd* pParent) : CDlgPopupBase(IDD, pParent) { RegisterProgramResources(); }

// Releases what OnDestroy did not, for example when the window was never created. OnDestroy leaves
// the handles null, so nothing is released twice.
CDlgFtpTaskSetUp::~CDlgFtpTaskSetUp() {
  for (void** handle : {&m_hQuery, &m_hDelete, &m_hUpdate}) {
    if (*handle != nullptr) WIROX_CMDReleaseHandle(*handle);
    *handle = nullptr;
  }
}

// Builds the query block; a null `idno` asks for all devices and leaves the count at offset 56 at
// 0. Otherwise the count is 1 and the id follows at offset 60, cut to 39 bytes so that its 40-byte
// slot keeps a zero at the end. Bytes not set here stay 0.
std::vector<uint8_t> CDlgFtpTaskSetUp::BuildQuery(const COleDateTime& beginDate, const COleDateTime& beginTime,
                                                  const COleDateTime& endDate, const COleDateTime& endTime,
                                                  const char* idno) {
  const int32_t count = idno != nullptr ? 1 : 0;
  std::vector<uint8_t> query(kFtpQueryFixed + kFtpQueryIdno * static_cast<size_t>(count), 0);
  query[0] = 1;
  PutFtpQueryTime(&query[2], beginDate, beginTime);
  PutFtpQueryTime(&query[18], endDate, endTime);
  query[52] = 100;
  std::memcpy(&query[56], &count, sizeof(count));
  if (idno != nullptr) std::memcpy(&query[60], idno, std::min(std::strlen(idno), kFtpQueryIdno - 1));
  return query;
}

// Builds the block shared by deletions and state changes: the operation at offset 1, the number of
// ids at offset 4, the ids from offset 8. For the ids 7 and 9 it is 17 bytes long, with 2 at
// offset 4, 7 at offset 8 and 9 at offset 12.
std::vector<uint8_t> CDlgFtpTaskSetUp::BuildControl(uint8_t operation, const std::vector<int32_t>& ids) {
  std::vector<uint8_t> control(kFtpControlFixed + 4 * ids.size(), 0);
  control[0] = 1;
  control[1] = operation;
  const int32_t count = static_cast<int32_t>(ids.size());
  std::memcpy(&control[4], &count, sizeof(count));
  if (!ids.empty()) std::memcpy(&control[8], ids.data(), 4 * ids.size());
  return control;
}

// The position in the table is the state code, so 4 reads 已暂停; 10 and above read 未知.
CString CDlgFtpTaskSetUp::StateText(uint8_t state) {
  static const wchar_t* const kStates[] = {L"新建",   L"正在启动", L"正在下载", L"正在暂停",     L"已暂停",
                                           L"正在恢复", L"正在取消", L"已取消",   L"已完成-成功 ", L"已完成-失败 "};
  return ListText(kStates, std::size(kStates), state);
}

// Each set bit adds its name with a comma and the last comma is trimmed: 5 gives "Wifi,3G/4G". No
// known bit gives an empty text.
CString CDlgFtpTaskSetUp::NetworkText(uint8_t bits) {
  CString text;
  if (bits & 1) text += L"Wifi,";
  if (bits & 2) text += L"Lan,";
  if (bits & 4) text += L"3G/4G,";
  text.TrimRight(L',');
  return text;
}

BOOL CDlgFtpTaskSetUp::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(L"FTP上传任务");
  BindTodayRange(this, m_dtBeginDate, IDC_BEGIN_DATE, m_dtBeginTime, IDC_BEGIN_TIME, m_dtEndDate, IDC_END_DATE, m_dtEndTime,
                 IDC_END_TIME);
  const struct {
    int id;
    const wchar_t* text;
  } buttons[] = {{IDC_CHOOSE, L"选择终端"}, {IDC_QUERY, L"查询"},   {IDC_STOP_QUERY, L"停止查询"},
                 {IDC_ADD, L"添加"},        {IDC_DELETE, L"删除"}, {IDC_PAUSE, L"暂停"},
                 {IDC_CONTINUE, L"继续"},   {IDC_CANCEL_TASK, L"取消"}, {IDC_RUN, L"运行"}};
  for (const auto& button : buttons) {
    // Each button has its own heap object because MFC keeps the address of a subclassed control;
    // objects stored directly in the vector would move as it grows.
    auto control = std::make_unique<CCxTextButton>();
    control->SubclassDlgItem(button.id, this);
    control->SetWindowText(button.text);
    control->SetImages();
    m_Buttons.push_back(std::move(control));
  }
  SetDlgItemText(IDC_ALL_DEVICES, L"所有终端");
  SetDlgItemText(IDC_SELECT_ALL, L"全选");
  SetDlgItemText(1692, L"开始时间");
  SetDlgItemText(1693, L"结束时间");
  m_lstTasks.SubclassDlgItem(IDC_TASKS, this);
  m_lstTasks.SetExtendedStyle(m_lstTasks.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT |
                              LVS_EX_GRIDLINES);
  for (size_t i = 0; i < std::size(kFtpTaskColumns); ++i) {
    m_lstTasks.InsertColumn(static_cast<int>(i), kFtpTaskColumns[i].title, LVCFMT_LEFT, kFtpTaskColumns[i].width);
  }
  return TRUE;
}

BOOL CDlgFtpTaskSetUp::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return CDlgPopupBase::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case IDC_CHOOSE: OnChooseDevice(); return TRUE;
    case IDC_QUERY: OnQuery(); return TRUE;
    case IDC_STOP_QUERY: OnStopQuery(); return TRUE;
    case IDC_ADD: OnAdd(); return TRUE;
    case IDC_DELETE: OnDelete(); return TRUE;
    case IDC_SELECT_ALL: OnSelectAll(); return TRUE;
    case IDC_PAUSE: OnChangeState(kPause); return TRUE;
    case IDC_CONTINUE: OnChangeState(kContinue); return TRUE;
    case IDC_CANCEL_TASK: OnChangeState(kCancel); return TRUE;
    case IDC_RUN: OnChangeState(kRun); return TRUE;
    default: return CDlgPopupBase::OnCommand(wParam, lParam);
  }
}

void CDlgFtpTaskSetUp::OnChooseDevice() {
  // Created once and then only shown again; the choice comes back as WM_DEVLIST_RESULT to
  // OnDeviceChosen.
  if (!m_pDevList) {
    m_pDevList = std::make_unique<CDlgDevList>(this);
    m_pDevList->SetCheckBox(0);
    m_pDevList->Create(CDlgDevList::IDD, this);
    m_pDevList->CenterWindow(this);
  }
  m_pDevList->ShowWindow(SW_SHOW);
}

LRESULT CDlgFtpTaskSetUp::OnDeviceChosen(WPARAM wParam, LPARAM) {
  // The picker answers the vehicle's own id.
  m_nVehicleId = static_cast<int>(wParam);
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindById(m_nVehicleId);
  // For an unknown id the shown name and m_strIdno stay as they were, so queries and new tasks go
  // on with the device chosen before.
  if (vehicle == nullptr) return 0;
  SetDlgItemText(IDC_VEHICLE, vehicle->GetName());
  m_strIdno = vehicle->GetMainDevIdnoText();
  return 0;
}

void CDlgFtpTaskSetUp::OnAdd() {
  if (m_strIdno.IsEmpty()) {
    MessageBox(kNoDeviceChosen, L"", MB_OK);
    return;
  }
  if (!m_pEditor) {
    m_pEditor = std::make_unique<CDlgFtpTaskAdd>(this);
    m_pEditor->Create(CDlgFtpTaskAdd::IDD, this);
    m_pEditor->CenterWindow(this);
  }
  // The editor is reused, so the device is handed over on each opening; its other entries keep
  // their last values.
  m_pEditor->m_strIdno = m_strIdno;
  m_pEditor->ShowWindow(SW_SHOW);
}

void CDlgFtpTaskSetUp::ReadPickers() {
  m_dtBeginDate.GetTime(m_BeginDate);
  m_dtBeginTime.GetTime(m_BeginTime);
  m_dtEndDate.GetTime(m_EndDate);
  m_dtEndTime.GetTime(m_EndTime);
}

// Runs for the query button and for the refresh timer alike, so each refresh reads the pickers and
// the all-devices box anew. The timer is stopped first: a message box keeps dispatching messages,
// and a running timer would enter this method again behind it. After a refusal the refresh
// therefore stays off until the next valid query.
void CDlgFtpTaskSetUp::OnQuery() {
  KillTimer(kRefreshTimer);
  ReadPickers();
  if (!IsFtpTimeRangeValid(m_BeginDate, m_BeginTime, m_EndDate, m_EndTime)) {
    MessageBox(kFtpRangeRefusal, L"", MB_OK);
    return;
  }
  const bool all = IsDlgButtonChecked(IDC_ALL_DEVICES) == BST_CHECKED;
  if (m_strIdno.IsEmpty() && !all) {
    MessageBox(kNoDeviceChosen, L"", MB_OK);
    return;
  }
  const std::string idno = xWcharToAnsi(m_strIdno);
  // The all-devices box wins over a chosen device. BuildQuery copies the id, so the local string
  // may go, while the block itself is kept in a member beyond this call.
  m_Query = BuildQuery(m_BeginDate, m_BeginTime, m_EndDate, m_EndTime, all ? nullptr : idno.c_str());
  // OnTaskList only appends, so the old rows must go before the new reply can arrive.
  ClearRows();
  m_bQuerying = true;
  // Released before the library stores the next handle in the same member, otherwise the old
  // request could no longer be closed.
  if (m_hQuery != nullptr) WIROX_CMDReleaseHandle(m_hQuery);
  m_hQuery = nullptr;
  WIROX_MCGetFtpTask1078(m_Query.data(), static_cast<int>(m_Query.size()), this, &CDlgFtpTaskSetUp::OnQueryCallback,
                         &m_hQuery);
  // Armed last, and counted from the sending of the query rather than from its reply.
  SetTimer(kRefreshTimer, kRefreshMs, nullptr);
}

// Ends the repetition only; the last request stays open until the next query or the end of the
// window.
void CDlgFtpTaskSetUp::OnStopQuery() {
  KillTimer(kRefreshTimer);
  m_bQuerying = false;
}

void CDlgFtpTaskSetUp::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kRefreshTimer) OnQuery();
}

// m_nRows is the position of the next inserted row, so it must return to 0 together with the list.
void CDlgFtpTaskSetUp::ClearRows() {
  m_lstTasks.DeleteAllItems();
  m_nRows = 0;
}

// On a thread of the library: the reply is copied and handed to the window.
void CDlgFtpTaskSetUp::OnQueryCallback(int code, intptr_t parameter, void* user) {
  auto* dialog = static_cast<CDlgFtpTaskSetUp*>(user);
  if (code == WIROX_CMD_FAILED) {
    ::PostMessageW(dialog->m_hWnd, WM_FTP_TASK_QUERY_FAILED, 0, 0);
    return;
  }
  if (code != WIROX_CMD_DATA || parameter == 0) return;
  const auto* reply = reinterpret_cast<const uint8_t*>(parameter);
  // The last header byte is the number of records, so three records mean the header plus 3 * 168 =
  // 504 bytes.
  const size_t size = WIROX_FTP_TASK_LIST_HEADER + reply[WIROX_FTP_TASK_LIST_HEADER - 1] * sizeof(FtpTaskRecord1078);
  auto* copy = new uint8_t[size];
  std::memcpy(copy, reply, size);
  // A successful post passes the copy to OnTaskList, which frees it; when the post fails nobody
  // else will, so it is freed here.
  if (!::PostMessageW(dialog->m_hWnd, WM_FTP_TASK_LIST, reinterpret_cast<WPARAM>(copy), 0)) delete[] copy;
}

// Runs on a library thread like the query callback, so it posts instead of showing the message box
// itself. Codes other than failure are dropped; the effect of a deletion shows up with the next
// query.
void CDlgFtpTaskSetUp::OnDeleteCallback(int code, intptr_t, void* user) {
  if (code != WIROX_CMD_FAILED) return;
  ::PostMessageW(static_cast<CDlgFtpTaskSetUp*>(user)->m_hWnd, WM_FTP_TASK_DELETE_FAILED, 0, 0);
}

void CDlgFtpTaskSetUp::OnUpdateCallback(int code, intptr_t, void* user) {
  if (code != WIROX_CMD_FAILED) return;
  ::PostMessageW(static_cast<CDlgFtpTaskSetUp*>(user)->m_hWnd, WM_FTP_TASK_UPDATE_FAILED, 0, 0);
}

// Takes ownership of the posted copy at once, so it is freed however the method ends. The count is
// a single byte, so one reply holds at most 255 records; further replies are appended below.
LRESULT CDlgFtpTaskSetUp::OnTaskList(WPARAM wParam, LPARAM) {
  std::unique_ptr<uint8_t[]> reply(reinterpret_cast<uint8_t*>(wParam));
  const int count = reply[WIROX_FTP_TASK_LIST_HEADER - 1];
  for (int i = 0; i < count; ++i) {
    FtpTaskRecord1078 record;
    std::memcpy(&record, reply.get() + WIROX_FTP_TASK_LIST_HEADER + i * sizeof(record), sizeof(record));
    AddTaskRow(record);
  }
  return 0;
}

void CDlgFtpTaskSetUp::AddTaskRow(const FtpTaskRecord1078& record) {
  static const wchar_t* const kTypes[] = {L"音视频", L"音频", L"视频", L"音频或视频"};
  static const wchar_t* const kStreams[] = {L"主码流或子码流", L"主码流", L"子码流"};
  static const wchar_t* const kStorages[] = {L"主存储或灾备存储", L"主存储", L"灾备存储"};
  CString id, channel;
  id.Format(L"%d", record.nTaskId);
  // -1 is the byte 0xFF and stands for every channel; other values count from 0, so 0 is shown as
  // 通道1.
  if (static_cast<uint8_t>(record.cChannel) == 0xFF) {
    channel = L"所有通道";
  } else {
    channel.Format(L"通道%d", record.cChannel + 1);
  }
  const int row = m_lstTasks.InsertItem(m_nRows++, id);
  // The id goes through an unsigned 32-bit value so that it isn't sign-extended on 64-bit builds;
  // CollectTickedIds casts it back to the same number.
  m_lstTasks.SetItemData(row, static_cast<DWORD_PTR>(static_cast<uint32_t>(record.nTaskId)));
  const CString cells[] = {FtpFieldText(record.szIdno, sizeof(record.szIdno)),
                           StateText(record.ucState),
                           FtpFieldText(record.szServer, sizeof(record.szServer)),
                           channel,
                           FtpTaskTimeText(record.stBegin),
                           FtpTaskTimeText(record.stEnd),
                           FtpAlarmMaskText(record.uAlarmMask),
                           ListText(kTypes, std::size(kTypes), record.ucResourceType),
                           ListText(kStreams, std::size(kStreams), record.ucStreamType),
                           ListText(kStorages, std::size(kStorages), record.ucStorageType),
                           NetworkText(record.ucNetwork)};
  // Cell i belongs to column i + 1, since column 0 already shows the id.
  for (size_t i = 0; i < std::size(cells); ++i) m_lstTasks.SetItemText(row, static_cast<int>(i + 1), cells[i]);
}

LRESULT CDlgFtpTaskSetUp::OnQueryFailed(WPARAM, LPARAM) {
  MessageBox(L"查询失败!", L"", MB_OK);
  return 0;
}

LRESULT CDlgFtpTaskSetUp::OnDeleteFailed(WPARAM, LPARAM) {
  MessageBox(L"删除失败!", L"", MB_OK);
  return 0;
}

LRESULT CDlgFtpTaskSetUp::OnUpdateFailed(WPARAM, LPARAM) {
  MessageBox(L"更新失败!", L"", MB_OK);
  return 0;
}

// Sets all present rows to the state of the box, then changes its caption to the opposite action.
// Rows inserted by a later query start unticked.
void CDlgFtpTaskSetUp::OnSelectAll() {
  const BOOL all = IsDlgButtonChecked(IDC_SELECT_ALL) == BST_CHECKED;
  for (int row = 0; row < m_lstTasks.GetItemCount(); ++row) m_lstTasks.SetCheck(row, all);
  SetDlgItemText(IDC_SELECT_ALL, all ? L"反选" : L"全选");
}

// Appends the ids of the ticked rows, read from their item data. With none ticked it tells the
// user itself and returns false, so callers just return.
bool CDlgFtpTaskSetUp::CollectTickedIds(std::vector<int32_t>* ids) {
  for (int row = 0; row < m_lstTasks.GetItemCount(); ++row) {
    if (m_lstTasks.GetCheck(row)) ids->push_back(static_cast<int32_t>(m_lstTasks.GetItemData(row)));
  }
  if (!ids->empty()) return true;
  MessageBox(kNoRowTicked, L"", MB_OK);
  return false;
}

void CDlgFtpTaskSetUp::OnDelete() {
  std::vector<int32_t> ids;
  // The ids are collected before the question, because the refresh timer can run while the box is
  // open and replace the rows together with their ticks.
  if (!CollectTickedIds(&ids)) return;
  if (MessageBox(L"是否真的执行删除操作", L"", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // Operation 0 is used for deletion; the block is a member so that it outlives this call.
  m_Delete = BuildControl(0, ids);
  if (m_hDelete != nullptr) WIROX_CMDReleaseHandle(m_hDelete);
  m_hDelete = nullptr;
  WIROX_MCDelFtpTask1078(m_Delete.data(), static_cast<int>(m_Delete.size()), this,
                         &CDlgFtpTaskSetUp::OnDeleteCallback, &m_hDelete);
}

// Pause, continue, cancel and run differ only in the operation byte at offset 1, and none asks for
// confirmation. The rows keep their old state text until a query brings the new one.
void CDlgFtpTaskSetUp::OnChangeState(uint8_t operation) {
  std::vector<int32_t> ids;
  if (!CollectTickedIds(&ids)) return;
  m_Update = BuildControl(operation, ids);
  if (m_hUpdate != nullptr) WIROX_CMDReleaseHandle(m_hUpdate);
  m_hUpdate = nullptr;
  WIROX_MCUpdataFtpTask1078(m_Update.data(), static_cast<int>(m_Update.size()), this,
                            &CDlgFtpTaskSetUp::OnUpdateCallback, &m_hUpdate);
}

void CDlgFtpTaskSetUp::OnClose() {
  // A running refresh is ended before the base class handles the close, so the timer doesn't fill
  // the list again afterwards.
  if (m_bQuerying) {
    ClearRows();
    OnStopQuery();
  }
  CDlgPopupBase::OnClose();
}

void CDlgFtpTaskSetUp::OnDestroy() {
  KillTimer(kRefreshTimer);
  // The pointers are null for windows that were never opened. An open one is destroyed while its
  // object still exists, and the editor releases its own request on the way; only then are the
  // objects freed.
  for (CWnd* child : {static_cast<CWnd*>(m_pEditor.get()), static_cast<CWnd*>(m_pDevList.get())}) {
    if (child != nullptr && child->GetSafeHwnd()) child->DestroyWindow();
  }
  m_pEditor.reset();
  m_pDevList.reset();
  for (void** handle : {&m_hQuery, &m_hDelete, &m_hUpdate}) {
    if (*handle != nullptr) WIROX_CMDReleaseHandle(*handle);
    *handle = nullptr;
  }
  CDlgPopupBase::OnDestroy();
}
