/*
 * Uploads a chosen upgrade file to the server and then sends the listed devices that are online an
 * XML notice carrying the file's URL. ChooseFile finds or adds the file's row and starts the
 * upload, whose progress comes back as posted messages. A finished upload marks that row, and
 * SendNotices accepts only a row so marked. The notices form a chain: a reply or a time-out leads
 * to EndNotice, which starts the next one. Replies arrive on a library thread, so the awaited
 * IDNO, the serial and the set of living windows are shared under g_noticeLock.
 */
#include "DlgDevUpgrade.h"

#include <afxcmn.h>
#include <afxdlgs.h>
#include <tinyxml.h>

#include <map>
#include <mutex>
#include <set>

#include "CmdWindowHelpers.h"
#include "CodeText.h"
#include "CommonUtility.h"
#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DevCtrlMgr.h"
#include "DevListCtrl.h"
#include "Language.h"
#include "LoginInfo.h"
#include "MgrDevIcon.h"
#include "MsgTip.h"
#include "PathManager.h"
#include "ProgramResources.h"
#include "ServerText.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"

namespace {

enum { kDestNameBytes = 260, kTypes13Mask = 0x11 };
const wchar_t kUpgradeFilter[] = L"Upgrade(*.*)|*.*||";

// The windows that may still get a notice's reply, and what each waits for.
std::mutex g_noticeLock;
// Holds bare addresses that are compared, not followed: a callback may carry the pointer of a
// window already destroyed, and only membership here shows that it can still be read.
std::set<const CDlgDevUpgrade*> g_noticeWindows;

// The byte limit of four per UTF-16 unit is ample, since UTF-8 needs at most three for one unit.
std::string EscapedForXml(const CString& value) {
  TIXML_STRING escaped;
  TiXmlBase::EncodeString(ServerText::Encode(value, CP_UTF8, static_cast<size_t>(value.GetLength()) * 4), &escaped);
  return std::string(escaped.c_str());
}

// Escapes in UTF-8 and converts back to wide text, because BuildNotice puts the notice together
// with a wide Format. A value that holds an ampersand or an angle bracket then stays plain text
// inside its element.
CString NoticeValue(const CString& value) {
  const std::string escaped = EscapedForXml(value);
  return ServerText::Decode(escaped.c_str(), CP_UTF8, static_cast<int>(escaped.size()));
}

CString FileNameOfPath(const CString& path) {
  const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  return path.Mid(slash + 1);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDevUpgrade, CDlgDevDropBase)
ON_WM_DESTROY()
ON_BN_CLICKED(CDlgDevUpgrade::IDC_BROWSE, OnBrowse)
ON_MESSAGE(WM_START_UPLOAD_MSG, OnStartUpload)
ON_MESSAGE(7424, OnUploadMsg)
ON_MESSAGE(WM_NOTICE_REPLY_MSG, OnNoticeReply)
ON_WM_TIMER()
ON_NOTIFY(NM_CLICK, CDlgDevUpgrade::IDC_FILES, OnClickFileList)
ON_NOTIFY(NM_RCLICK, CDlgDevUpgrade::IDC_DEVICES, OnRClickList)
ON_COMMAND(CmdWindow::ID_DELETE_SELECTED, OnDeleteSelected)
ON_COMMAND(CmdWindow::ID_DELETE_ALL, OnDeleteAll)
END_MESSAGE_MAP()

CDlgDevUpgrade::CDlgDevUpgrade(CWnd* pParent) : CDlgDevDropBase(IDD, pParent) {
  RegisterProgramResources();
  std::lock_guard<std::mutex> lock(g_noticeLock);
  g_noticeWindows.insert(this);
}

CDlgDevUpgrade::~CDlgDevUpgrade() {
  {
    // The window leaves the set before its members go away. OnNoticeReplyCB keeps the lock while
    // it reads the window, so this line waits for a callback in progress and later ones no longer
    // find the address.
    std::lock_guard<std::mutex> lock(g_noticeLock);
    g_noticeWindows.erase(this);
  }
  CloseUpload();
}

CString CDlgDevUpgrade::Text(int id) {
  CString text;
  return CLanguage::GetInstance()->GetText(text, id);
}

void CDlgDevUpgrade::DoDataExchange(CDataExchange* pDX) {
  CDlgDevDropBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DEVICES, m_lstDevice);
  DDX_Control(pDX, IDC_FILES, m_lstFile);
  DDX_Control(pDX, IDC_FILE_KIND, m_cmbFileKind);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Control(pDX, IDC_BROWSE, m_btnBrowse);
  DDX_Text(pDX, IDC_FILE_PATH, m_strFilePath);
}

BOOL CDlgDevUpgrade::OnInitDialog() {
  CDlgDevDropBase::OnInitDialog();
  // The callbacks post to this stored handle, so they need no MFC window call from a foreign
  // thread.
  m_hNotify = GetSafeHwnd();
  SetWindowText(Text(39908));
  for (CCxTextButton* button : {&m_btnOK, &m_btnCancel, &m_btnBrowse}) {
    button->SetImages(nullptr, nullptr, nullptr, nullptr);
  }
  m_btnBrowse.SetWindowText(Text(39764));
  m_btnCancel.SetWindowText(Text(10002));
  m_btnOK.SetText(Text(40050));
  // No file is uploaded yet, so there is nothing a notice could point to.
  m_btnOK.EnableWindow(FALSE);
  SetDlgItemText(IDC_KIND_LABEL, Text(27064));
  SetDlgItemText(IDC_NOTE, Text(40061));
  m_cmbFileKind.SetItemData(m_cmbFileKind.AddString(Text(27065)), 1);
  m_cmbFileKind.SetCurSel(0);
  const DWORD styles = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_ONECLICKACTIVATE | LVS_EX_SUBITEMIMAGES;
  m_lstDevice.SetExtendedStyle(m_lstDevice.GetExtendedStyle() | styles);
  m_lstFile.SetExtendedStyle(m_lstFile.GetExtendedStyle() | styles);
  m_imgList.Create(18, 16, ILC_COLOR24 | ILC_MASK, 32, 32);
  CMgrDevIcon::LoadTreeImages(&m_imgList, CPathManager::GetInstance()->GetCommonFolder());
  m_lstDevice.SetImageList(&m_imgList, LVSIL_SMALL);
  CRect client;
  m_lstDevice.GetClientRect(&client);
  m_lstDevice.InsertColumn(DEV_COL_NAME, Text(39907), LVCFMT_LEFT, 150);
  m_lstDevice.InsertColumn(DEV_COL_STATE, Text(39909), LVCFMT_LEFT, client.Width() - 90);
  m_lstDevice.InsertColumn(DEV_COL_MARK, L"", LVCFMT_LEFT, 0);
  m_lstFile.InsertColumn(FILE_COL_NAME, Text(39910), LVCFMT_LEFT, 300);
  m_lstFile.InsertColumn(FILE_COL_VERSION, Text(39819), LVCFMT_LEFT, 100);
  m_lstFile.InsertColumn(FILE_COL_STATE, Text(20013), LVCFMT_LEFT, 90);
  // The zero width hides this column. It keeps the full path, by which ChooseFile recognises a
  // file that already has a row, since two folders may hold files of the same name.
  m_lstFile.InsertColumn(FILE_COL_PATH, Text(39773), LVCFMT_LEFT, 0);
  // Registered by the address of the list control; OnDestroy must remove it by the same address
  // while the control still exists.
  CDevCtrlMgr::GetInstance()->AppendCtrl(new CDevListCtrl(&m_lstDevice, this));
  RegisterDropTarget();
  return TRUE;
}

// Runs while the window handle is still valid, which KillTimer needs. Clearing the awaited IDNO
// here keeps a late reply from being posted to a handle that is about to vanish.
void CDlgDevUpgrade::OnDestroy() {
  CDevCtrlMgr::GetInstance()->RemoveCtrl(&m_lstDevice);
  CloseUpload();
  KillTimer(kNoticeTimer);
  StopAwaiting();
  CDlgDevDropBase::OnDestroy();
}

// Takes the text from the V of the first "_V" up to the next underscore. In box_V2.1_full.bin the
// start is 3 and the end 8, so Mid(4, 4) gives V2.1. Without "_V", or without an underscore after
// it, the version is empty.
CString CDlgDevUpgrade::VersionOfFileName(const CString& name) {
  const int start = name.Find(L"_V");
  if (start < 0) return CString();
  const int end = name.Find(L'_', start + 1);
  return end < 0 ? CString() : name.Mid(start + 1, end - start - 1);
}

// Kinds 1 and 2 add every device of the selection one by one, as the
// firmware window does.
void CDlgDevUpgrade::AddDevices(int kind, int id) {
  CWaitCursor wait;
  std::map<int, CDevBase*> devices;
  if (kind == CmdWindow::KIND_ALL) {
    CVMgrDevice::GetInstance()->CopyFiltered(devices, CmdWindow::kEveryStateMask, kTypes13Mask,
                                             CmdWindow::kFeeDueMask);
  } else if (kind == CmdWindow::KIND_GROUP) {
    CmdWindow::CollectGroupDevices(id, devices);
  } else if (kind == CmdWindow::KIND_DEVICE) {
    // While no file is chosen, a device of any type may join. With a file chosen, the device must
    // pass the filter below and have the type m_nRequiredDevType.
    if (m_strFilePath.IsEmpty()) return AddDevice(id);
    CVMgrDevice::GetInstance()->CopyFiltered(devices, CmdWindow::kEveryStateMask, CmdWindow::kEveryTypeMask,
                                             CmdWindow::kFeeDueMask);
    const auto found = devices.find(id);
    if (found != devices.end() && found->second->GetDevType() == m_nRequiredDevType) AddDevice(id);
    return;
  }
  // Each device goes back through the single-device branch, so the type rule for a chosen file
  // holds for groups and for the whole fleet too.
  for (const auto& entry : devices) AddDevices(CmdWindow::KIND_DEVICE, entry.first);
}

// Appends a row only for a known device that is online, has a vehicle and is not listed yet;
// otherwise it returns without a message. The duplicate test compares the device ids kept as item
// data.
void CDlgDevUpgrade::AddDevice(int devId) {
  CDevBase* device = CVMgrDevice::GetInstance()->FindById(devId);
  if (device == nullptr) return;
  for (int row = 0; row < m_lstDevice.GetItemCount(); ++row) {
    if (static_cast<int>(m_lstDevice.GetItemData(row)) == devId) return;
  }
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindOwner(&devId);
  if (vehicle == nullptr || !device->IsOnline()) return;
  CString name;
  name.Format(L"%s(%s)", vehicle->GetName().GetString(), device->GetIdnoText().GetString());
  const int row = m_lstDevice.InsertItem(m_lstDevice.GetItemCount(), name, CMgrDevIcon::GetVehicleImage(vehicle));
  m_lstDevice.SetItemText(row, DEV_COL_STATE, Text(40045));
  // The item data is the row's only link to its device: SendNextNotice reads the id from here to
  // find the vehicle and the device again.
  m_lstDevice.SetItemData(row, static_cast<DWORD_PTR>(devId));
}

void CDlgDevUpgrade::OnBrowse() {
  // The old path is dropped before the dialog opens, so cancelling leaves no file chosen.
  m_strFilePath.Empty();
  UpdateData(FALSE);
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_READONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, kUpgradeFilter,
                     this);
  // Upgrade files come with the operator's downloads, not the program's folder.
  const CString folder = CConfigSelvoINI::GetInstance()->GetDownPath();
  // The structure keeps only a pointer to the text, so the local folder string has to live until
  // DoModal returns.
  dialog.m_ofn.lpstrInitialDir = folder;
  if (dialog.DoModal() != IDOK) return;
  ChooseFile(dialog.GetPathName());
}

// Gives a path one row in the file list however often it is chosen. A row already uploaded is not
// sent again; one whose upload failed is tried again in place; a new path gets a row of its own.
void CDlgDevUpgrade::ChooseFile(const CString& path) {
  m_strFilePath = path;
  UpdateData(FALSE);
  // A newly chosen file puts all device rows back to their initial state text, even when the file
  // itself needs no new upload.
  for (int row = 0; row < m_lstDevice.GetItemCount(); ++row) {
    m_lstDevice.SetItemText(row, DEV_COL_STATE, Text(40045));
    m_lstDevice.SetItemText(row, DEV_COL_MARK, Text(40045));
  }
  for (int row = 0; row < m_lstFile.GetItemCount(); ++row) {
    if (m_lstFile.GetItemText(row, FILE_COL_PATH) != path) continue;
    if (m_lstFile.GetItemData(row) == FILE_UPLOADED) return;
    // Must be set before the message below, because the upload handlers write their state into
    // this row.
    m_nCurFileRow = row;
    m_lstFile.SetItemText(row, FILE_COL_STATE, Text(40051));
    SendMessage(WM_START_UPLOAD_MSG);
    return;
  }
  const CString name = FileNameOfPath(path);
  const int row = m_lstFile.InsertItem(m_lstFile.GetItemCount(), name);
  m_lstFile.SetItemText(row, FILE_COL_VERSION, VersionOfFileName(name));
  m_lstFile.SetItemText(row, FILE_COL_STATE, Text(40051));
  m_lstFile.SetItemText(row, FILE_COL_PATH, path);
  m_lstFile.SetItemData(row, 0);
  m_nCurFileRow = row;
  // SendMessage runs OnStartUpload at once, so the upload has been opened or refused by the time
  // this method returns.
  SendMessage(WM_START_UPLOAD_MSG);
}

// Both buttons switch together. OnRClickList reads the browse button's state to tell whether the
// window is busy.
void CDlgDevUpgrade::EnableButtons(BOOL enable) {
  m_btnBrowse.EnableWindow(enable);
  m_btnOK.EnableWindow(enable);
}

LRESULT CDlgDevUpgrade::OnStartUpload(WPARAM, LPARAM) {
  if (m_strFilePath.IsEmpty()) {
    ShowMsgTip(Text(40047), L"", 0);
    return 0;
  }
  if (m_lstDevice.GetItemCount() == 0) {
    ShowMsgTip(Text(40048), L"", 0);
    return 0;
  }
  // One upload handle is kept at a time: an earlier session is stopped before m_hUpload is filled
  // again.
  CloseUpload();
  const int result = WIROX_ULOpenFile2SvrMD5W(&m_hUpload, m_strFilePath.GetString(), m_cmbFileKind.GetCurSel());
  // Success is judged by the handle; the returned code serves only for the error text.
  if (m_hUpload == nullptr) {
    SetDlgItemText(IDC_UPLOAD_STATUS, Text(40052) + GetErrorCodeText(result));
    if (m_nCurFileRow >= 0) m_lstFile.SetItemText(m_nCurFileRow, FILE_COL_STATE, Text(40057));
    return 0;
  }
  // The callback is set before the start, so that the first progress message already has a
  // receiver.
  WIROX_ULSetUploadMsgCB(m_hUpload, this, &CDlgDevUpgrade::OnUploadMsgCB);
  WIROX_ULStartUpload(m_hUpload);
  m_btnOK.SetWindowText(Text(39919));
  EnableButtons(FALSE);
  return 0;
}

// Only posts the code and its parameter. OnUploadMsg then handles them on the window's own thread,
// where touching controls and closing the session is in order.
void CDlgDevUpgrade::OnUploadMsgCB(int code, int parameter, void* user) {
  const auto* window = static_cast<const CDlgDevUpgrade*>(user);
  if (window != nullptr) ::PostMessageW(window->m_hNotify, 7424, code, parameter);
}

// Stops before it closes, and clears the handle so that a second call does nothing. A null handle
// also tells OnUploadMsg and OnCancel that no upload is running.
void CDlgDevUpgrade::CloseUpload() {
  if (m_hUpload == nullptr) return;
  WIROX_ULStopUpload(m_hUpload);
  WIROX_ULCloseUpload(m_hUpload);
  m_hUpload = nullptr;
}

LRESULT CDlgDevUpgrade::OnUploadMsg(WPARAM wParam, LPARAM lParam) {
  // Messages can still be queued when a session closes; with no session open they are dropped.
  if (m_hUpload == nullptr) return 0;
  const int parameter = static_cast<int>(lParam);
  CString status;
  switch (static_cast<int>(wParam)) {
    case WIROX_TRANSFER_PROGRESS:
      status.Format(L"%s%d%%", Text(40052).GetString(), parameter);
      SetDlgItemText(IDC_UPLOAD_STATUS, status);
      DebugTrace(L"%s", status.GetString());
      break;
    case WIROX_TRANSFER_FINISHED: {
      status.Format(L"%s%d%%", Text(40052).GetString(), 100);
      SetDlgItemText(IDC_UPLOAD_STATUS, status);
      m_btnOK.SetWindowText(Text(39919));
      int fileId = 0;
      char name[kDestNameBytes] = {};
      WIROX_ULGetDestFileName(m_hUpload, &fileId, name);
      if (m_nCurFileRow >= 0) {
        m_lstFile.SetItemText(m_nCurFileRow, FILE_COL_STATE, Text(40056));
        // This mark is what OnClickFileList and SendNotices test before a file may be announced to
        // devices.
        m_lstFile.SetItemData(m_nCurFileRow, FILE_UPLOADED);
      }
      EnableButtons(TRUE);
      CloseUpload();
      m_nCurDevRow = -1;
      break;
    }
    case WIROX_TRANSFER_FAILED:
      // The session is closed before the tip is shown, so progress messages that arrive meanwhile
      // are ignored.
      CloseUpload();
      if (parameter == 2) {
        ShowMsgTip(Text(40055) + GetErrorCodeText(2), L"", 0);
      } else {
        SetDlgItemText(IDC_UPLOAD_STATUS, Text(40052) + GetErrorCodeText(parameter));
        m_btnOK.SetText(Text(40050));
      }
      if (m_nCurFileRow >= 0) {
        m_lstFile.SetItemText(m_nCurFileRow, FILE_COL_STATE, Text(40057));
        // Clearing the mark makes ChooseFile upload the file again when the same path is picked.
        m_lstFile.SetItemData(m_nCurFileRow, 0);
      }
      EnableButtons(TRUE);
      break;
    default:
      break;
  }
  return 0;
}

void CDlgDevUpgrade::OnClickFileList(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // With no row selected the result is -1 and the button keeps its state.
  const int row = m_lstFile.GetNextItem(-1, LVNI_SELECTED);
  if (row >= 0) m_btnOK.EnableWindow(m_lstFile.GetItemData(row) == FILE_UPLOADED);
}

// The notices go one device at a time; each waits for its device's reply
// or its time-out without holding the window.
void CDlgDevUpgrade::SendNotices() {
  // A second run would move m_nCurDevRow while a reply is still awaited for the current row.
  if (IsSendingNotices()) return;
  const int fileRow = m_lstFile.GetNextItem(-1, LVNI_SELECTED);
  if (fileRow < 0) {
    ShowMsgTip(Text(40047), L"", 0);
    return;
  }
  if (m_lstFile.GetItemData(fileRow) != FILE_UPLOADED) return;
  // The file row is remembered for the whole run, so selecting another file between two notices
  // does not change what the later devices are told.
  m_nNoticeFileRow = fileRow;
  m_nCurDevRow = -1;
  SendNextNotice();
}

// Moves on to the next device that can be notified and returns as soon as one notice is under way.
// Rows that fail at once are marked and passed over. With three rows and the second offline, the
// first call sends to row 0; after its reply the next call marks row 1 and sends to row 2; the
// third finds no row left and finishes. An empty list finishes directly.
void CDlgDevUpgrade::SendNextNotice() {
  for (++m_nCurDevRow; m_nCurDevRow < m_lstDevice.GetItemCount(); ++m_nCurDevRow) {
    const int devId = static_cast<int>(m_lstDevice.GetItemData(m_nCurDevRow));
    CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(devId);
    if (vehicle == nullptr) {
      m_lstDevice.SetItemText(m_nCurDevRow, DEV_COL_STATE, Text(39931));
      continue;
    }
    if (!vehicle->IsOnline()) {
      m_lstDevice.SetItemText(m_nCurDevRow, DEV_COL_STATE, Text(10544));
      continue;
    }
    EnableButtons(FALSE);
    m_lstDevice.SetItemText(m_nCurDevRow, DEV_COL_STATE, Text(40051));
    if (StartNotice(CVMgrDevice::GetInstance()->FindById(devId))) return;
    m_lstDevice.SetItemText(m_nCurDevRow, DEV_COL_STATE, Text(40057));
  }
  FinishNotices();
}

// Ends the run: minimised windows are brought back so that the closing tip is seen, and the
// buttons disabled for the run are released.
void CDlgDevUpgrade::FinishNotices() {
  CWnd* main = AfxGetMainWnd();
  if (main != nullptr && main != this && main->GetSafeHwnd() != nullptr && main->IsIconic()) {
    main->ShowWindow(SW_SHOWMAXIMIZED);
  }
  if (IsIconic()) ShowWindow(SW_RESTORE);
  m_nCurDevRow = -1;
  EnableButtons(TRUE);
  ShowMsgTip(Text(40056), L"", 0);
}

// The URL and the Ip element follow the same choice: the second host with the web port if one is
// given, otherwise the login's own base URL and server address. Text values pass through
// NoticeValue; the port is a number and needs no escaping.
CString CDlgDevUpgrade::BuildNotice(int fileRow) {
  const CString fileName = m_lstFile.GetItemText(fileRow, FILE_COL_NAME);
  const _GPSAppInfo* info = CLoginInfo::GetInstance()->GetAppInfo();
  const CString secondHost = ServerText::Decode(info->szSecondHost, CP_ACP, sizeof(info->szSecondHost));
  CString base;
  if (!secondHost.IsEmpty()) {
    base.Format(L"http://%s:%d/", secondHost.GetString(), info->nWebPort);
  } else {
    base = CLoginInfo::GetInstance()->GetWebBaseUrl();
  }
  const CString host = secondHost.IsEmpty() ? CLoginInfo::GetInstance()->GetServerAddr() : secondHost;
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  CString notice;
  notice.Format(
      L"<Message><FileName>%s</FileName><SoftVersion>%s</SoftVersion><Url>%s</Url><Ip>%s</Ip><Port>%d</Port>"
      L"<UserName>%s</UserName><Pwd>%s</Pwd></Message>",
      NoticeValue(fileName).GetString(), NoticeValue(VersionOfFileName(fileName)).GetString(),
      NoticeValue(base + L"devfile/" + fileName).GetString(), NoticeValue(host).GetString(), info->nWebPort,
      NoticeValue(config->GetUpgradeNoticeUser()).GetString(),
      NoticeValue(config->GetUpgradeNoticePassword()).GetString());
  return notice;
}

bool CDlgDevUpgrade::StartNotice(CDevBase* device) {
  if (device == nullptr) return false;
  const CString notice = BuildNotice(m_nNoticeFileRow);
  DebugTrace(L"%s", notice.GetString());
  {
    // The awaited IDNO and the new serial are in place before the send, because the reply may come
    // on the library thread before SendText returns. Set afterwards, such a reply would not be
    // recognised and the device would run into its time-out.
    std::lock_guard<std::mutex> lock(g_noticeLock);
    m_awaitedIdno = device->GetIdno();
    ++m_nNoticeSerial;
  }
  if (ServerText::SendText(device->GetIdno(), notice, this, &CDlgDevUpgrade::OnNoticeReplyCB) != 0) {
    // Nothing is under way after a failed send; leaving the IDNO set would make IsSendingNotices
    // block the next run.
    StopAwaiting();
    return false;
  }
  SetTimer(kNoticeTimer, kReplyWaitMs, nullptr);
  return true;
}

// An empty IDNO is the idle state that IsSendingNotices tests. The lock is needed because the
// library thread compares the same string.
void CDlgDevUpgrade::StopAwaiting() {
  std::lock_guard<std::mutex> lock(g_noticeLock);
  m_awaitedIdno.clear();
}

// The order matters: SendNextNotice may set a new timer and a new awaited IDNO, so the old ones
// have to be cleared first. The state text must also be written before m_nCurDevRow moves on.
void CDlgDevUpgrade::EndNotice(bool delivered) {
  KillTimer(kNoticeTimer);
  StopAwaiting();
  m_lstDevice.SetItemText(m_nCurDevRow, DEV_COL_STATE, Text(delivered ? 40056 : 40057));
  SendNextNotice();
}

// Delivered only when the device took the notice: a reply may refuse it.
LRESULT CDlgDevUpgrade::OnNoticeReply(WPARAM serial, LPARAM result) {
  bool awaited = false;
  {
    // The lock covers only the test. EndNotice takes the same mutex again through StopAwaiting,
    // and std::mutex must not be locked twice by one thread.
    std::lock_guard<std::mutex> lock(g_noticeLock);
    // The serial sorts out replies overtaken by a time-out: if notice 5 timed out and 6 is under
    // way, a queued message with serial 5 is ignored and cannot end 6.
    awaited = !m_awaitedIdno.empty() && static_cast<unsigned>(serial) == m_nNoticeSerial;
  }
  if (awaited) EndNotice(result == 0);
  return 0;
}

void CDlgDevUpgrade::OnTimer(UINT_PTR id) {
  if (id != kNoticeTimer) return CDlgDevDropBase::OnTimer(id);
  // A device that stays silent for the whole wait counts as not delivered, and the chain goes on
  // with the next row.
  if (IsSendingNotices()) EndNotice(false);
}

bool CDlgDevUpgrade::IsSendingNotices() {
  std::lock_guard<std::mutex> lock(g_noticeLock);
  return !m_awaitedIdno.empty();
}

// Library thread: a reply of the awaited device is handed to the window.
void CDlgDevUpgrade::OnNoticeReplyCB(void* message, void* user) {
  const auto* window = static_cast<const CDlgDevUpgrade*>(user);
  {
    // Membership is tested before the window is read, and the lock is held until the message is
    // posted, so the destructor cannot finish in between.
    std::lock_guard<std::mutex> lock(g_noticeLock);
    const char* idno = message != nullptr ? WIROX_MCMsgGetIdno(message) : nullptr;
    if (g_noticeWindows.count(window) != 0 && idno != nullptr && window->m_awaitedIdno == idno) {
      ::PostMessageW(window->m_hNotify, WM_NOTICE_REPLY_MSG, window->m_nNoticeSerial, WIROX_MCMsgGetResult(message));
    }
  }
  // The message is released whether or not it was forwarded; its result has been copied into the
  // posted message by then.
  if (message != nullptr) WIROX_MCReleaseMsg(message);
}

// Hides the window instead of destroying it, so a run of notices carries on in the background. A
// running upload is stopped, but only after the operator confirms.
void CDlgDevUpgrade::OnCancel() {
  if (m_hUpload != nullptr) {
    if (ShowMsgTip(Text(40049), L"", 1) != IDOK) return;
    CloseUpload();
  }
  ShowWindow(SW_HIDE);
}

void CDlgDevUpgrade::OnRClickList(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // The browse button is disabled during an upload and a notice run, so the menu cannot remove
  // rows that m_nCurDevRow still counts on.
  if (m_btnBrowse.IsWindowEnabled()) CmdWindow::ShowListMenu(m_lstDevice, this);
}

void CDlgDevUpgrade::OnDeleteSelected() { CmdWindow::DeleteSelectedRows(m_lstDevice); }

void CDlgDevUpgrade::OnDeleteAll() { m_lstDevice.DeleteAllItems(); }

// Clears the device side and the chosen path but leaves the file list alone, so files already
// uploaded can still be selected.
void CDlgDevUpgrade::Reset() {
  m_strFilePath.Empty();
  m_nRequiredDevType = -1;
  m_lstDevice.DeleteAllItems();
  m_btnOK.SetText(Text(39908));
  EnableButtons(TRUE);
  SetDlgItemText(IDC_UPLOAD_STATUS, L"");
  UpdateData(FALSE);
}

void ResetDevUpgradeDlg(CDlgDevUpgrade* window) {
  // Before the window is created its controls do not exist, so there is nothing to reset.
  if (window == nullptr || window->GetSafeHwnd() == nullptr) return;
  window->Reset();
}
