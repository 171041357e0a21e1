#include "TrakonDlg.h"

#include <cstring>
#include <ctime>
#include <initializer_list>

#include "ConfigSelvoINI.h"
#include "DlgBottom.h"
#include "DlgControl.h"
#include "DlgExpiredTip.h"
#include "DlgMain.h"
#include "MsgTip.h"
#include "DlgPaneEvent.h"
#include "DlgRealBottom.h"
#include "DlgTopTag.h"
#include "HotKeyList.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "LogWriter.h"
#include "LoginThread.h"
#include "McMessageText.h"
#include "MemDCEx.h"
#include "MgrConfig.h"
#include "MyTask.h"
#include "ProgramResources.h"
#include "ServerStatusText.h"
#include "StatusRoute.h"
#include "UIManager.h"
#include "VMgrVehicle.h"
#include "VekClientApp.h"
#include "jobhive.h"
#include "wirox.h"

namespace {

std::atomic<CTrakonDlg*> g_pMainDlg{nullptr};

constexpr int kSizingBand = 20;
constexpr UINT kSnapshotQueueElapse = 500;

struct TimerSetting {
  UINT_PTR id;
  UINT elapse;
};
constexpr TimerSetting kTimers[] = {{TIMER_UPGRADE, 1000},
                                    {TIMER_SNAPSHOT_QUEUE, kSnapshotQueueElapse},
                                    {TIMER_OPEN_VIDEO, 3500},
                                    {TIMER_MAP_CHECK, 1000},
                                    {TIMER_MAP_TIMEOUT, 15000}};

void Log(int level, const wchar_t* text) { CLogWriter::GetInstance()->Log(level, L"%s", text); }

CString Text(int id) {
  CString text;
  return CLanguage::GetInstance()->GetText(text, id);
}

bool Near(int a, int b) { return a > b - kSizingBand && a < b + kSizingBand; }

}  // namespace

// A pooled copy of one alarm, handled on the UI thread.
class CTrakonDlg::AlarmTask : public TMyTask<CTrakonDlg::AlarmTask, 10, 10000> {
 public:
  void Run() override {
    CTrakonDlg* dlg = g_pMainDlg.load();
    if (dlg != nullptr) dlg->DoAlarm(m_Alarm);
  }
  _GPSVehicleAlarm m_Alarm;
};

BEGIN_MESSAGE_MAP(CTrakonDlg, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_NCHITTEST()
ON_WM_TIMER()
ON_WM_CLOSE()
ON_MESSAGE(WM_HOTKEY, OnHotKeyMsg)
ON_MESSAGE(WM_LOGIN_MSG_MAIN, OnLoginMsg)
ON_MESSAGE(WM_MC_MSG, OnMCMsg)
ON_MESSAGE(WM_SNAPSHOT_DONE, OnSnapshotDone)
ON_MESSAGE(WM_SNAPSHOT_MULTIPLE_RESULT, OnSnapshotDone)
ON_COMMAND(WM_TOGGLE_EVENT_PANE_CMD, OnToggleEventPane)
END_MESSAGE_MAP()

CTrakonDlg::CTrakonDlg() : CDialog(IDD, nullptr) {
  RegisterProgramResources();
  g_pMainDlg.store(this);
}

// The panes' objects outlive their windows: the window system still sends
// them WM_DESTROY after the main window's own.
CTrakonDlg::~CTrakonDlg() {
  delete m_pDlgMain;
  delete m_pTopTag;
  delete m_pSideBar;
  delete m_pBottom;
  delete m_pRealBottom;
  CTrakonDlg* self = this;
  g_pMainDlg.compare_exchange_strong(self, nullptr);
}

CTrakonDlg* CTrakonDlg::GetMainDlg() { return g_pMainDlg.load(); }

CWnd* CTrakonDlg::GetMainPage(int tab) const { return tab >= 0 && tab < kMainPageSlots ? m_pPages[tab] : nullptr; }

CWnd* CTrakonDlg::GetPluginPage(int index) const {
  return index >= 0 && index < kPluginPageSlots ? m_pPluginPages[index] : nullptr;
}

void CTrakonDlg::SetMainPage(int tab, CWnd* page) {
  if (tab >= 0 && tab < kMainPageSlots) m_pPages[tab] = page;
}

void CTrakonDlg::SetPluginPage(int index, CWnd* page) {
  if (index >= 0 && index < kPluginPageSlots) m_pPluginPages[index] = page;
}

void CTrakonDlg::AddAlarm(const _GPSVehicleAlarm* alarm) {
  if (alarm == nullptr) return;
  AlarmTask* task = AlarmTask::Pool()->Get();
  if (task == nullptr) return;
  memcpy(&task->m_Alarm, alarm, sizeof(task->m_Alarm));
  if (JOBHIVE_AddMainThreadTask(task, 127) == 0) task->Release();
}

void CTrakonDlg::OnVehicleInfoChanged(const _GPSVehicleInfoChange* change) {
  if (change == nullptr) return;
  char idno[sizeof(change->szIDNO) + 1] = {};
  memcpy(idno, change->szIDNO, sizeof(change->szIDNO));
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByIdno(idno);
  if (vehicle != nullptr) vehicle->ApplyInfoChange(change);
}

void CTrakonDlg::SetLoginServer(const CString& server, int port) {
  m_strLoginServer = server;
  m_nLoginPort = port;
}

CDlgPaneEvent* CTrakonDlg::GetPaneEvent() const { return m_pDlgMain ? m_pDlgMain->GetPaneEvent() : nullptr; }

CDlgPaneNav* CTrakonDlg::GetPaneNav() const {
  return m_pDlgMain && m_pDlgMain->GetControl() ? m_pDlgMain->GetControl()->GetPaneNav() : nullptr;
}

BOOL CTrakonDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  JOBHIVE_InitialzieMainThreadJobHive(GetSafeHwnd());
  InitLayout();
  CVekClientApp* app = CVekClientApp::GetInstance();
  app->SetMainWndInitialised(1);
  if (!CLoginThread::WaitEnd() || app->GetLoginResult() == 0) {
    MoveWindow(0, 0, 0, 0);
    ShowWindow(SW_HIDE);
    PostQuitMessage(0);
    return FALSE;
  }
  SetupAfterLogin();
  m_bReady = 1;
  AddSessionEvent(TRUE);
  WIROX_RegLoginMsgEx(GetSafeHwnd(), reinterpret_cast<FUNLoginMsgExCB>(&CTrakonDlg::LoginMsgCallback));
  WIROX_MCRegMsgCB(GetSafeHwnd(), &CTrakonDlg::MCMsgCallback);
  for (const TimerSetting& timer : kTimers) SetTimer(timer.id, timer.elapse, nullptr);
  ModifyStyle(0, WS_SYSMENU | WS_MINIMIZEBOX);
  CLogWriter::GetInstance()->Log(2, L"Config Path=%s", CConfigSelvoINI::GetInstance()->GetConfigIniPath().GetString());
  return TRUE;
}

void CTrakonDlg::InitLayout() {
  SetForegroundWindow();
  CHotKeyList::SetHotKeyWindow(GetSafeHwnd());
  CreatePanes();
  RECT workArea;
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0)) MoveWindow(&workArea);
  CLayoutMgr::GetInstance()->SetRepositionMax(1);
}

void CTrakonDlg::CreatePanes() {
  m_pDlgMain = new CDlgMain(this);
  m_pDlgMain->Create(CDlgMain::IDD, this);
  m_pDlgMain->ShowWindow(SW_SHOW);
  for (int tab : {0, 1, 2, 3, 6}) SetMainPage(tab, m_pDlgMain);
  m_pTopTag = new CDlgTopTag(this);
  m_pTopTag->Create(CDlgTopTag::IDD, this);
  m_pTopTag->ShowWindow(SW_SHOW);
  if (CConfigSelvoINI::GetInstance()->GetUITemplet() == 1) {
    m_pSideBar = new CDlgTopTag(this);
    m_pSideBar->Create(CDlgTopTag::IDD, this);
    m_pSideBar->ShowWindow(SW_SHOW);
    m_pSideBar->SetVerticalMode();
  }
  m_pBottom = new CDlgBottom(this);
  m_pBottom->Create(CDlgBottom::IDD, this);
  m_pBottom->ShowWindow(SW_SHOW);
  m_pRealBottom = new CDlgRealBottom(this);
  m_pRealBottom->Create(CDlgRealBottom::IDD, this);
}

void CTrakonDlg::SetupAfterLogin() {
  CMgrConfig::GetInstance()->InitFolders(1, CVekClientApp::GetInstance()->GetLoginUserName(),
                                         CVekClientApp::GetInstance()->GetLoginServer());
  StartStatusChannels();
  if (m_pDlgMain != nullptr) m_pDlgMain->OnLoginDone();
  if (m_pTopTag != nullptr) m_pTopTag->OnAfterLogin();
  if (m_pBottom != nullptr) m_pBottom->UpdateButtons();
}

void CTrakonDlg::StartStatusChannels() {
  if (m_nStatusRoute >= 0) return;
  m_nStatusRoute = OpenStatusRoute();
}

void CTrakonDlg::StopStatusChannels() {
  if (m_nStatusRoute < 0) return;
  CloseStatusRoute();
  m_nStatusRoute = -1;
}

template <class T>
void CTrakonDlg::DestroyPane(T* pane) {
  if (pane != nullptr && pane->GetSafeHwnd()) pane->DestroyWindow();
}

void CTrakonDlg::OnDestroy() {
  JOBHIVE_UninitialzieMainThreadJobHive();
  Log(2, L"CTrakonDlg::OnDestroy Enter");
  CDialog::OnDestroy();
  WIROX_LogoutDirSvr();
  StopStatusChannels();
  Log(2, L"CTrakonDlg::OnDestroy A");
  DestroyPane(m_pDlgMain);
  Log(2, L"CTrakonDlg::OnDestroy B");
  Log(2, L"CTrakonDlg::OnDestroy C");
  DestroyPane(m_pTopTag);
  DestroyPane(m_pSideBar);
  DestroyPane(m_pBottom);
  Log(2, L"CTrakonDlg::OnDestroy D");
  DestroyPane(m_pRealBottom);
  CHotKeyList::SetHotKeyWindow(nullptr);
  Log(2, L"CTrakonDlg::OnDestroy Leave");
}

BOOL CTrakonDlg::OnEraseBkgnd(CDC*) { return TRUE; }

void CTrakonDlg::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  CMemDCEx memory(&paint, client);
  CUIManager::Instance().DrawMainWndBk(&memory, this);
}

void CTrakonDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  if (m_pDlgMain == nullptr || !m_pDlgMain->GetSafeHwnd()) return;
  GetClientRect(&m_rcClient);
  Layout();
}

void CTrakonDlg::Layout() {
  if (CConfigSelvoINI::GetInstance()->GetUITemplet() == 1) {
    LayoutSideBar();
  } else {
    LayoutTopBar();
  }
  CRgn region;
  region.CreateRoundRectRgn(m_rcClient.left, m_rcClient.top, m_rcClient.right + 1, m_rcClient.bottom + 1, 6, 6);
  SetWindowRgn(static_cast<HRGN>(region.Detach()), TRUE);
}

namespace {

void PlaceStrip(CWnd* pane, int x, int y, int cx, int cy) {
  if (pane == nullptr || !pane->GetSafeHwnd()) return;
  pane->SetWindowPos(nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowStrip(CWnd* pane, int show) {
  if (pane != nullptr && pane->GetSafeHwnd()) pane->ShowWindow(show);
}

// A maximised main window gives the whole client area to the content and hides
// its strips.
bool FillWhenMaximised(const CRect& r, CWnd* content, std::initializer_list<CWnd*> strips) {
  if (!CLayoutMgr::GetInstance()->IsMainWndMax()) return false;
  PlaceStrip(content, r.left, r.top, r.Width(), r.Height());
  for (CWnd* strip : strips) ShowStrip(strip, SW_HIDE);
  return true;
}

}  // namespace

void CTrakonDlg::LayoutTopBar() {
  if (m_pDlgMain == nullptr) return;
  const CRect& r = m_rcClient;
  if (FillWhenMaximised(r, m_pDlgMain, {m_pTopTag, m_pBottom, m_pRealBottom})) return;
  PlaceStrip(m_pTopTag, r.left + 1, r.top + 1, r.right - r.left - 2, 68);
  PlaceStrip(m_pDlgMain, r.left + 1, r.top + 69, r.right - r.left - 2, (r.bottom - 23) - (r.top + 69));
  PlaceStrip(m_pBottom, r.left + 1, r.bottom - 23, r.right - r.left - 2, 22);
  ShowStrip(m_pTopTag, SW_SHOW);
  ShowStrip(m_pBottom, SW_SHOW);
}

void CTrakonDlg::LayoutSideBar() {
  if (m_pDlgMain == nullptr) return;
  const CRect& r = m_rcClient;
  if (FillWhenMaximised(r, m_pDlgMain, {m_pTopTag, m_pBottom, m_pRealBottom, m_pSideBar})) return;
  PlaceStrip(m_pTopTag, 109, r.top + 1, r.right - 110, 27);
  PlaceStrip(m_pSideBar, r.left + 1, r.top + 1, 108 - (r.left + 1), r.bottom - (r.top + 1));
  PlaceStrip(m_pDlgMain, 114, r.top + 33, r.right - 120, (r.bottom - 29) - (r.top + 33));
  PlaceStrip(m_pBottom, 109, r.bottom - 23, r.right - 110, 22);
  ShowStrip(m_pTopTag, SW_SHOW);
  ShowStrip(m_pBottom, SW_SHOW);
  ShowStrip(m_pSideBar, SW_SHOW);
}

LRESULT CTrakonDlg::HitTestBorder(const CRect& c, CPoint p) {
  const bool top = Near(p.y, c.top);
  const bool bottom = Near(p.y, c.bottom);
  if (Near(p.x, c.left)) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
  if (Near(p.x, c.right)) return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
  if (top) return HTTOP;
  if (bottom) return HTBOTTOM;
  return 0;
}

LRESULT CTrakonDlg::OnNcHitTest(CPoint point) {
  CRect client;
  GetClientRect(&client);
  ClientToScreen(&client);
  const LRESULT border = HitTestBorder(client, point);
  return border != 0 ? border : CDialog::OnNcHitTest(point);
}

BOOL CTrakonDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) {
    if (CLayoutMgr::GetInstance()->IsMainWndMax()) ToggleMaximize();
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
  }
  if (msg->message == WM_MOUSEWHEEL || msg->message == WM_MOUSEHWHEEL) {
    POINT cursor;
    GetCursorPos(&cursor);
    HWND under = ::WindowFromPoint(cursor);
    if (under != nullptr) msg->hwnd = under;
  }
  return CDialog::PreTranslateMessage(msg);
}

void CTrakonDlg::ToggleMaximize() {
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  layout->ToggleMainWndMax();
  CRect target = m_rcSavedWindow;
  if (layout->IsMainWndMax()) {
    GetWindowRect(&m_rcSavedWindow);
    RECT workArea;
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0)) target = workArea;
  }
  if (!target.IsRectEmpty()) MoveWindow(&target);
  Layout();
  if (m_pDlgMain != nullptr) m_pDlgMain->RecalcLayout();
}

void CTrakonDlg::OnToggleEventPane() {
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  if (layout->GetLayout() == 4) {
    layout->SetTrackBottomShown(layout->IsTrackBottomShown() == 0 ? 1 : 0);
  } else {
    CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
    config->SetShowRealRun(config->GetShowRealRun() == 0 ? 1 : 0);
    if (m_pDlgMain != nullptr) m_pDlgMain->RecalcLayout();
  }
  if (m_pBottom != nullptr && m_pBottom->GetSafeHwnd()) m_pBottom->UpdateButtons();
}

void CTrakonDlg::OnClose() {
  if (m_pDlgMain != nullptr && m_pDlgMain->GetSafeHwnd()) m_pDlgMain->ShowWindow(SW_HIDE);
  EndDialog(IDCANCEL);
}

LRESULT CTrakonDlg::OnHotKeyMsg(WPARAM wParam, LPARAM) {
  const int id = static_cast<int>(wParam);
  if (id != -1) {
    CHotKeyItem* item = CHotKeyList::Instance().FindById(id);
    if (item != nullptr) item->Post();
  }
  return 0;
}

void CTrakonDlg::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case TIMER_UPGRADE:
      KillTimer(TIMER_UPGRADE);
      CVekClientApp::GetInstance()->RunUpgrade();
      break;
    case TIMER_SNAPSHOT_QUEUE:
      OnSnapshotTimer();
      break;
    case TIMER_OPEN_VIDEO:
      KillTimer(TIMER_OPEN_VIDEO);
      break;
    case TIMER_MAP_CHECK:
    case TIMER_MAP_TIMEOUT:
      EndMapWait();
      break;
    default:
      CDialog::OnTimer(nIDEvent);
      break;
  }
}

// The timer keeps running while a snapshot is under way; the turn lets the
// next one start when the running one has ended or stalled.
void CTrakonDlg::OnSnapshotTimer() {
  int devId = 0;
  int channel = 0;
  if (m_SnapshotTurn.OnTick(time(nullptr), &devId, &channel)) StartDevSnapshot(devId, channel);
}

void CTrakonDlg::StartDevSnapshot(int devId, int channel) {
  CLogWriter::GetInstance()->Log(1, L"CTrakonDlg::StartDevSnapshot %d %d", devId, channel);
}

LRESULT CTrakonDlg::OnSnapshotDone(WPARAM, LPARAM) {
  m_SnapshotTurn.OnSnapshotEnded();
  return 0;
}

void CTrakonDlg::EndMapWait() {
  KillTimer(TIMER_MAP_CHECK);
  KillTimer(TIMER_MAP_TIMEOUT);
}

int CTrakonDlg::AskRestart(int needed, int bit) {
  const DWORD mask = 1u << (static_cast<unsigned>(bit) % 32u);
  if (needed == 0) {
    m_dwRestartMask &= ~mask;
    return IDNO;
  }
  const int answer = ShowMsgTip(Text(39013) + Text(39073), L"", 1);
  if (answer == IDOK) m_dwRestartMask |= mask;
  return answer;
}

void CTrakonDlg::AddEventRow(int type, int alarm, const CString& text) {
  CDlgPaneEvent* pane = GetPaneEvent();
  if (pane == nullptr) return;
  _tagEventInfo* row = CDlgPaneEvent::EventPool().Get();
  if (row == nullptr) return;
  GetLocalTime(&row->Time);
  row->nType = type;
  row->nAlarm = alarm;
  row->strText = text;
  pane->AddEventInfo(row);
}

void CTrakonDlg::AddSessionEvent(BOOL connected) {
  if (connected) {
    AddEventRow(102, 0, Text(31052));
    char session[64];
    memset(session, 0, sizeof(session));
    WIROX_GetSession(session, sizeof(session) - 1);
    m_strSession = session;
  } else {
    AddEventRow(101, 1, Text(31051));
  }
}

void CALLBACK CTrakonDlg::LoginMsgCallback(int code, const char* data, int length, void* user) {
  if (user == nullptr) return;
  auto* copy = new std::vector<uint8_t>();
  if (data != nullptr && length > 0) copy->assign(data, data + length);
  if (!::PostMessageW(static_cast<HWND>(user), WM_LOGIN_MSG_MAIN, static_cast<WPARAM>(code),
                      reinterpret_cast<LPARAM>(copy))) {
    delete copy;
  }
}

LRESULT CTrakonDlg::OnLoginMsg(WPARAM wParam, LPARAM lParam) {
  std::unique_ptr<std::vector<uint8_t>> report(reinterpret_cast<std::vector<uint8_t>*>(lParam));
  const int code = static_cast<int>(wParam);
  if (code == 16) {
    if (report) OnServerStatus(*report);
    return 0;
  }
  if (m_bReady == 0) return 0;
  switch (code) {
    case 6:
    case 7:
    case 8:
    case 9:
    case 11:
    case 12:
      OnSessionEnded(code);
      break;
    case 2:
      AddSessionEvent(FALSE);
      break;
    case 0: {
      const CStringA previous = m_strSession;
      AddSessionEvent(TRUE);
      if (previous != m_strSession) {
        StopStatusChannels();
        StartStatusChannels();
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

void CTrakonDlg::OnServerStatus(const std::vector<uint8_t>& report) {
  const CString line = FormatServerStatus(report);
  if (!line.IsEmpty()) AddEventRow(104, 1, line);
}

void CTrakonDlg::OnSessionEnded(int code) {
  WIROX_RegLoginMsg(GetSafeHwnd(), nullptr);
  ShowExpiredTip(CDlgExpiredTip::MODE_SESSION_ENDED, code, 0, CString());
  CLogWriter::GetInstance()->Log(2, L"CTrakonDlg::OnLoginMsg: ShowExpiredTip(%d)", code);
  ShowWindow(SW_HIDE);
  PostMessage(WM_CLOSE);
}

void CTrakonDlg::MCMsgCallback(void* message, void* user) {
  if (message == nullptr) return;
  if (user == nullptr ||
      !::PostMessageW(static_cast<HWND>(user), WM_MC_MSG, reinterpret_cast<WPARAM>(message), 0)) {
    WIROX_MCReleaseMsg(message);
  }
}

LRESULT CTrakonDlg::OnMCMsg(WPARAM wParam, LPARAM) {
  void* message = reinterpret_cast<void*>(wParam);
  if (message == nullptr) return 0;
  McEventRow row;
  if (MakeMcEventRow(message, &row)) AddEventRow(row.nType, row.nAlarm, row.strText);
  WIROX_MCReleaseMsg(message);
  return 0;
}
