// The presenter API: choosing, starting and stopping the one presenter.
#include "qw/Presenter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "HeadlessPresenter.h"
#include "X11Presenter.h"
#include "qw/BackBuffer.h"
#include "qw/Input.h"
#include "qw/WindowState.h"

namespace {

using qw::present::PresenterBackend;

// Guards the pointer; the change hook holds it while forwarding, so a stop
// never frees the presenter under a painting thread.
std::mutex g_mutex;
std::unique_ptr<PresenterBackend> g_presenter;
// Set once a presenter was started or stopped, by the first shown window or explicitly.
bool g_startDecided = false;

// Hot keys registered now, handed to each presenter that starts.
std::vector<qw::HotKeyGrab> g_hotKeys;

void ForwardBufferChange(HWND topLevel, const RECT& dirty) {
  std::lock_guard lock(g_mutex);
  if (g_presenter) g_presenter->BufferChanged(topLevel, dirty);
}

std::unique_ptr<PresenterBackend> OpenPresenter(qw::PresenterKind kind) {
  if (kind == qw::PresenterKind::X11) {
    if (auto x11 = qw::present::X11Presenter::Open()) return x11;
  }
  return std::make_unique<qw::present::HeadlessPresenter>();
}

qw::PresenterKind EnvironmentChoice() {
  return qw::ChoosePresenterKind(std::getenv("QORVI_DISPLAY"), std::getenv("DISPLAY"));
}

// Call with g_mutex held.
void StartLocked(qw::PresenterKind kind) {
  g_startDecided = true;
  if (g_presenter) return;
  g_presenter = OpenPresenter(kind);
  qw::SetBackBufferChangedHook(&ForwardBufferChange);
  for (const qw::HotKeyGrab& key : g_hotKeys) g_presenter->HotKeyChanged(true, key);
}

// The first top-level window shown starts the presenter when the environment
// asks for a display; every later change wakes the running presenter.
void ForwardWindowEvent(HWND, qw::TopLevelEvent event) {
  std::lock_guard lock(g_mutex);
  if (!g_startDecided && event == qw::TopLevelEvent::Shown) {
    g_startDecided = true;
    if (EnvironmentChoice() == qw::PresenterKind::X11) StartLocked(qw::PresenterKind::X11);
  }
  if (g_presenter) g_presenter->WindowsChanged();
}

bool ForwardMoveSize(HWND topLevel, LRESULT hit, POINT start) {
  std::lock_guard lock(g_mutex);
  return g_presenter && g_presenter->HandMoveSizeToManager(topLevel, hit, start);
}

void ForwardCursorChange() {
  std::lock_guard lock(g_mutex);
  if (g_presenter) g_presenter->WindowsChanged();
}

void ForwardHotKey(bool registered, UINT modifiers, UINT vk) {
  std::lock_guard lock(g_mutex);
  const qw::HotKeyGrab key{modifiers, vk};
  if (registered) {
    g_hotKeys.push_back(key);
  } else if (auto it = std::find(g_hotKeys.begin(), g_hotKeys.end(), key); it != g_hotKeys.end()) {
    g_hotKeys.erase(it);
  }
  if (g_presenter) g_presenter->HotKeyChanged(registered, key);
}

const bool g_observersInstalled = [] {
  qw::SetTopLevelObserver(&ForwardWindowEvent);
  qw::SetCursorObserver(&ForwardCursorChange);
  qw::SetMoveSizeHandler(&ForwardMoveSize);
  qw::SetHotKeyObserver(&ForwardHotKey);
  return true;
}();

}  // namespace

namespace qw {

PresenterKind ChoosePresenterKind(const char* qorviDisplay, const char* display) {
  if (qorviDisplay) return std::strcmp(qorviDisplay, "x11") == 0 ? PresenterKind::X11 : PresenterKind::Headless;
  return display && *display ? PresenterKind::X11 : PresenterKind::Headless;
}

PresenterKind StartPresenter() {
  std::lock_guard lock(g_mutex);
  StartLocked(EnvironmentChoice());
  return g_presenter->Kind();
}

void StopPresenter() {
  std::unique_ptr<PresenterBackend> stopped;
  {
    std::lock_guard lock(g_mutex);
    g_startDecided = true;
    if (!g_presenter) return;
    SetBackBufferChangedHook(nullptr);
    stopped = std::move(g_presenter);
  }
}

PresenterKind RunningPresenter() {
  std::lock_guard lock(g_mutex);
  return g_presenter ? g_presenter->Kind() : PresenterKind::None;
}

bool SyncPresenter(int timeoutMs) {
  std::lock_guard lock(g_mutex);
  return g_presenter && g_presenter->Sync(timeoutMs);
}

std::vector<HotKeyGrab> GrabbedHotKeys() {
  std::lock_guard lock(g_mutex);
  return g_presenter ? g_presenter->GrabbedHotKeys() : std::vector<HotKeyGrab>{};
}

bool ScreenshotWindow(HWND topLevel, const char* pngPath) { return ScreenshotWindowPng(topLevel, pngPath); }

bool ScreenshotDesktop(const char* pngPath) { return ScreenshotDesktopPng(pngPath); }

unsigned long ShownWindowId(HWND topLevel) {
  std::lock_guard lock(g_mutex);
  return g_presenter ? g_presenter->ShownWindowId(topLevel) : 0;
}

bool ScreenshotShownWindow(HWND topLevel, const char* pngPath) {
  std::lock_guard lock(g_mutex);
  return g_presenter && g_presenter->ScreenshotShownWindow(topLevel, pngPath);
}

}  // namespace qw
