#include "DlgLoading.h"

#include "PathManager.h"
#include "ProgramResources.h"

IMPLEMENT_DYNAMIC(CDlgLoading, CDialog)

BEGIN_MESSAGE_MAP(CDlgLoading, CDialog)
ON_MESSAGE(WM_LOADING_CLOSE, OnLoadingClose)
ON_WM_TIMER()
ON_WM_CTLCOLOR()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_MESSAGE(WM_HELP, OnHelp)
END_MESSAGE_MAP()

namespace {

// What the waiting thread needs, copied so that it outlives the dialog object.
struct WaitJob {
  HANDLE event;
  DWORD timeout;
  CDlgLoading::WaitDone done;
  HWND dialog;
};

HWND MainWindow() {
  CWinApp* app = AfxGetApp();
  CWnd* main = app ? app->m_pMainWnd : nullptr;
  return main ? main->GetSafeHwnd() : nullptr;
}

}  // namespace

CDlgLoading::CDlgLoading(CWnd* pParent) : CDialog(IDD, pParent) {
  RegisterProgramResources();
  m_brushWhite.CreateSolidBrush(RGB(255, 255, 255));
}

CDlgLoading::~CDlgLoading() {
  m_brushWhite.DeleteObject();
  m_font.DeleteObject();
}

void CDlgLoading::SetWaitParams(HANDLE hEvent, DWORD dwTimeout, WaitDone pfnDone) {
  m_hWaitEvent = hEvent;
  m_dwTimeout = dwTimeout;
  m_pfnDone = pfnDone;
}

void CDlgLoading::Close() {
  if (GetSafeHwnd()) PostMessage(WM_LOADING_CLOSE);
}

void CDlgLoading::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LOADING_TEXT, m_staticText);
  DDX_Control(pDX, IDC_LOADING_PICTURE, m_picture);
}

void CDlgLoading::MakeColorKeyed() {
  HMODULE user32 = LoadLibraryW(L"user32.dll");
  if (!user32) {
    AfxMessageBox(L"Error occurs during loading user32.dll.");
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_CLOSE);
    return;
  }
  using SetLayeredFn = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
  ModifyStyleEx(0, WS_EX_LAYERED);
  auto setLayered = reinterpret_cast<SetLayeredFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "SetLayeredWindowAttributes")));
  if (setLayered) setLayered(m_hWnd, RGB(255, 255, 255), 128, LWA_COLORKEY);
  FreeLibrary(user32);
}

void CDlgLoading::StartWaiting() {
  SetTimer(kCloseTimer, 1000, nullptr);
  auto* job = new WaitJob{m_hWaitEvent, m_dwTimeout, m_pfnDone, m_hWnd};
  HANDLE thread = CreateThread(nullptr, 0, &CDlgLoading::WaitThread, job, 0, nullptr);
  if (thread) {
    CloseHandle(thread);
  } else {
    delete job;
  }
}

DWORD WINAPI CDlgLoading::WaitThread(LPVOID param) {
  const WaitJob job = *static_cast<WaitJob*>(param);
  delete static_cast<WaitJob*>(param);
  const BOOL timedOut = WaitForSingleObject(job.event, job.timeout) == WAIT_TIMEOUT;
  if (job.done) job.done(timedOut);
  if (IsWindow(job.dialog)) ::PostMessageW(job.dialog, WM_LOADING_CLOSE, 0, 0);
  return 0;
}

BOOL CDlgLoading::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_picture.Load(GetCurThemeFolder() + L"loading.gif")) m_picture.SetBkColor(RGB(255, 255, 255));
  CenterWindow();
  MakeColorKeyed();
  m_picture.Draw();
  if (m_hWaitEvent) StartWaiting();
  const HWND main = MainWindow();
  if (m_hWaitEvent && main && (!m_pParentWnd || m_pParentWnd->GetSafeHwnd() == ::GetDesktopWindow())) {
    ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
    CenterWindow(CWnd::FromHandle(main));
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  return TRUE;
}

LRESULT CDlgLoading::OnLoadingClose(WPARAM, LPARAM) {
  EndDialog(IDOK);
  return 0;
}

void CDlgLoading::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kCloseTimer && m_bCloseRequest) {
    KillTimer(kCloseTimer);
    PostMessage(WM_LOADING_CLOSE);
    return;
  }
  CDialog::OnTimer(nIDEvent);
}

HBRUSH CDlgLoading::OnCtlColor(CDC* pDC, CWnd*, UINT) {
  pDC->SetBkMode(TRANSPARENT);
  return nullptr;
}

void CDlgLoading::OnPaint() { CPaintDC dc(this); }

void CDlgLoading::OnDestroy() {
  m_picture.Stop();
  m_picture.UnLoad();
  CDialog::OnDestroy();
}

LRESULT CDlgLoading::OnHelp(WPARAM, LPARAM) { return TRUE; }
