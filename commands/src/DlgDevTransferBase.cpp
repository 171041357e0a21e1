/*
 * Delivers one file to a list of devices in two phases: first an upload to the server, then one
 * device session at a time. Library callbacks only post messages; OnUploadMsg starts the device
 * phase once the upload has finished, and OnDeviceUploadMsg moves from row to row through
 * NextDevice. m_hUpload and m_hDevice show which phase is running, while m_bResume and
 * m_bServerStopped remember which one was interrupted. StartOrStop reads these four to decide what
 * a click means. Texts, columns and control ids come in through the constructor, so different
 * windows can share the sequence.
 */
#include "DlgDevTransferBase.h"

#include <afxcmn.h>

#include "CmdWindowHelpers.h"
#include "CodeText.h"
#include "DevBase.h"
#include "DevCtrlMgr.h"
#include "DevListCtrl.h"
#include "Language.h"
#include "MgrDevIcon.h"
#include "MsgTip.h"
#include "PathManager.h"
#include "ProgramResources.h"
#include "ServerText.h"
#include "VMgrDevice.h"
#include "wirox.h"

namespace {

// Marks a delivered row in the done column. It is a fixed word, so IsRowDone does not depend on
// the translated state text.
const wchar_t kRowDone[] = L"SUCCESS";
enum {
  kTextInProgress = 39934,
  kTextDeviceOffline = 10544,
  kTextNoVehicle = 39931,
  kTextStopped = 39919,
  kTextOtherType = 31001
};
constexpr int kDestNameBytes = 260;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDevTransferBase, CDlgDevDropBase)
ON_WM_DESTROY()
ON_MESSAGE(WM_UPLOAD_MSG, OnUploadMsg)
ON_MESSAGE(WM_DEVICE_UPLOAD_MSG, OnDeviceUploadMsg)
ON_COMMAND(CmdWindow::ID_DELETE_SELECTED, OnDeleteSelected)
ON_COMMAND(CmdWindow::ID_DELETE_ALL, OnDeleteAll)
END_MESSAGE_MAP()

CDlgDevTransferBase::CDlgDevTransferBase(UINT nIDTemplate, CWnd* pParent, const Texts& texts, const Columns& columns,
                                         UINT listId, UINT startId)
    : CDlgDevDropBase(nIDTemplate, pParent), m_texts(texts), m_columns(columns), m_nListId(listId),
      m_nStartId(startId) {
  RegisterProgramResources();
}

CDlgDevTransferBase::~CDlgDevTransferBase() { CloseUpload(); }

CString CDlgDevTransferBase::Text(int id) {
  CString text;
  return CLanguage::GetInstance()->GetText(text, id);
}

void CDlgDevTransferBase::DoDataExchange(CDataExchange* pDX) {
  CDlgDevDropBase::DoDataExchange(pDX);
  // The list and the start button use ids given to the constructor, as they can differ between
  // dialog templates; the other controls have fixed ids.
  DDX_Control(pDX, m_nListId, m_lstDevice);
  DDX_Control(pDX, m_nStartId, m_btnStart);
  DDX_Control(pDX, IDC_BROWSE, m_btnBrowse);
  DDX_Control(pDX, IDCANCEL, m_btnClose);
  DDX_Text(pDX, IDC_FILE_PATH, m_strFilePath);
}

BOOL CDlgDevTransferBase::OnInitDialog() {
  CDlgDevDropBase::OnInitDialog();
  // Stored before any transfer can start, because both callbacks post to this handle.
  m_hNotify = GetSafeHwnd();
  for (CCxTextButton* button : {&m_btnStart, &m_btnBrowse, &m_btnClose}) {
    button->SetImages(nullptr, nullptr, nullptr, nullptr);
  }
  m_btnBrowse.SetWindowText(Text(39764));
  m_btnClose.SetWindowText(Text(10002));
  m_btnStart.SetText(Text(m_texts.idleCaption));
  m_lstDevice.SetExtendedStyle(m_lstDevice.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES |
                               LVS_EX_ONECLICKACTIVATE | LVS_EX_SUBITEMIMAGES);
  m_imgList.Create(18, 16, ILC_COLOR24 | ILC_MASK, 32, 32);
  CMgrDevIcon::LoadTreeImages(&m_imgList, CPathManager::GetInstance()->GetCommonFolder());
  m_lstDevice.SetImageList(&m_imgList, LVSIL_SMALL);
  CDevCtrlMgr::GetInstance()->AppendCtrl(new CDevListCtrl(&m_lstDevice, this));
  RegisterDropTarget();
  return TRUE;
}

void CDlgDevTransferBase::OnDestroy() {
  CDevCtrlMgr::GetInstance()->RemoveCtrl(&m_lstDevice);
  // Both sessions end while the window still exists, since their callbacks post to it. The
  // destructor's later CloseUpload then finds a null handle and returns.
  CloseUpload();
  CloseDeviceSession();
  CDlgDevDropBase::OnDestroy();
}

// Posting defers the work until the callback has returned, so OnUploadMsg can close the upload
// without doing so from inside the library's own call.
void CDlgDevTransferBase::OnUploadMsgCB(int code, int parameter, void* user) {
  const auto* window = static_cast<const CDlgDevTransferBase*>(user);
  if (window != nullptr) ::PostMessageW(window->m_hNotify, WM_UPLOAD_MSG, code, parameter);
}

void CDlgDevTransferBase::OnDeviceMsgCB(int code, int parameter, void* user) {
  const auto* window = static_cast<const CDlgDevTransferBase*>(user);
  if (window != nullptr) ::PostMessageW(window->m_hNotify, WM_DEVICE_UPLOAD_MSG, code, parameter);
}

void CDlgDevTransferBase::CloseUpload() {
  if (m_hUpload == nullptr) return;
  WIROX_ULStopUpload(m_hUpload);
  WIROX_ULCloseUpload(m_hUpload);
  // Null marks the phase as over: StartOrStop no longer sees a running upload, and OnUploadMsg
  // drops messages still in the queue.
  m_hUpload = nullptr;
}

void CDlgDevTransferBase::ResetTransfer() {
  m_strFilePath.Empty();
  m_lstDevice.DeleteAllItems();
  // With both flags cleared, the next click begins with a fresh upload instead of continuing an
  // earlier one.
  m_bResume = FALSE;
  m_bServerStopped = FALSE;
  // The window's own idle caption: "Send" on the send-file window, "Upgrade"
  // on the firmware window.
  SetCaption(m_texts.idleCaption);
  EnableBrowse(TRUE);
  SetUploadStatus(L"");
  UpdateData(FALSE);
}

void CDlgDevTransferBase::SetCaption(int textId) { m_btnStart.SetText(Text(textId)); }

void CDlgDevTransferBase::EnableBrowse(BOOL enable) { m_btnBrowse.EnableWindow(enable); }

void CDlgDevTransferBase::SetUploadStatus(const CString& text) { SetDlgItemText(IDC_UPLOAD_STATUS, text); }

void CDlgDevTransferBase::ShowTip(int textId, const CString& suffix) { ShowMsgTip(Text(textId) + suffix, L"", 0); }

bool CDlgDevTransferBase::IsRowDone(int row) { return m_lstDevice.GetItemText(row, m_columns.done) == kRowDone; }

void CDlgDevTransferBase::MarkUndoneRowsWaiting() {
  for (int row = 0; row < m_lstDevice.GetItemCount(); ++row) {
    // Delivered rows keep their result, as NextDevice will skip them as well.
    if (IsRowDone(row)) continue;
    m_lstDevice.SetItemText(row, m_columns.progress, L"");
    m_lstDevice.SetItemText(row, m_columns.state, Text(m_texts.waiting));
  }
}

bool CDlgDevTransferBase::IsListed(int devId) {
  for (int row = 0; row < m_lstDevice.GetItemCount(); ++row) {
    if (static_cast<int>(m_lstDevice.GetItemData(row)) == devId) return true;
  }
  return false;
}

int CDlgDevTransferBase::AppendRow(CVehicleBase* vehicle, const CString& name, int devId) {
  // -1 tells the caller that the device is already listed; otherwise the new row's index is
  // returned so that further columns can be filled.
  if (IsListed(devId)) return -1;
  const int row = m_lstDevice.InsertItem(m_lstDevice.GetItemCount(), name, CMgrDevIcon::GetVehicleImage(vehicle));
  m_lstDevice.SetItemData(row, static_cast<DWORD_PTR>(devId));
  return row;
}

// One button both starts and stops. The order of the checks matters: a live device session or
// upload is stopped first, then an interrupted device phase or upload is continued, and only with
// none of these does a new transfer begin.
void CDlgDevTransferBase::StartOrStop() {
  MarkUndoneRowsWaiting();
  if (m_hDevice != nullptr) {
    if (ShowMsgTip(Text(m_texts.askStopDevice), L"", 1) != IDOK) return;
    CloseDeviceSession();
    SetCaption(m_texts.idleCaption);
    EnableBrowse(TRUE);
    // The file is already on the server at this point, so the next click goes straight back to the
    // devices.
    m_bResume = TRUE;
    if (m_nCurRow >= 0 && m_nCurRow < m_lstDevice.GetItemCount()) {
      m_lstDevice.SetItemText(m_nCurRow, m_columns.state, Text(kTextStopped));
    }
    return;
  }
  if (m_hUpload != nullptr) {
    CloseUpload();
    SetCaption(m_texts.idleCaption);
    EnableBrowse(TRUE);
    SetUploadStatus(Text(m_texts.uploadLabel) + Text(m_texts.uploadStopped));
    // Makes the next click call BeginUpload(true), which restarts the upload.
    m_bServerStopped = TRUE;
    return;
  }
  if (m_bResume) {
    // NextDevice advances before it looks, so -1 begins at row 0. With rows 0 and 1 done and row 2
    // stopped, it skips the first two and serves row 2 with resume set.
    m_nCurRow = -1;
    SetCaption(m_texts.runningCaption);
    NextDevice(true);
    return;
  }
  if (m_bServerStopped) {
    SetCaption(m_texts.runningCaption);
    EnableBrowse(FALSE);
    SetUploadStatus(L"");
    BeginUpload(true);
    return;
  }
  if (m_strFilePath.IsEmpty()) return ShowTip(m_texts.noFile);
  if (m_lstDevice.GetItemCount() == 0) return ShowTip(m_texts.noDevices);
  CString caption;
  m_btnStart.GetWindowText(caption);
  if (caption == Text(kTextStopped)) {
    SetCaption(m_texts.idleCaption);
    EnableBrowse(TRUE);
    return;
  }
  // On failure BeginUpload has already restored the caption and the browse button, so nothing more
  // is changed here.
  if (!BeginUpload(false)) return;
  SetCaption(m_texts.runningCaption);
  EnableBrowse(FALSE);
}

bool CDlgDevTransferBase::BeginUpload(bool restart) {
  const int result = OpenUpload(restart);
  // The handle decides whether opening worked; the result code only supplies the error text.
  if (m_hUpload == nullptr) {
    SetCaption(m_texts.idleCaption);
    EnableBrowse(TRUE);
    SetUploadStatus(Text(m_texts.uploadLabel) + GetErrorCodeText(result));
    return false;
  }
  // Registered before the start so that the first messages are not missed.
  WIROX_ULSetUploadMsgCB(m_hUpload, this, &CDlgDevTransferBase::OnUploadMsgCB);
  WIROX_ULStartUpload(m_hUpload);
  return true;
}

// Records why the current row could not be served and goes on with the next. m_nCurRow must still
// point at that row.
void CDlgDevTransferBase::SkipDevice(int result) {
  m_lstDevice.SetItemText(m_nCurRow, m_columns.state, GetErrorCodeText(result));
  NextDevice(false);
}

void CDlgDevTransferBase::ShowUploadProgress(int percent) {
  CString text;
  text.Format(L"%s%d%%", Text(m_texts.uploadLabel).GetString(), percent);
  SetUploadStatus(text);
}

LRESULT CDlgDevTransferBase::OnUploadMsg(WPARAM wParam, LPARAM lParam) {
  // Messages posted before the upload was closed can still arrive; without a handle they are
  // ignored.
  if (m_hUpload == nullptr) return 0;
  const int parameter = static_cast<int>(lParam);
  switch (static_cast<int>(wParam)) {
    case WIROX_TRANSFER_PROGRESS:
      ShowUploadProgress(parameter);
      break;
    case WIROX_TRANSFER_FINISHED:
      ShowUploadProgress(100);
      SetCaption(m_texts.runningCaption);
      m_bServerStopped = FALSE;
      // Needs the open handle, so it runs before CloseUpload. The name and id it stores stay
      // available for the device phase.
      ReadDestFile();
      CloseUpload();
      // The device phase starts at the top of the list, as NextDevice increments first.
      m_nCurRow = -1;
      NextDevice(false);
      break;
    case WIROX_TRANSFER_FAILED:
      CloseUpload();
      SetCaption(m_texts.idleCaption);
      if (parameter == 2) {
        ShowTip(m_texts.uploadFailed, GetErrorCodeText(2));
      } else {
        SetUploadStatus(Text(m_texts.uploadLabel) + GetErrorCodeText(parameter));
        EnableBrowse(TRUE);
      }
      break;
    default:
      break;
  }
  return 0;
}

void CDlgDevTransferBase::ReadDestFile() {
  char name[kDestNameBytes] = {};
  m_nDestFileId = 0;
  WIROX_ULGetDestFileName(m_hUpload, &m_nDestFileId, name);
  // The zeroed buffer and this forced terminator keep the name a valid string even if the call
  // writes nothing or fills all 260 bytes; at most 259 bytes are decoded.
  name[kDestNameBytes - 1] = '\0';
  m_strDestFileName = ServerText::Decode(name, CP_ACP, kDestNameBytes - 1);
}

LRESULT CDlgDevTransferBase::OnDeviceUploadMsg(WPARAM wParam, LPARAM lParam) {
  // A late message may follow the end of a session or the removal of rows, so both the handle and
  // the row index are checked before the list is touched.
  if (m_hDevice == nullptr || m_nCurRow < 0 || m_nCurRow >= m_lstDevice.GetItemCount()) return 0;
  const int parameter = static_cast<int>(lParam);
  switch (static_cast<int>(wParam)) {
    case WIROX_TRANSFER_PROGRESS: {
      CString percent;
      percent.Format(L"%d%%", parameter);
      m_lstDevice.SetItemText(m_nCurRow, m_columns.progress, percent);
      m_lstDevice.SetItemText(m_nCurRow, m_columns.state, Text(kTextInProgress));
      break;
    }
    case WIROX_TRANSFER_FINISHED:
      m_lstDevice.SetItemText(m_nCurRow, m_columns.progress, L"100%");
      m_lstDevice.SetItemText(m_nCurRow, m_columns.state, Text(m_texts.done));
      m_lstDevice.SetItemText(m_nCurRow, m_columns.done, kRowDone);
      // The finished device's session is closed before the next one opens.
      CloseDeviceSession();
      // Passes the resume state on, so the remaining devices of a resumed pass are also served as
      // resumed.
      NextDevice(m_bResume != FALSE);
      break;
    case WIROX_TRANSFER_FAILED:
      CloseDeviceSession();
      // Code 2 ends the whole pass and returns the button to idle. Any other code is noted in the
      // row and the next device is tried.
      if (parameter == 2) {
        EnableBrowse(TRUE);
        SetCaption(m_texts.idleCaption);
        ShowTip(m_texts.uploadFailed, GetErrorCodeText(2));
        break;
      }
      m_lstDevice.SetItemText(m_nCurRow, m_columns.state, GetErrorCodeText(parameter));
      NextDevice(false);
      break;
    default:
      break;
  }
  return 0;
}

// Starts at most one session and returns; the message that ends it calls this again. With row 0
// done, row 1 offline and row 2 online, a walk from -1 skips row 0, marks row 1 offline and serves
// row 2. Rows that cannot be served get the reason in their state column and do not stop the pass.
void CDlgDevTransferBase::NextDevice(bool resume) {
  for (++m_nCurRow; m_nCurRow < m_lstDevice.GetItemCount(); ++m_nCurRow) {
    if (IsRowDone(m_nCurRow)) continue;
    CDevBase* device = CVMgrDevice::GetInstance()->FindById(static_cast<int>(m_lstDevice.GetItemData(m_nCurRow)));
    if (device == nullptr) {
      m_lstDevice.SetItemText(m_nCurRow, m_columns.state, Text(kTextNoVehicle));
      continue;
    }
    if (!SuitsDevice(device)) {
      m_lstDevice.SetItemText(m_nCurRow, m_columns.state, Text(kTextOtherType));
      continue;
    }
    if (!device->IsOnline()) {
      m_lstDevice.SetItemText(m_nCurRow, m_columns.state, Text(kTextDeviceOffline));
      continue;
    }
    ServeDevice(device, resume);
    return;
  }
  // Reached only when no row is left to serve, including when the list is empty.
  FinishDevicePhase(resume);
}

void CDlgDevTransferBase::FinishDevicePhase(bool resume) {
  CWnd* main = AfxGetMainWnd();
  // This window may itself be the main window, and it is then left to the check below. Both are
  // brought back from the minimised state before the closing tip appears.
  if (main != nullptr && main != this && main->GetSafeHwnd() != nullptr && main->IsIconic()) {
    main->ShowWindow(SW_SHOWMAXIMIZED);
  }
  if (IsIconic()) ShowWindow(SW_RESTORE);
  EnableBrowse(TRUE);
  CloseDeviceSession();
  SetCaption(m_texts.idleCaption);
  if (resume) m_bResume = FALSE;
  ShowTip(m_texts.finished);
}

void CDlgDevTransferBase::OnCancel() {
  // Runs before the prompts, so it also takes effect when the user then refuses to stop; it must
  // not undo anything a running transfer needs.
  BeforeClose();
  if (m_hUpload != nullptr) {
    // Refusing leaves the window open and the upload running.
    if (ShowMsgTip(Text(m_texts.askStopUpload), L"", 1) != IDOK) return;
    CloseUpload();
    ShowWindow(SW_HIDE);
  }
  if (m_hDevice != nullptr) {
    if (ShowMsgTip(Text(m_texts.askStopDevice), L"", 1) != IDOK) return;
    CloseDeviceSession();
  }
  ShowWindow(SW_HIDE);
  // Closing gives up any interrupted transfer, so the next start uploads afresh.
  m_bResume = FALSE;
  m_bServerStopped = FALSE;
}

void CDlgDevTransferBase::OnRClickList(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // The browse button doubles as a busy flag: while it is disabled the delete menu stays away, so
  // m_nCurRow keeps pointing at the row being served.
  if (m_btnBrowse.IsWindowEnabled()) CmdWindow::ShowListMenu(m_lstDevice, this);
}

void CDlgDevTransferBase::OnDeleteSelected() { CmdWindow::DeleteSelectedRows(m_lstDevice); }

void CDlgDevTransferBase::OnDeleteAll() { m_lstDevice.DeleteAllItems(); }
