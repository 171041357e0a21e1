/*
 * Runs the dialog that shows and changes one device's parameters through the pages of a plug-in.
 * When the plug-in works on a configuration file, the parameters are downloaded to temporary file
 * 1 and shown, the edits are saved to temporary file 2 and uploaded, and the device is then told
 * to take the upload. Otherwise the plug-in drives the exchange itself through two static entry
 * points that block until the outcome is known. Library callbacks report by posting window
 * messages, whose handlers move on the stages; m_hDownload, m_hUpload and m_hSetCfg tell by being
 * non-null which stage is running.
 */
#include "DlgParamerConf.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "CodeText.h"
#include "DevBase.h"
#include "DlgLoading.h"
#include "DlgPrarmerConfDevSel.h"
#include "DlgSendOfflineDevConf.h"
#include "AutoLock.h"
#include "DlgWaiting.h"
#include "Language.h"
#include "McReply.h"
#include "MsgTip.h"
#include "PluginDeviceConfigMgr.h"
#include "ProgramResources.h"
#include "TransparentStatic.h"
#include "VMgrDevice.h"
#include "VersionsMgr.h"
#include "wirox.h"
#include "wirox_tasks.h"

namespace {

// Every transparent request takes the next number; a request's failure is
// told only while no later one has started.
std::atomic<int> g_nTransparentCount{0};

constexpr wchar_t kTempPrefix[] = L"vekclientbmp";
constexpr int kTextNothingModified = 60036;
// Locked as a group while a download runs. Close is left out, so the user can still abandon the
// download.
constexpr int kShownButtons[] = {CDlgParamerConf::IDC_MULTI_SAVE, CDlgParamerConf::IDC_CONFIGURE,
                                 CDlgParamerConf::IDC_IMPORT, CDlgParamerConf::IDC_EXPORT};

// GetTempFileNameW with a unique number of 0 also creates the empty file, so a path from here
// stands for a file on disk that has to be deleted. The buffer must hold MAX_PATH characters.
void MakeParamTempFile(WCHAR* path) {
  WCHAR folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  GetTempFileNameW(folder, kTempPrefix, 0, path);
}

void HideWaiting() { CDlgWaiting::GetInstance()->Show(FALSE); }

void ShowWaiting() { CDlgWaiting::GetInstance()->ShowWaitingWindow(CDlgParamerConf::kTransferWaitMs, TRUE); }

// The result is a temporary that lives until the end of the calling expression, so the pointer a
// plug-in or the library receives is good for the length of that call.
CStringA AnsiPath(const WCHAR* path) { return CStringA(path); }

}  // namespace

BEGIN_MESSAGE_MAP(CDlgParamerConf, CDlgPopupBase)
ON_BN_CLICKED(CDlgParamerConf::IDC_CONFIGURE, OnConfigure)
ON_BN_CLICKED(CDlgParamerConf::IDC_MULTI_SAVE, OnMultiSave)
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
ON_MESSAGE(CDlgParamerConf::WM_DEVCFG_DOWNLOAD_MSG, OnDownloadMsg)
ON_MESSAGE(CDlgParamerConf::WM_DEVCFG_UPLOAD_MSG, OnUploadMsg)
ON_MESSAGE(CDlgParamerConf::WM_DEVCFG_SET_MSG, OnSetMsg)
ON_MESSAGE(CDlgParamerConf::WM_DEVCFG_REPLY, OnReply)
ON_MESSAGE(CDlgParamerConf::WM_DEVCFG_REPLY2, OnReply2)
ON_MESSAGE(CDlgParamerConf::WM_DEVCFG_SHOW_PAGES, OnShowPages)
END_MESSAGE_MAP()

CDlgParamerConf::CDlgParamerConf(int devId, int mode, CWnd* pParent)
    : CDlgPopupBase(IDD, pParent), m_nDevId(devId), m_nMode(mode) {
  RegisterProgramResources();
  // An auto-reset event, not signalled at first: one SetEvent in ReplyCB releases one wait and
  // leaves nothing behind for the next.
  m_hReplyEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

// Repeats the clean-up of OnDestroy for a dialog whose window was never created. The close
// functions and DeleteTempFiles clear what they release, so running them a second time does
// nothing.
CDlgParamerConf::~CDlgParamerConf() {
  CloseDownload();
  CloseUpload();
  CloseSetDevCfg();
  DeleteTempFiles();
  if (m_hRequest != nullptr) WIROX_MCReleaseHandle(m_hRequest);
  if (m_hReplyEvent != nullptr) CloseHandle(m_hReplyEvent);
}

void CDlgParamerConf::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_MULTI_SAVE, m_btnMultiSave);
  DDX_Control(pDX, IDC_CONFIGURE, m_btnConfigure);
  DDX_Control(pDX, IDCANCEL, m_btnClose);
  DDX_Control(pDX, IDC_IMPORT, m_btnImport);
  DDX_Control(pDX, IDC_EXPORT, m_btnExport);
}

// Looks the device up by id at each use instead of keeping a pointer, so callers must be ready for
// null.
CDevBase* CDlgParamerConf::FindDevice() const { return CVMgrDevice::GetInstance()->FindById(m_nDevId); }

// Gives an empty string when the device or its number is missing. The copy keeps the characters
// valid for the library call it is passed to.
std::string CDlgParamerConf::DeviceIdno() const {
  CDevBase* device = FindDevice();
  return device != nullptr && device->GetIdno() != nullptr ? device->GetIdno() : "";
}

// Tells the two ways of working apart: with a file this dialog runs the transfers and reports
// their outcome, without one the plug-in starts them and RunFileTransfer reports.
bool CDlgParamerConf::LoadsConfigFile() const { return m_pPlugin != nullptr && m_pPlugin->IsLoadConfigFile() != 0; }

BOOL CDlgParamerConf::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  // The static callbacks post to this stored handle, so it has to be set before the first transfer
  // starts.
  m_hNotify = GetSafeHwnd();
  ModifyStyleEx(WS_EX_CONTROLPARENT, 0);
  m_btnImport.ShowWindow(SW_HIDE);
  m_btnExport.ShowWindow(SW_HIDE);
  for (CCxTextButton* button : {&m_btnConfigure, &m_btnClose, &m_btnImport, &m_btnExport}) button->SetImages();
  m_btnMultiSave.SetImages();
  CDevBase* device = FindDevice();
  SetWindowText((device != nullptr ? device->GetVehicleName() : CString()) + L" - " + LangText(60014));
  m_btnMultiSave.SetWindowText(LangText(60013));
  m_btnConfigure.SetWindowText(LangText(60007));
  m_btnClose.SetWindowText(LangText(10003));
  m_btnImport.SetWindowText(LangText(60024));
  m_btnExport.SetWindowText(LangText(60025));
  SetDlgItemText(IDC_HINT, LangText(60027));

  if (m_pRegistry == nullptr) m_pRegistry = CPluginDeviceConfigMgr::GetInstance();
  if (device != nullptr) {
    m_pPlugin = m_pRegistry->FindEntity(static_cast<int8_t>(device->GetProtocol()),
                                        static_cast<int8_t>(device->GetFactoryType()), m_nMode);
  }
  // FindEntity was asked only with a device in hand, and the code after this return relies on that
  // device. Without a plug-in the dialog stays open but starts no transfer.
  if (m_pPlugin == nullptr) {
    m_btnMultiSave.EnableWindow(FALSE);
    m_btnConfigure.EnableWindow(FALSE);
    return TRUE;
  }
  // A plug-in may leave these functions out, hence the null tests. Channel count and device type
  // are passed on before the pages are displayed.
  if (m_pPlugin->MDVR_SetDevChannelNum != nullptr) m_pPlugin->MDVR_SetDevChannelNum(device->GetChannelCount());
  if (m_pPlugin->MDVR_SetDevType != nullptr) {
    m_pPlugin->MDVR_SetDevType(static_cast<int8_t>(device->GetDevInfo()->ucFactoryDevType));
  }
  const int width = m_pPlugin->MDVR_GetDisplayWidth != nullptr ? m_pPlugin->MDVR_GetDisplayWidth() : 0;
  const int height = m_pPlugin->MDVR_GetDisplayHeight != nullptr ? m_pPlugin->MDVR_GetDisplayHeight() : 0;
  // Both sizes must be given: a plug-in that reports a width of 800 and a height of 0 keeps the
  // size of the dialog template.
  if (width != 0 && height != 0) {
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER);
    CenterWindow();
  }
  // With a file the pages have to wait for the download, and OnDownloadMsg shows them. Without one
  // the plug-in brings its own buttons and status, so those of the dialog are hidden.
  if (LoadsConfigFile()) {
    ShowWaiting();
    StartDownload();
  } else {
    m_btnMultiSave.ShowWindow(SW_HIDE);
    m_btnConfigure.ShowWindow(SW_HIDE);
    m_btnClose.ShowWindow(SW_HIDE);
    GetDlgItem(IDC_HINT)->ShowWindow(SW_HIDE);
    // Posted, not called: the message is handled once OnInitDialog has returned, and by then the
    // plug-in has received its two callbacks from the call below.
    PostMessage(WM_DEVCFG_SHOW_PAGES);
    m_pPlugin->MDVR_SetConfigFunction(&CDlgParamerConf::DoTransparentConfig, &CDlgParamerConf::DoFileTransfer,
                                      this);
  }
  SetForegroundWindow();
  return TRUE;
}

// Static controls get a hollow brush and so never erase their old text themselves, which is why
// SetStatusText has to redraw the parent's area.
HBRUSH CDlgParamerConf::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor == CTLCOLOR_STATIC) {
    pDC->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  }
  return CDlgPopupBase::OnCtlColor(pDC, pWnd, nCtlColor);
}

// A text id of 0 clears the line.
void CDlgParamerConf::SetStatus(int textId) { SetStatusText(textId != 0 ? LangText(textId) : CString()); }

// The hint and the status line below the pages are drawn without a
// background: a new status redraws both over the dialog's own background.
void CDlgParamerConf::SetStatusText(const CString& text) {
  SetDlgItemText(IDC_STATUS, text);
  CTransparentStatic::RedrawParentArea(GetDlgItem(IDC_HINT));
  CTransparentStatic::RedrawParentArea(GetDlgItem(IDC_STATUS));
}

void CDlgParamerConf::EnableActions(BOOL enable) {
  for (int id : kShownButtons) GetDlgItem(id)->EnableWindow(enable);
}

// The buttons beside Configure, locked while an upload or a write runs.
void CDlgParamerConf::EnableOtherButtons(BOOL enable) {
  for (int id : {IDC_MULTI_SAVE, IDC_IMPORT, IDC_EXPORT}) GetDlgItem(id)->EnableWindow(enable);
}

void CDlgParamerConf::SetConfigureCaption(int textId) { m_btnConfigure.SetWindowText(LangText(textId)); }

// The window came from the plug-in, which may have destroyed it since, so the handle is checked
// before use.
void CDlgParamerConf::EnablePage(BOOL enable) {
  if (m_hPageWnd != nullptr && ::IsWindow(m_hPageWnd)) ::EnableWindow(m_hPageWnd, enable);
}

// Download of the device's parameters into temporary file 1 (or the file a
// plug-in named).
void CDlgParamerConf::StartDownload() {
  // One download at a time: a second call leaves the running one and its target file alone.
  if (m_hDownload != nullptr) return;
  const WCHAR* target = m_szPluginFile;
  // Both temporary files are made here, although file 2 is filled only when the edits are saved.
  // Without a configuration file the target is the path that RunFileTransfer stored.
  if (LoadsConfigFile()) {
    MakeParamTempFile(m_szTempFile1);
    MakeParamTempFile(m_szTempFile2);
    target = m_szTempFile1;
  }
  // The target has to be open before the session starts, because the data callback writes straight
  // into it. CREATE_ALWAYS empties the file, which matches m_nTargetEnd starting at 0.
  m_hTarget = CreateFileW(target, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  m_nTargetEnd = 0;
  SetStatus(60001);
  EnableActions(FALSE);
  WIROX_DLOpenGetDevCfg(&m_hDownload, DeviceIdno().c_str());
  WIROX_DLSetGetDCfgMsgCB(m_hDownload, this, &CDlgParamerConf::DownloadMsgCB);
  WIROX_DLSetGetDCfgDataCB(m_hDownload, this, &CDlgParamerConf::DownloadDataCB);
  WIROX_DLStartGetDevCfg(m_hDownload);
}

// Stops the session before closing the file, since the data callback writes to that handle.
// Setting both members back also ends the loop in WaitTransferEnd and makes a repeated call
// harmless.
void CDlgParamerConf::CloseDownload() {
  if (m_hDownload != nullptr) {
    WIROX_DLStopGetDevCfg(m_hDownload);
    WIROX_DLCloseGetDevCfg(m_hDownload);
    m_hDownload = nullptr;
  }
  if (m_hTarget != INVALID_HANDLE_VALUE) {
    CloseHandle(m_hTarget);
    m_hTarget = INVALID_HANDLE_VALUE;
  }
}

void CALLBACK CDlgParamerConf::DownloadMsgCB(int code, int value, void* user) {
  auto* window = static_cast<CDlgParamerConf*>(user);
  ::PostMessageW(window->m_hNotify, WM_DEVCFG_DOWNLOAD_MSG, static_cast<WPARAM>(code), value);
}

// Writes inside the callback instead of posting, so the library's buffer need not outlive the
// call.
void CALLBACK CDlgParamerConf::DownloadDataCB(const char* data, int length, int offset, void* user) {
  static_cast<CDlgParamerConf*>(user)->WriteChunk(data, length, offset);
}

// Chunks may come in any order: each lands at its offset, gaps are zeros.
void CDlgParamerConf::WriteChunk(const char* data, int length, int offset) {
  if (m_hTarget == INVALID_HANDLE_VALUE || data == nullptr || length <= 0 || offset < 0) return;
  DWORD written = 0;
  // With 100 bytes written, a chunk of 50 at offset 300 first puts 200 zeros at 100 to 299, which
  // leaves the file pointer at 300, and then the data; the end becomes 350. A later chunk of 200
  // at offset 100 seeks back and replaces the zeros, and the end stays 350.
  if (offset > m_nTargetEnd) {
    SetFilePointer(m_hTarget, static_cast<LONG>(m_nTargetEnd), nullptr, FILE_BEGIN);
    const std::vector<char> zeros(static_cast<size_t>(offset - m_nTargetEnd), 0);
    WriteFile(m_hTarget, zeros.data(), static_cast<DWORD>(zeros.size()), &written, nullptr);
  } else {
    SetFilePointer(m_hTarget, offset, nullptr, FILE_BEGIN);
  }
  WriteFile(m_hTarget, data, static_cast<DWORD>(length), &written, nullptr);
  m_nTargetEnd = std::max<int64_t>(m_nTargetEnd, static_cast<int64_t>(offset) + length);
}

LRESULT CDlgParamerConf::OnDownloadMsg(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case WIROX_GETCFG_FINISHED:
      HideWaiting();
      // Closes the target before ShowPages hands its path to the plug-in, so the file is complete
      // and no longer held open for writing.
      CloseDownload();
      EnableActions(TRUE);
      SetStatus(0);
      if (LoadsConfigFile()) {
        HideWaiting();
        ShowPages();
      } else {
        // RunFileTransfer reads this result as soon as its wait sees that the download handle is
        // gone.
        m_bResult = TRUE;
        HideWaiting();
      }
      return 0;
    case WIROX_GETCFG_RUNNING:
      SetStatus(60001);
      return 0;
    case WIROX_GETCFG_FAILED: {
      HideWaiting();
      SetStatus(60002);
      CloseDownload();
      CloseUpload();
      CloseSetDevCfg();
      m_bResult = FALSE;
      m_nErrorCode = static_cast<int>(lParam);
      // Here the plug-in is waiting in RunFileTransfer, which shows the error itself; a message
      // from here would tell it twice.
      if (!LoadsConfigFile()) {
        HideWaiting();
        return 0;
      }
      HideWaiting();
      const int code = static_cast<int>(lParam);
      ShowFailure(code == kUnsupportedCode ? LangText(10525) + LangText(63012) : GetErrorMessage(code));
      // No session is open any more, so CanClose has nothing to ask about.
      SendMessage(WM_SYSCOMMAND, SC_CLOSE);
      return 0;
    }
    default:
      return 0;
  }
}

void CDlgParamerConf::ShowFailure(const CString& text) { ShowMsgTip(text, L"", 0); }

// The plug-in builds its pages inside the frame control, and the window it returns is kept so that
// EnablePage can lock it during a transfer.
void CDlgParamerConf::ShowPages() {
  if (m_pPlugin != nullptr) {
    m_hPageWnd = m_pPlugin->MDVR_DisplayConfig != nullptr
                     ? m_pPlugin->MDVR_DisplayConfig(GetDlgItem(IDC_FRAME)->GetSafeHwnd(), AnsiPath(m_szTempFile1))
                     : nullptr;
  }
  CenterWindow();
  SetForegroundWindow();
}

LRESULT CDlgParamerConf::OnShowPages(WPARAM, LPARAM) {
  ShowPages();
  // The plug-in is marked active only on this way in; OnDestroy removes the mark if it still
  // belongs to this plug-in.
  if (m_pRegistry != nullptr) m_pRegistry->SetActiveEntity(m_pPlugin);
  return 0;
}

// One button starts, pauses and resumes, and the order of the tests decides which. A running write
// or upload is paused first, then a paused one is resumed, and only with neither does a new save
// begin.
void CDlgParamerConf::OnConfigure() {
  if (m_pPlugin == nullptr) return;
  if (m_hSetCfg != nullptr) {
    // Pausing closes the session for good. The upload's destination stays in m_nDestValue and
    // m_szDestName, so resuming opens a new write without sending the file again.
    CloseSetDevCfg();
    EnableOtherButtons(TRUE);
    SetConfigureCaption(60007);
    SetStatus(60010);
    m_bSetPaused = TRUE;
  } else if (m_hUpload != nullptr) {
    CloseUpload();
    SetConfigureCaption(60007);
    EnableOtherButtons(TRUE);
    SetStatus(60011);
    m_bUploadPaused = TRUE;
  } else if (m_bSetPaused) {
    m_bSetPaused = FALSE;
    SetConfigureCaption(60012);
    StartSetDevCfg();
  } else if (m_bUploadPaused) {
    m_bUploadPaused = FALSE;
    SetConfigureCaption(60012);
    EnableOtherButtons(FALSE);
    // A resumed upload starts again with a new session on temporary file 2, which still holds the
    // saved edits.
    StartParamFileUpload(true);
  } else {
    if (m_pPlugin->MDVR_ActivePage == nullptr || m_pPlugin->MDVR_ActivePage() == 0) return;
    // A result other than 0 means that the plug-in has put something to send into temporary file
    // 2; 0 ends in the message that nothing was modified.
    if (m_pPlugin->MDVR_SaveLocalCfgFile != nullptr &&
        m_pPlugin->MDVR_SaveLocalCfgFile(AnsiPath(m_szTempFile2), 0) != 0) {
      if (LoadsConfigFile()) ShowWaiting();
      StartParamFileUpload(false);
      SetConfigureCaption(60012);
      EnableOtherButtons(FALSE);
    } else {
      // The hint below the pages says what Apply sends; this says that it sent nothing.
      SetStatus(kTextNothingModified);
      ShowMsgTip(LangText(kTextNothingModified), L"", 0);
    }
  }
}

// Sends temporary file 2 after ending an earlier upload. The flag chooses between the library's
// narrow and wide open functions.
void CDlgParamerConf::StartParamFileUpload(bool ansiPath) {
  CloseUpload();
  if (ansiPath) {
    WIROX_ULOpenDevParamFile(&m_hUpload, AnsiPath(m_szTempFile2));
  } else {
    WIROX_ULOpenDevParamFileW(&m_hUpload, m_szTempFile2);
  }
  WIROX_ULSetUploadMsgCB(m_hUpload, this, &CDlgParamerConf::UploadMsgCB);
  WIROX_ULStartUpload(m_hUpload);
}

void CDlgParamerConf::CloseUpload() {
  if (m_hUpload == nullptr) return;
  WIROX_ULStopUpload(m_hUpload);
  WIROX_ULCloseUpload(m_hUpload);
  m_hUpload = nullptr;
}

void CALLBACK CDlgParamerConf::UploadMsgCB(int code, int value, void* user) {
  auto* window = static_cast<CDlgParamerConf*>(user);
  ::PostMessageW(window->m_hNotify, WM_DEVCFG_UPLOAD_MSG, static_cast<WPARAM>(code), value);
}

LRESULT CDlgParamerConf::OnUploadMsg(WPARAM wParam, LPARAM lParam) {
  if (m_hUpload == nullptr) return 0;  // a stopped upload's late messages
  switch (wParam) {
    case WIROX_TRANSFER_PROGRESS:
      SetStatus(60004);
      // Locks the pages while the file is being sent; the end of the write or a failure unlocks
      // them.
      EnablePage(FALSE);
      return 0;
    case WIROX_TRANSFER_FINISHED:
      SetStatus(60005);
      std::memset(m_szDestName, 0, sizeof(m_szDestName));
      // The name has to be fetched while the upload handle is still open. The buffer is cleared
      // before and its last byte set to zero after, so it is terminated whatever length comes
      // back.
      WIROX_ULGetDestFileName(m_hUpload, &m_nDestValue, m_szDestName);
      m_szDestName[sizeof(m_szDestName) - 1] = '\0';
      // The write is opened in the same handler that closes the upload, so WaitTransferEnd never
      // sees both handles null between the two stages and does not return early.
      CloseUpload();
      StartSetDevCfg();
      return 0;
    case WIROX_TRANSFER_FAILED:
      HideWaiting();
      SetConfigureCaption(60007);
      EnablePage(TRUE);
      EnableOtherButtons(TRUE);
      CloseUpload();
      m_bResult = FALSE;
      m_nErrorCode = static_cast<int>(lParam);
      HideWaiting();
      if (LoadsConfigFile()) ShowFailure(GetErrorMessage(m_nErrorCode));
      return 0;
    default:
      return 0;
  }
}

// Needs the destination value and name of a finished upload, either the one just ended or the one
// before a pause.
void CDlgParamerConf::StartSetDevCfg() {
  CloseSetDevCfg();
  WIROX_ULOpenSetDevCfg(&m_hSetCfg, DeviceIdno().c_str(), m_nDestValue, m_szDestName);
  WIROX_ULSetSetDCfgMsgCB(m_hSetCfg, this, &CDlgParamerConf::SetCfgMsgCB);
  WIROX_ULStartSetDevCfg(m_hSetCfg);
}

void CDlgParamerConf::CloseSetDevCfg() {
  if (m_hSetCfg == nullptr) return;
  WIROX_ULStopSetDevCfg(m_hSetCfg);
  WIROX_ULCloseSetDevCfg(m_hSetCfg);
  m_hSetCfg = nullptr;
}

void CALLBACK CDlgParamerConf::SetCfgMsgCB(int code, int value, void* user) {
  auto* window = static_cast<CDlgParamerConf*>(user);
  ::PostMessageW(window->m_hNotify, WM_DEVCFG_SET_MSG, static_cast<WPARAM>(code), value);
}

LRESULT CDlgParamerConf::OnSetMsg(WPARAM wParam, LPARAM lParam) {
  // Messages posted before the session was closed can still be in the queue; without this test a
  // paused write could be reported as finished or failed.
  if (m_hSetCfg == nullptr) return 0;
  switch (wParam) {
    case WIROX_TRANSFER_PROGRESS:
      if (LoadsConfigFile()) {
        CString text;
        text.Format(L"%s%d%%", LangText(60026).GetString(), static_cast<int>(lParam));
        SetStatusText(text);
      }
      return 0;
    case WIROX_TRANSFER_FINISHED:
      HideWaiting();
      // Clearing the handle ends the wait in RunFileTransfer, but the loop tests it only after
      // this handler has returned, when m_bResult is set as well.
      CloseSetDevCfg();
      SetConfigureCaption(60007);
      EnablePage(TRUE);
      EnableOtherButtons(TRUE);
      SetStatus(60021);
      m_bResult = TRUE;
      if (LoadsConfigFile()) ShowMsgTip(LangText(60008), L"", 0);
      HideWaiting();
      return 0;
    case WIROX_TRANSFER_FAILED:
      HideWaiting();
      CloseSetDevCfg();
      SetConfigureCaption(60007);
      EnablePage(TRUE);
      EnableOtherButtons(TRUE);
      SetStatus(60006);
      m_bResult = FALSE;
      m_nErrorCode = static_cast<int>(lParam);
      if (LoadsConfigFile()) ShowMsgTip(GetErrorCodeText(m_nErrorCode), L"", 0);
      HideWaiting();
      return 0;
    default:
      return 0;
  }
}

// The edits go to many devices as an offline task; clients of the older
// generation wrote them to each device at once instead.
void CDlgParamerConf::OnMultiSave() {
  if (m_pPlugin == nullptr) return;
  if (CVersionsMgr::GetInstance()->IsNewVersion() == 0) {
    ConfigureManyDevices(m_pPlugin, CString(m_szTempFile2), this);
    return;
  }
  // The files still belong to this dialog, which deletes them when it closes; the modal call keeps
  // it open while they are in use.
  CDlgSendOfflineDevConf dialog(m_pPlugin, CString(m_szTempFile2), CString(m_szTempFile1), this);
  dialog.DoModal();
}

// The plug-in calls this with the dialog as its user pointer. It returns 1 when the reply was
// filled in and 0 for a failure.
int WINAPI CDlgParamerConf::DoTransparentConfig(int command, const DevCfgBuffer* request, DevCfgBuffer* reply,
                                                void* user) {
  auto* window = static_cast<CDlgParamerConf*>(user);
  return window != nullptr ? window->RunTransparentConfig(command, request, reply) : 0;
}

// Sends one request and waits for its reply in a modal loading dialog, so messages keep running
// and a page may start another request before this one returns. Results pass between ReplyCB and
// this method under m_ReplyLock.
int CDlgParamerConf::RunTransparentConfig(int command, const DevCfgBuffer* request, DevCfgBuffer* reply) {
  const int number = ++g_nTransparentCount;
  {
    CAutoLock guard(&m_ReplyLock);
    m_bResult = FALSE;
    // Preset, so a wait that runs out without a reply is reported as such and not with the code of
    // an earlier request.
    m_nErrorCode = kNoReplyCode;
  }
  DevCfgBuffer sent = {};
  if (request != nullptr) {
    // Limits the length to the buffer: -5 becomes 0, and anything above kDataSize becomes
    // kDataSize. The bytes beyond it stay zero.
    sent.nLength = std::max(0, std::min<int32_t>(request->nLength, DevCfgBuffer::kDataSize));
    std::memcpy(sent.szData, request->szData, static_cast<size_t>(sent.nLength));
  }
  void* previous = nullptr;
  {
    CAutoLock guard(&m_ReplyLock);
    // Detached under the lock, so ReplyCB drops replies that come before the new handle is in
    // place. The release happens outside the lock, which ReplyCB may be waiting for.
    previous = m_hRequest;
    m_hRequest = nullptr;
  }
  if (previous != nullptr) WIROX_MCReleaseHandle(previous);
  // A late reply to the previous request may have left the event signalled, which would end the
  // new wait at once.
  ResetEvent(m_hReplyEvent);
  void* handle = nullptr;
  int called = 0;
  {
    // The reply may come before the call returns: the handle is in place
    // before the callback can look at it.
    CAutoLock guard(&m_ReplyLock);
    called = WIROX_MCTransparentConfig(DeviceIdno().c_str(), command, &sent, this, &CDlgParamerConf::ReplyCB, &handle);
    m_hRequest = handle;
  }
  CDlgLoading loading(this);
  loading.SetWaitParams(m_hReplyEvent, kTransparentWaitMs, nullptr);
  // The loading dialog lives on this stack frame. Putting the outer pointer back keeps OnReply
  // from closing a dialog that is gone, and gives an interrupted outer request its own dialog
  // again.
  CDlgLoading* outer = m_pLoading;
  m_pLoading = &loading;
  loading.DoModal();
  m_pLoading = outer;

  BOOL result = FALSE;
  int error = 0;
  {
    CAutoLock guard(&m_ReplyLock);
    result = m_bResult;
    error = m_nErrorCode;
    if (called == 0 && result && reply != nullptr) *reply = m_Reply;
  }
  if (called == 0 && result) return 1;
  // If request 7 starts while 6 is waiting, the counter stands at 7 and the failure of 6 is not
  // shown. A refused call takes precedence over the reply's code.
  if (g_nTransparentCount.load() == number) ShowFailure(GetErrorMessage(called != 0 ? called : error));
  return 0;
}

// Stores the reply under the lock and then wakes the waiting request. A message is released once
// on either path, whether or not its content was used.
void CDlgParamerConf::ReplyCB(void* message, void* user) {
  auto* window = static_cast<CDlgParamerConf*>(user);
  if (window == nullptr) {
    if (message != nullptr) WIROX_MCReleaseMsg(message);
    return;
  }
  {
    CAutoLock guard(&window->m_ReplyLock);
    // Without a request handle nobody waits for the reply: the request was detached or the window
    // destroyed.
    if (message != nullptr && window->m_hRequest != nullptr) {
      const int code = WIROX_MCMsgGetResult(message);
      int length = 0;
      const void* data = WIROX_MCMsgGetData(message, &length);
      // The reply must cover a whole DevCfgBuffer. Shorter data counts as a failure even with code
      // 0, and is then reported as kNoReplyCode.
      if (code == 0 && data != nullptr && length >= static_cast<int>(sizeof(DevCfgBuffer))) {
        std::memcpy(&window->m_Reply, data, sizeof(DevCfgBuffer));
        // The length comes from the device's reply, so it is limited before a plug-in uses it to
        // read the data.
        window->m_Reply.nLength = std::max(0, std::min<int32_t>(window->m_Reply.nLength, DevCfgBuffer::kDataSize));
        window->m_bResult = TRUE;
      } else {
        window->m_bResult = FALSE;
        window->m_nErrorCode = code != 0 ? code : kNoReplyCode;
      }
    }
  }
  if (message != nullptr) WIROX_MCReleaseMsg(message);
  // Signalled after the result is stored: the event ends the loading dialog's wait, and the posted
  // message lets OnReply close it.
  SetEvent(window->m_hReplyEvent);
  ::PostMessageW(window->m_hNotify, WM_DEVCFG_REPLY, 0, 0);
}

LRESULT CDlgParamerConf::OnReply(WPARAM, LPARAM) {
  if (m_pLoading != nullptr) m_pLoading->Close();
  return 0;
}

LRESULT CDlgParamerConf::OnReply2(WPARAM wParam, LPARAM) {
  ShowFailure(GetErrorMessage(static_cast<int>(wParam)));
  if (m_pLoading != nullptr) m_pLoading->Close();
  return 0;
}

int WINAPI CDlgParamerConf::DoFileTransfer(int direction, const char* path, void* user) {
  auto* window = static_cast<CDlgParamerConf*>(user);
  return window != nullptr ? window->RunFileTransfer(direction, path) : 0;
}

// Sends the file to the device when direction is not 0 and fetches into it when it is 0. The call
// returns after the transfer has ended; if the dialog is closed first, the result stays FALSE.
int CDlgParamerConf::RunFileTransfer(int direction, const char* path) {
  const CString wide(path != nullptr ? path : "");
  if (direction != 0) {
    wcsncpy(m_szTempFile2, wide, MAX_PATH - 1);
    m_bResult = FALSE;
    StartParamFileUpload(false);
    ShowWaiting();
    WaitTransferEnd(direction);
    ShowMsgTip(m_bResult ? LangText(60034) : GetErrorMessage(m_nErrorCode), L"", 0);
    return m_bResult;
  }
  // The fetched file goes to the plug-in's own path, which DeleteTempFiles leaves alone.
  wcsncpy(m_szPluginFile, wide, MAX_PATH - 1);
  m_bResult = FALSE;
  StartDownload();
  ShowWaiting();
  WaitTransferEnd(direction);
  ShowMsgTip(m_bResult ? LangText(60035) : GetErrorMessage(m_nErrorCode), L"", 0);
  return m_bResult;
}

// The transfer's messages come to this window; they are run here until the
// transfer has ended, so the plug-in gets its answer when it is known.
void CDlgParamerConf::WaitTransferEnd(int direction) {
  auto running = [this, direction] {
    // Sending has two stages, so both the upload and the write count as running.
    return direction == 0 ? m_hDownload != nullptr : m_hUpload != nullptr || m_hSetCfg != nullptr;
  };
  MSG msg;
  while (running() && !m_bClosed) {
    // GetMessageW took the quit message out of the queue; it is posted again so that the outer
    // message loops end too.
    if (!::GetMessageW(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

BOOL CDlgParamerConf::CanClose() {
  struct Running {
    void* CDlgParamerConf::*session;
    int question;
  };
  const Running sessions[] = {{&CDlgParamerConf::m_hDownload, 60022},
                              {&CDlgParamerConf::m_hUpload, 60017},
                              {&CDlgParamerConf::m_hSetCfg, 60018}};
  // Asks about the first running session only. Refusing keeps the dialog and the transfer;
  // agreeing closes all three, because an upload may have become a write while the question was
  // open.
  for (const Running& running : sessions) {
    if (this->*running.session == nullptr) continue;
    if (ShowMsgTip(LangText(running.question), L"", 1) != IDOK) return FALSE;
    CloseDownload();
    CloseUpload();
    CloseSetDevCfg();
    return TRUE;
  }
  DeleteTempFiles();
  return TRUE;
}

// An empty path means there is no file. Paths are emptied after deletion, so the several calls on
// the way out do the work once.
void CDlgParamerConf::DeleteTempFiles() {
  for (WCHAR* path : {m_szTempFile1, m_szTempFile2}) {
    if (path[0] == L'\0') continue;
    DeleteFileW(path);
    path[0] = L'\0';
  }
}

void CDlgParamerConf::OnCancel() {
  if (!CanClose()) return;
  // Ends the loop in WaitTransferEnd if a plug-in call is still waiting further down the stack.
  m_bClosed = true;
  EndDialog(IDCANCEL);
}

// Every way out has closed the transfers already; what is left is dropped
// without asking.
void CDlgParamerConf::OnDestroy() {
  // The transfers go first: an open target handle does not share deletion, so DeleteFileW would
  // fail on it.
  CloseDownload();
  CloseUpload();
  CloseSetDevCfg();
  DeleteTempFiles();
  m_bClosed = true;
  void* request = nullptr;
  {
    CAutoLock guard(&m_ReplyLock);
    request = m_hRequest;
    // With the handle null, a reply that still arrives is released without being stored.
    m_hRequest = nullptr;
  }
  if (request != nullptr) WIROX_MCReleaseHandle(request);
  if (m_pRegistry != nullptr && m_pRegistry->GetActiveEntity() == m_pPlugin) m_pRegistry->SetActiveEntity(nullptr);
  m_hNotify = nullptr;
  CDlgPopupBase::OnDestroy();
}

void ShowDevParamConfig(CDevBase* device, int value) {
  if (device == nullptr) return;
  CDlgParamerConf dialog(device->GetDevId(), value, AfxGetMainWnd());
  dialog.DoModal();
}
