/*
 * Shows the offline file task of one device and lets the user replace, delete, refresh or copy it
 * to other devices. A query runs through library callbacks that post messages back to the window,
 * so m_Task and the controls are changed in message handlers and not on library threads. Set, copy
 * and delete share one request handle and one reply message; two pending flags tell the reply
 * handler which of them finished. Buttons are disabled before an operation starts and are enabled
 * again by its closing report or reply, according to what m_Task then holds.
 */
#include "DlgOflTask.h"

#include <cstring>

#include "DevBase.h"
#include "DlgDevList.h"
#include "DlgOflFile.h"
#include "DrawHelpers.h"
#include "FileTaskText.h"
#include "FileTaskWindowHelpers.h"
#include "Language.h"
#include "LogWriter.h"
#include "MsgTip.h"
#include "ProgramResources.h"
#include "VehicleBase.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "wirox.h"

namespace {

// Length of the leading part of a record that OnReport copies as raw bytes; the file member is
// assigned separately after it.
constexpr size_t kOflTaskHeadBytes = 100;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgOflTask, CDlgPopupBase)
ON_WM_DESTROY()
ON_MESSAGE(WM_OFL_TASK_REPLY, OnReply)
ON_MESSAGE(WM_OFL_TASK_REPORT, OnReport)
END_MESSAGE_MAP()

CDlgOflTask::CDlgOflTask(CWnd* pParent) : CDlgPopupBase(IDD, pParent) { RegisterProgramResources(); }

// Repeats the cleanup of OnDestroy. Both helpers set their handle to null, so a second call does
// nothing.
CDlgOflTask::~CDlgOflTask() {
  CloseQuery();
  ReleaseRequest();
}

BOOL CDlgOflTask::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  const struct {
    int id;
    int text;
  } labels[] = {{1548, 40128}, {1549, 40107}, {1550, 40108}, {1551, 40113}, {1552, 39943}};
  for (const auto& label : labels) SetDlgItemText(label.id, LangText(label.text));
  // The order of this list fixes the indexes in m_Buttons, which the centring call below relies
  // on.
  AddLangTextButtons(this,
                     {{IDC_COPY, 40114, true}, {IDC_SET, 37023}, {IDC_DELETE, 40122}, {IDC_CHOOSE, 40115},
                      {IDC_READ, 40116}, {IDC_HIDDEN_CANCEL, 10003}},
                     m_Buttons);
  GetDlgItem(IDC_HIDDEN_CANCEL)->ShowWindow(SW_HIDE);
  // Indexes 0 to 4 are the visible buttons. The sixth one, the hidden cancel button, is left out
  // so that it takes no space in the row.
  CenterCtrlsAtBottom(GetSafeHwnd(), {m_Buttons[0].get(), m_Buttons[1].get(), m_Buttons[2].get(),
                                      m_Buttons[3].get(), m_Buttons[4].get()});
  m_cbModule.SubclassDlgItem(IDC_MODULE, this);
  // The item data holds the file type. OnQuery reads it to choose what to ask for, and ShowTask
  // searches it to select the entry that matches a task.
  m_cbModule.SetItemData(m_cbModule.AddString(LangText(39944)), OFL_FILE_UPGRADE_A);
  m_cbModule.SetItemData(m_cbModule.AddString(LangText(39945)), OFL_FILE_UPGRADE_B);
  m_cbModule.SetCurSel(0);
  // The device number enters m_Task only when the vehicle is known. OnQuery returns at once while
  // that number is empty, so an unknown vehicle starts no query.
  if (CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(m_szDevIdno)) {
    CDevBase* device = CVMgrDevice::GetInstance()->FindByIdno(m_szDevIdno);
    m_strTitleBase.Format(L"%s(%s)", vehicle->GetName().GetString(),
                          device != nullptr ? device->GetIdnoText().GetString() : CString(m_szDevIdno).GetString());
    std::memcpy(m_Task.szIdno, m_szDevIdno, strnlen(m_szDevIdno, sizeof(m_Task.szIdno) - 1));
  }
  // Sets the title even when OnQuery returns early without touching the status.
  SetStatus(0);
  OnQuery();
  return TRUE;
}

BOOL CDlgOflTask::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return CDlgPopupBase::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case IDC_COPY: OnCopy(); return TRUE;
    case IDC_SET: OnSet(); return TRUE;
    case IDC_DELETE: OnDelete(); return TRUE;
    case IDC_CHOOSE: OnChooseFile(); return TRUE;
    case IDC_READ:
      SetStatus(0);
      OnQuery();
      return TRUE;
    case IDC_HIDDEN_CANCEL: EndDialog(IDCANCEL); return TRUE;
    default: return CDlgPopupBase::OnCommand(wParam, lParam);
  }
}

// Stops the library work while the window still exists, and drops the number buffer only after the
// request that was given its pointer has been released.
void CDlgOflTask::OnDestroy() {
  CloseQuery();
  ReleaseRequest();
  m_Idnos.clear();
  CDlgPopupBase::OnDestroy();
}

// Rebuilds the whole title from its fixed base each time, so status texts replace one another
// instead of piling up. Id 0 leaves the status part out.
void CDlgOflTask::SetStatus(int textId) {
  m_strStatus = textId != 0 ? LangText(textId) : CString();
  CString title = m_strTitleBase + L" - " + LangText(40100);
  if (!m_strStatus.IsEmpty()) title += L" - " + m_strStatus;
  SetWindowText(title);
}

void CDlgOflTask::ShowTip(int textId) { ShowMsgTip(LangText(textId), L"", 0); }

// Stops the query before closing it and then forgets the handle, which makes repeated calls from
// OnQuery, OnReport, OnDestroy and the destructor harmless.
void CDlgOflTask::CloseQuery() {
  if (m_hQuery == nullptr) return;
  WIROX_OFLStopGetDevTask(m_hQuery);
  WIROX_OFLCloseGetDevTask(m_hQuery);
  m_hQuery = nullptr;
}

// The null handle also serves as a signal: OnReply ignores a reply that arrives when no request is
// held.
void CDlgOflTask::ReleaseRequest() {
  if (m_hRequest != nullptr) WIROX_CMDReleaseHandle(m_hRequest);
  m_hRequest = nullptr;
}

// FALSE turns all six buttons off. TRUE brings back choose, read and cancel, while the other three
// also depend on state: copy needs a finished load, set needs a file, and delete needs a task id
// or a finished load. Call it after m_Task and m_bLoaded have been updated, since it reads them at
// that moment.
void CDlgOflTask::EnableButtons(BOOL enable) {
  for (int id : {IDC_CHOOSE, IDC_READ, IDC_HIDDEN_CANCEL}) GetDlgItem(id)->EnableWindow(enable);
  GetDlgItem(IDC_COPY)->EnableWindow(enable && m_bLoaded);
  GetDlgItem(IDC_SET)->EnableWindow(enable && m_Task.file.nFileId != 0);
  GetDlgItem(IDC_DELETE)->EnableWindow(enable && (m_Task.nTaskId != 0 || m_bLoaded));
}

// Starts a fresh query for the selected module. The old query is closed first because m_hQuery can
// hold just one. The buttons stay disabled until OnReport receives code 2 or 3.
void CDlgOflTask::OnQuery() {
  if (m_Task.szIdno[0] == '\0') return;
  m_Task.nFileType = static_cast<int32_t>(m_cbModule.GetItemData(m_cbModule.GetCurSel()));
  for (int id : {IDC_FILE_NAME, IDC_VERSION_NAME, IDC_VERSION_NUMBER, IDC_CREATED}) SetDlgItemText(id, L"");
  CloseQuery();
  EnableButtons(FALSE);
  SetStatus(40110);
  WIROX_OFLOpenGetDevOflTask(&m_hQuery);
  if (m_hQuery == nullptr) return;
  // The target and the callback are set before the start call, so that no report can arrive
  // without a receiver.
  WIROX_OFLSetGetDevTaskInfo(m_hQuery, m_Task.szIdno, m_Task.nFileType);
  WIROX_OFLSetGetDevTaskCB(m_hQuery, this, &CDlgOflTask::TaskCB);
  WIROX_OFLStartGetDevTask(m_hQuery);
}

// On a thread of the library.
void CDlgOflTask::TaskCB(int code, const void* record, void* user) {
  // Code 1 brings a record, which is copied to the heap because the message is handled later on
  // the window's thread. Other codes travel with a null pointer.
  DevOflTaskInfo* copy = nullptr;
  if (code == 1) {
    if (record == nullptr) return;
    copy = new DevOflTaskInfo;
    std::memcpy(copy, record, sizeof(*copy));
  }
  // A successful post hands the copy to OnReport, which deletes it. If posting fails, for example
  // because the window is gone, nobody else will free it, so it is deleted here.
  if (!::PostMessageW(static_cast<CDlgOflTask*>(user)->GetSafeHwnd(), WM_OFL_TASK_REPORT, code,
                      reinterpret_cast<LPARAM>(copy))) {
    delete copy;
  }
}

// Passes just the code on, by message, so that OnReply can touch controls and members on the
// window's own thread.
void CDlgOflTask::ReplyCB(int code, intptr_t, void* user) {
  ::PostMessageW(static_cast<CDlgOflTask*>(user)->GetSafeHwnd(), WM_OFL_TASK_REPLY, code, 0);
}

// Owns the record it receives. Each case leaves through break, so the delete at the end is
// reached; deleting null for the codes without a record is harmless.
LRESULT CDlgOflTask::OnReport(WPARAM wParam, LPARAM lParam) {
  auto* record = reinterpret_cast<DevOflTaskInfo*>(lParam);
  switch (wParam) {
    case 1:
      if (record == nullptr) break;
      std::memcpy(&m_Task, record, kOflTaskHeadBytes);
      m_Task.file = record->file;
      // The number is used as a C string in later requests and log lines, so its last byte is
      // forced to zero.
      m_Task.szIdno[sizeof(m_Task.szIdno) - 1] = '\0';
      // Converts the text in place from UTF-8 to the ANSI form that ShowTask expects. This must
      // happen once per record, as a second pass would read ANSI bytes as UTF-8. The limits 63 and
      // 115 are one below the 64 and 116 bytes that ShowTask reads at most.
      Utf8FieldToAnsi(m_Task.file.szName, sizeof(m_Task.file.szName), 63);
      Utf8FieldToAnsi(m_Task.file.szVersion, sizeof(m_Task.file.szVersion), 115);
      ShowTask();
      // Set before the closing report arrives, because EnableButtons uses it to decide on copy and
      // delete.
      m_bLoaded = true;
      break;
    case 2:
      SetStatus(40111);
      CloseQuery();
      EnableButtons(TRUE);
      break;
    case 3:
      // Judges by the task id whether the device has a task, and picks the status text
      // accordingly. OnDelete later relies on this flag.
      m_bTaskPresent = m_Task.nTaskId != 0;
      SetStatus(m_bTaskPresent ? 40112 : 40123);
      CloseQuery();
      EnableButtons(TRUE);
      break;
    default:
      break;
  }
  delete record;
  return 0;
}

// Fills the controls from m_Task, whether it came from a report, a chosen file or a finished
// request. A creation time with year and month both zero counts as unset and is shown blank.
void CDlgOflTask::ShowTask() {
  const SYSTEMTIME& created = m_Task.stCreate;
  SetDlgItemText(IDC_CREATED, created.wYear == 0 && created.wMonth == 0 ? CString() : OflTimeText(created));
  // strnlen bounds the read, so a name that fills its whole field without a terminator is still
  // handled.
  SetDlgItemText(IDC_FILE_NAME, CString(std::string(m_Task.file.szName, strnlen(m_Task.file.szName, 64)).c_str()));
  CString name, number;
  SplitVersion(CString(std::string(m_Task.file.szVersion, strnlen(m_Task.file.szVersion, 116)).c_str()), &name,
               &number);
  SetDlgItemText(IDC_VERSION_NAME, name);
  SetDlgItemText(IDC_VERSION_NUMBER, number);
  // Selects the module whose item data equals the task's file type. If no entry matches, the
  // current selection stays.
  for (int i = 0; i < m_cbModule.GetCount(); ++i) {
    if (static_cast<int>(m_cbModule.GetItemData(i)) == m_Task.nFileType) m_cbModule.SetCurSel(i);
  }
}

void CDlgOflTask::OnChooseFile() {
  CDlgOflFile files(this);
  std::memcpy(files.m_szDevIdno, m_szDevIdno, strnlen(m_szDevIdno, sizeof(files.m_szDevIdno) - 1));
  if (files.DoModal() == IDOK) TakeFile(files.GetChosenFile());
}

// Puts the chosen file into m_Task without sending anything; OnSet does that. The file id is
// stored twice and both copies must agree: EnableButtons tests the one inside file, while OnSet,
// OnCopy and OnDelete test m_Task.nFileId.
void CDlgOflTask::TakeFile(const OflFileRecord& file) {
  m_Task.file = file;
  m_Task.nFileId = file.nFileId;
  m_Task.nFileType = file.nFileType;
  ShowTask();
  EnableButtons(TRUE);
}

// Sends m_Task to its device. The pending flags and the local time are stored before the call,
// because the reply carries only a code and OnReply needs them to update the display.
void CDlgOflTask::OnSet() {
  if (m_Task.nFileId == 0) return ShowTip(40125);
  SetStatus(0);
  EnableButtons(FALSE);
  m_bSetPending = true;
  m_bDeletePending = false;
  ::GetLocalTime(&m_SetTime);
  ReleaseRequest();
  WIROX_MCSetDevOflTask(&m_Task, this, &CDlgOflTask::ReplyCB, &m_hRequest);
  // A null handle means that the request did not start and no reply will come, so the buttons have
  // to be enabled here.
  if (m_hRequest == nullptr) {
    ShowTip(69515);
    EnableButtons(TRUE);
  }
}

void CDlgOflTask::OnCopy() {
  CLogWriter::GetInstance()->LogA(2, "CDlgOflTask::OnBnClickedButtonCopyToDev");
  if (m_Task.nFileId == 0) return ShowTip(40125);
  CDlgDevList picker(this);
  picker.SetCheckBox(1);
  picker.SetShowChannels(0);
  // Cancelling and confirming without a ticked device are handled alike: nothing is sent.
  if (picker.DoModal() != IDOK || picker.GetCheckedIds().empty()) {
    CLogWriter::GetInstance()->LogA(2, "CDlgOflTask::OnBnClickedButtonCopyToDev: GetMulDev failed");
    return;
  }
  CLogWriter::GetInstance()->LogA(2, "CDlgOflTask::OnBnClickedButtonCopyToDev: GetMulDev ok");
  CopyTo(picker.GetCheckedIds());
}

// Packs the target numbers into one block of fixed slots, with number i starting at kIdnoSlot * i.
// The block is zero-filled and at most kIdnoSlot - 1 bytes are copied, so each slot stays
// terminated. A vehicle that is not found or has no number keeps an empty slot that still counts:
// with three ids and the second unknown, slots 0 and 2 are filled and the count is 3.
void CDlgOflTask::CopyTo(const std::list<int>& vehicleIds) {
  m_Idnos.assign(kIdnoSlot * vehicleIds.size(), 0);
  size_t slot = 0;
  for (int id : vehicleIds) {
    CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindById(id);
    const char* idno = vehicle != nullptr ? vehicle->GetMainDevIdno() : nullptr;
    if (idno != nullptr) std::strncpy(&m_Idnos[kIdnoSlot * slot], idno, kIdnoSlot - 1);
    ++slot;
  }
  // With both flags off, a successful reply leaves the displayed task alone, since copying does
  // not change the source device.
  m_bSetPending = false;
  m_bDeletePending = false;
  SetStatus(0);
  EnableButtons(FALSE);
  const int count = static_cast<int>(vehicleIds.size());
  CLogWriter* log = CLogWriter::GetInstance();
  log->LogA(2, "CDlgOflTask::BatchCopyTask: from DevIDNO=%s, nFileType=%d, nDevCount=%d", m_Task.szIdno,
            m_Task.nFileType, count);
  for (int i = 0; i < count; ++i) log->LogA(2, "CDlgOflTask::BatchCopyTask: copy to DevIDNO=%s", &m_Idnos[kIdnoSlot * i]);
  ReleaseRequest();
  WIROX_MCCopyDevOflTask(m_Idnos.data(), m_Task.nFileType, count, m_Task.szIdno, this, &CDlgOflTask::ReplyCB,
                         &m_hRequest);
  if (m_hRequest == nullptr) {
    ShowTip(69515);
    EnableButtons(TRUE);
  }
}

void CDlgOflTask::OnDelete() {
  // Tests the presence flag and not the task id, because a successful set turns the flag on
  // without giving m_Task a new id.
  if (!m_bTaskPresent || m_Task.nFileId == 0) return ShowTip(40126);
  // A list of one, in the same slot layout that CopyTo uses.
  m_Idnos.assign(kIdnoSlot, 0);
  std::memcpy(m_Idnos.data(), m_Task.szIdno, strnlen(m_Task.szIdno, kIdnoSlot - 1));
  m_bDeletePending = true;
  m_bSetPending = false;
  SetStatus(0);
  EnableButtons(FALSE);
  ReleaseRequest();
  WIROX_MCDelDevOflTask(m_Idnos.data(), 1, this, &CDlgOflTask::ReplyCB, &m_hRequest);
  if (m_hRequest == nullptr) {
    ShowTip(69515);
    EnableButtons(TRUE);
  }
}

// Ends the current request on failure or success. Any other code leaves the handle, the flags and
// the disabled buttons as they are, so the request goes on waiting.
LRESULT CDlgOflTask::OnReply(WPARAM wParam, LPARAM) {
  if (m_hRequest == nullptr) return 0;
  if (wParam == WIROX_CMD_FAILED) {
    ShowTip(69515);
    EnableButtons(TRUE);
    ReleaseRequest();
  } else if (wParam == WIROX_CMD_SUCCESS) {
    ShowTip(69514);
    m_bLoaded = true;
    // After a deletion the local task is emptied to match, but szIdno is kept so that the dialog
    // can still query the device or set a new task.
    if (m_bDeletePending) {
      m_Task.nTaskId = 0;
      m_Task.nFileType = 0;
      m_Task.nFileId = 0;
      m_Task.stCreate = SYSTEMTIME{};
      m_Task.file = OflFileRecord{};
      ShowTask();
      m_bTaskPresent = false;
    } else if (m_bSetPending) {
      // The reply brings no creation time, so the local time noted by OnSet is shown until the
      // next query.
      m_Task.stCreate = m_SetTime;
      ShowTask();
      m_bTaskPresent = true;
    }
    EnableButtons(TRUE);
    ReleaseRequest();
  }
  return 0;
}
