#include "DlgWaiting.h"

#include <afxwin.h>
#include <gdiplus.h>

#include <algorithm>
#include <mutex>

#include "AutoLock.h"
#include "ImgBase.h"
#include "MyTask.h"
#include "PathManager.h"
#include "jobhive.h"

namespace {

enum { kFrameTimer = 1, kTimeoutTimer = 2 };
// Private to the window thread: destroy the window and end the thread.
constexpr UINT WM_WAITING_QUIT = WM_USER + 1;

HWND MainWindow() {
  CWinApp* app = AfxGetApp();
  CWnd* main = app ? app->m_pMainWnd : nullptr;
  return main ? main->GetSafeHwnd() : nullptr;
}

// Brings the main window to the front on the main thread, taking the
// foreground back from the waiting window. A window of the main thread that
// took the foreground before the task ran (a dialog opened by the click that
// followed the wait) keeps it.
class MyTask : public TMyTask<MyTask, 10, 10000> {
 public:
  void Run() override {
    const HWND main = MainWindow();
    if (!main) return;
    const HWND foreground = GetForegroundWindow();
    if (foreground && foreground != main && GetWindowThreadProcessId(foreground, nullptr) == GetCurrentThreadId()) {
      return;
    }
    BringWindowToTop(main);
    SetForegroundWindow(main);
  }
};

}  // namespace

CDlgWaiting::CDlgWaiting() = default;

CDlgWaiting::~CDlgWaiting() { StopThread(); }

void CDlgWaiting::Start() {
  InitGdiplusOnce();
  GetInstance()->StartThread();
}

void CDlgWaiting::Shutdown() { GetInstance()->StopThread(); }

void CDlgWaiting::StartThread() {
  CAutoLock lock(&m_lock);
  if (!m_hReady) m_hReady = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  if (!m_hThread) m_hThread = CreateThread(nullptr, 0, &CDlgWaiting::ThreadProc, this, 0, nullptr);
}

void CDlgWaiting::StopThread() {
  HANDLE thread = nullptr;
  {
    CAutoLock lock(&m_lock);
    std::swap(thread, m_hThread);
  }
  if (thread) {
    // A stop right after the start finds the window still being made: it is
    // told to quit once it exists, or the thread ends having failed to make it.
    const HANDLE started[] = {m_hReady, thread};
    if (WaitForMultipleObjects(2, started, FALSE, INFINITE) == WAIT_OBJECT_0 && IsWindow(m_hWnd)) {
      PostMessage(m_hWnd, WM_WAITING_QUIT, 0, 0);
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  HANDLE ready = nullptr;
  {
    CAutoLock lock(&m_lock);
    std::swap(ready, m_hReady);
  }
  if (ready) CloseHandle(ready);
  m_hWnd = nullptr;
  m_nShowCount.store(0);
}

DWORD WINAPI CDlgWaiting::ThreadProc(LPVOID param) {
  auto* self = static_cast<CDlgWaiting*>(param);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &CDlgWaiting::WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"WaitingWindow";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, L"WaitingWindow", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, self);
  if (!hwnd) return static_cast<DWORD>(-1);
  UpdateWindow(hwnd);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<DWORD>(msg.wParam);
}

LRESULT CALLBACK CDlgWaiting::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<CDlgWaiting*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  return self->OnMessage(hwnd, message, wParam, lParam);
}

LRESULT CDlgWaiting::OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      if (result != -1) SetUp(hwnd);
      return result;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      if (m_nCurFrame >= 0 && m_nCurFrame < static_cast<int>(m_frames.size())) {
        RECT client;
        GetClientRect(hwnd, &client);
        BitBlt(dc, 0, 0, client.right, client.bottom, m_frames[m_nCurFrame].first, 0, 0, SRCCOPY);
      }
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_TIMER:
      if (wParam == kFrameTimer) NextFrame(hwnd);
      if (wParam == kTimeoutTimer) {
        KillTimer(hwnd, kTimeoutTimer);
        Show(0);
      }
      return 0;
    case WM_MOUSEMOVE: SetCursor(LoadCursor(nullptr, IDC_WAIT)); break;
    case WM_WAITING_SHOW: ShowOnWindowThread(hwnd, static_cast<BOOL>(wParam), static_cast<DWORD>(lParam)); return 0;
    case WM_WAITING_QUIT:
      FreeFrames();
      DestroyWindow(hwnd);
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      delete m_pImage;
      m_pImage = nullptr;
      if (GetCapture() == hwnd) {
        ReleaseCapture();
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
      }
      break;
    default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void CDlgWaiting::SetUp(HWND hwnd) {
  m_hWnd = hwnd;
  if (HWND main = MainWindow()) AddWnd(main);
  LONG_PTR exStyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
  exStyle = (exStyle & ~WS_EX_APPWINDOW) | WS_EX_LAYERED | WS_EX_TOOLWINDOW;
  SetWindowLongPtrW(hwnd, GWL_EXSTYLE, exStyle);
  ShowWindow(hwnd, SW_HIDE);
  SetLayeredWindowAttributes(hwnd, m_clrKey, 255, LWA_COLORKEY);
  SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (HMENU menu = GetSystemMenu(hwnd, FALSE)) RemoveMenu(menu, SC_CLOSE, MF_BYCOMMAND);
  LoadAnimation(hwnd);
  SetEvent(m_hReady);
}

void CDlgWaiting::LoadAnimation(HWND hwnd) {
  const CString path = GetCurThemeFolder() + L"loading.gif";
  m_pImage = new (std::nothrow) Gdiplus::Image(path);
  if (!m_pImage) return;
  const UINT dimensions = m_pImage->GetFrameDimensionsCount();
  std::vector<GUID> ids(std::max<UINT>(dimensions, 1));
  m_pImage->GetFrameDimensionsList(ids.data(), dimensions);
  m_nFrameCount = dimensions ? static_cast<int>(m_pImage->GetFrameCount(&ids[0])) : 0;
  const UINT size = m_pImage->GetPropertyItemSize(Gdiplus::PropertyTagFrameDelay);
  if (size) {
    m_delayBuffer.resize(size);
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(m_delayBuffer.data());
    if (m_pImage->GetPropertyItem(Gdiplus::PropertyTagFrameDelay, size, item) == Gdiplus::Ok) {
      m_pDelays = static_cast<const UINT*>(item->value);
    }
  }
  const int width = static_cast<int>(m_pImage->GetWidth());
  const int height = static_cast<int>(m_pImage->GetHeight());
  SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, width, height, SWP_NOMOVE | SWP_NOACTIVATE);
  HDC screen = GetDC(hwnd);
  for (int frame = 0; frame < m_nFrameCount; ++frame) {
    m_pImage->SelectActiveFrame(&Gdiplus::FrameDimensionTime, static_cast<UINT>(frame));
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    SelectObject(memory, bitmap);
    HBRUSH key = CreateSolidBrush(m_clrKey);
    RECT all{0, 0, width, height};
    FillRect(memory, &all, key);
    DeleteObject(key);
    Gdiplus::Graphics(memory).DrawImage(m_pImage, 0, 0, width, height);
    m_frames.emplace_back(memory, bitmap);
  }
  ReleaseDC(hwnd, screen);
  m_pImage->SelectActiveFrame(&Gdiplus::FrameDimensionTime, 0);
  if (m_nFrameCount > 0) SetTimer(hwnd, kFrameTimer, FrameDelayMs(0), nullptr);
}

// A picture without frame delays (a still one) moves at ten frames a second.
UINT CDlgWaiting::FrameDelayMs(int frame) const {
  if (!m_pDelays || frame >= m_nFrameCount || m_pDelays[frame] == 0) return 100;
  return m_pDelays[frame] * 10;
}

void CDlgWaiting::NextFrame(HWND hwnd) {
  if (!m_pImage || m_nFrameCount == 0) return;
  m_nCurFrame = (m_nCurFrame + 1) % m_nFrameCount;
  m_pImage->SelectActiveFrame(&Gdiplus::FrameDimensionTime, static_cast<UINT>(m_nCurFrame));
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  SetTimer(hwnd, kFrameTimer, FrameDelayMs(m_nCurFrame), nullptr);
}

void CDlgWaiting::FreeFrames() {
  for (auto& [dc, bitmap] : m_frames) {
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  m_frames.clear();
}

// `timeoutMs` is non-zero for the show that took the count from 0 to 1.
void CDlgWaiting::ShowOnWindowThread(HWND hwnd, BOOL show, DWORD timeoutMs) {
  if (!show) {
    KillTimer(hwnd, kTimeoutTimer);
    ShowWindow(hwnd, SW_HIDE);
    // A hidden window holds neither the mouse nor the wait cursor.
    if (GetCapture() == hwnd) {
      ReleaseCapture();
      SetCursor(LoadCursor(nullptr, IDC_ARROW));
    }
    return;
  }
  if (timeoutMs) SetTimer(hwnd, kTimeoutTimer, timeoutMs, nullptr);
  RECT own{}, over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  GetWindowRect(hwnd, &own);
  if (HWND main = MainWindow()) GetWindowRect(main, &over);
  const int width = own.right - own.left, height = own.bottom - own.top;
  const int left = over.left + (over.right - over.left - width) / 2;
  const int top = over.top + (over.bottom - over.top - height) / 2;
  SetWindowPos(hwnd, HWND_TOPMOST, left, top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  SetCapture(hwnd);
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
}

std::vector<HWND> CDlgWaiting::ListedWindows() {
  CAutoLock lock(&m_lock);
  return {m_listWnd.begin(), m_listWnd.end()};
}

// The lock guards only the list and the settings: it is never held while a
// window of another thread is asked to do something, and the wait for the
// window thread is bounded, so no caller can hang on a stuck thread.
int CDlgWaiting::Show(int flag) {
  HANDLE ready = nullptr;
  {
    CAutoLock lock(&m_lock);
    ready = m_hReady;
  }
  if (!ready || WaitForSingleObject(ready, kReadyWaitMs) != WAIT_OBJECT_0) return 0;
  HWND hwnd = m_hWnd;
  if (!hwnd || !IsWindow(hwnd)) return 0;
  const int wasVisible = IsWindowVisible(hwnd) ? 1 : 0;
  if (flag) {
    const bool first = m_nShowCount.fetch_add(1) == 0;
    if (first) {
      const DWORD thread = GetCurrentThreadId();
      for (HWND listed : ListedWindows()) {
        if (IsWindow(listed) && GetWindowThreadProcessId(listed, nullptr) == thread && IsWindowEnabled(listed)) {
          EnableWindow(listed, FALSE);
        }
      }
    }
    DWORD timeout = 0;
    if (first) {
      CAutoLock lock(&m_lock);
      timeout = m_bTimeout ? m_dwTimeout : 0;
    }
    PostMessage(hwnd, WM_WAITING_SHOW, 1, static_cast<LPARAM>(timeout));
    return wasVisible;
  }
  LONG count = m_nShowCount.load();
  while (count > 0 && !m_nShowCount.compare_exchange_weak(count, count - 1)) {
  }
  if (count != 1) return count > 0 ? wasVisible : 0;
  for (HWND listed : ListedWindows()) {
    if (IsWindow(listed) && !IsWindowEnabled(listed)) EnableWindow(listed, TRUE);
  }
  MyTask* task = MyTask::Pool()->Get();
  if (!JOBHIVE_AddMainThreadTask(task, 127)) task->Release();
  PostMessage(hwnd, WM_WAITING_SHOW, 0, 0);
  return wasVisible;
}

void CDlgWaiting::ShowWaitingWindow(DWORD timeoutMs, BOOL disableMainWindow) {
  CWinThread* thread = AfxGetThread();
  CWnd* main = thread ? thread->m_pMainWnd : nullptr;
  if (main && main->GetSafeHwnd()) {
    if (disableMainWindow) {
      AddWnd(main->GetSafeHwnd());
    } else {
      RemoveWnd(main->GetSafeHwnd());
    }
  }
  {
    CAutoLock lock(&m_lock);
    m_dwTimeout = timeoutMs;
  }
  Show(1);
}

void CDlgWaiting::AddWnd(HWND hwnd) {
  if (!IsWindow(hwnd)) return;
  CAutoLock lock(&m_lock);
  if (std::find(m_listWnd.begin(), m_listWnd.end(), hwnd) == m_listWnd.end()) m_listWnd.push_back(hwnd);
}

void CDlgWaiting::RemoveWnd(HWND hwnd) {
  CAutoLock lock(&m_lock);
  m_listWnd.remove(hwnd);
}
