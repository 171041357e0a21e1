// One X window per visible top-level window, showing its back buffer; X input
// turned into window messages. Every X call happens on the presenter's own
// thread; other threads hand it work through a queue and a wake-up pipe.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "InputForwarder.h"
#include "PresenterBackend.h"
#include "X11Atoms.h"
#include "X11Desktop.h"
#include "X11InputMethod.h"
#include "X11WindowProperties.h"

struct _XDisplay;
union _XEvent;

namespace qw::present {

class X11Presenter final : public PresenterBackend {
 public:
  // Null when the display cannot be opened or its visual is not 24-bit true colour.
  static std::unique_ptr<X11Presenter> Open();
  ~X11Presenter() override;

  PresenterKind Kind() const override { return PresenterKind::X11; }
  void BufferChanged(HWND topLevel, const RECT& dirty) override;
  void WindowsChanged() override;
  bool Sync(int timeoutMs) override;
  unsigned long ShownWindowId(HWND topLevel) override;
  bool ScreenshotShownWindow(HWND topLevel, const char* pngPath) override;
  bool HandMoveSizeToManager(HWND topLevel, LRESULT hit, POINT start) override;
  void HotKeyChanged(bool registered, const HotKeyGrab& key) override;
  std::vector<HotKeyGrab> GrabbedHotKeys() override;

 private:
  struct Shown {
    unsigned long xid = 0;
    RECT rect{};
    bool mapped = false;
    HRGN region = nullptr;
    bool keyed = false;  // colour-keyed or unblended alpha layered window: shaped by its pixels
    long opacity = -1;
    bool argb = false;   // per-pixel alpha: a 32-bit visual showing the buffer's alpha
    unsigned long gc = 0;
    // Managed by the window manager (otherwise override-redirect).
    bool managed = false;
    // What was last asked of the window manager, and what it last said.
    bool iconic = false;
    bool maximized = false;
    bool above = false;
    bool fullScreen = false;
    ManagerState manager;
    unsigned long configureSerial = 0;
    int pendingMoves = 0;  // window-manager moves handed to the window system, not yet applied
    int pendingCommands = 0;  // window-manager state changes handed to the program, not yet handled
    std::wstring title;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
  };

  X11Presenter(_XDisplay* display, int wakeRead, int wakeWrite);
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  // Runs `work` on the presenter thread and waits for it; false on time-out.
  bool RunOnThread(std::function<void()> work, int timeoutMs);
  // Runs `work` on the presenter thread soon, without waiting.
  void QueueWork(std::function<void()> work);
  void Wake();
  void Loop();
  void WaitForActivity();
  void HandlePendingEvents();
  void RunQueuedWork();
  void ReconcileIfChanged();
  void Reconcile();
  void ReconcileIconic(HWND hwnd);
  void Withdraw(Shown& shown);
  void Present(HWND hwnd, const RECT& rect, HRGN region);
  void Map(Shown& shown, HWND hwnd);
  Shown& CreateShown(HWND hwnd, const RECT& rect, bool iconic);
  void SetUpManaged(Shown& shown, HWND hwnd, const WindowIdentity& identity, bool iconic);
  void UpdateIdentity(Shown& shown, HWND hwnd);
  void UpdateManagerState(Shown& shown, HWND hwnd, const RECT& rect);
  void Place(Shown& shown, HWND hwnd, const RECT& rect);
  // Sets the X window's shape from the window region and, for a colour-keyed
  // window, from its pixels (then on every call, as they change with painting).
  void Shape(Shown& shown, HWND hwnd, HRGN region);
  void SetShape(Shown& shown, const std::vector<RECT>& rects);
  void SetOpacity(Shown& shown, HWND hwnd);
  void Forget(HWND hwnd);
  void Restack(const std::vector<unsigned long>& order);
  void FollowForeground();
  void UpdateCursor();
  void PaintDirty();
  void Paint(HWND hwnd, const RECT& area);
  void HandleEvent(_XEvent& event);
  void HandleManagerEvent(HWND hwnd, _XEvent& event);
  void HandleProtocol(HWND hwnd, _XEvent& event);
  void HandleConfigure(HWND hwnd, const _XEvent& event);
  void HandleStateChange(HWND hwnd);
  void HandleFocusIn(HWND hwnd, const _XEvent& event);
  void CheckFocusLost();
  void FollowKeyboard(HWND hwnd);
  void ForwardActivation(HWND hwnd, HWND lost = nullptr);
  bool HandleRawButton(_XEvent& event);
  void EndManagerMoveSize();
  bool PointerOver(HWND hwnd);
  // A compositing manager blends windows of the 32-bit visual; without one
  // their alpha would show as dark colour.
  bool CompositorRunning() const;
  void FollowServerGeometry(HWND hwnd);
  void ForwardSystemCommand(HWND hwnd, WPARAM command);
  void ForwardManagerMove(HWND hwnd, const RECT& rect);
  HWND KeyboardTarget(HWND hwnd) const;
  void HandleButton(HWND hwnd, const _XEvent& event, bool press);
  void HandleKey(_XEvent& event, bool press);
  void ReleaseHeldKeys();
  // Passive grabs of a hot key on the root window, with and without Caps
  // Lock and Num Lock; false when another client holds the combination.
  bool GrabHotKey(const HotKeyGrab& key, bool grab);
  void HandleHotKey(_XEvent& event);
  HWND WindowOf(unsigned long xid) const;

  _XDisplay* display_;
  X11Atoms atoms_;
  X11Desktop desktop_;
  X11WindowProperties properties_;
  // A 32-bit visual and its colour map, where the server has one.
  void* argbVisual_ = nullptr;
  unsigned long argbColormap_ = 0;
  int xinputOpcode_ = -1;
  int wakeRead_;
  int wakeWrite_;
  unsigned long cursor_ = 0;
  unsigned long blankCursor_ = 0;
  HCURSOR cursorHandle_ = nullptr;
  bool cursorShown_ = true;

  std::mutex mutex_;
  std::map<HWND, RECT> dirty_;
  std::vector<std::function<void()>> work_;
  std::vector<HotKeyGrab> grabbed_;
  bool stopping_ = false;
  bool windowsChanged_ = true;

  // Presenter thread only.
  std::map<HWND, Shown> shown_;
  std::vector<unsigned long> stacking_;
  std::set<UINT> heldKeys_;
  HWND focused_ = nullptr;     // the window the display gave the keyboard to
  bool focusLost_ = false;     // a FocusOut not yet followed by a FocusIn
  HWND foreground_ = nullptr;  // the window system's foreground window at the last reconcile
  int pendingActivations_ = 0;  // activations handed to the window system, not yet applied
  HWND movingWindow_ = nullptr;  // a move or size the window manager runs for it
  bool swallowRelease_ = false;  // the end of that move was forwarded already

  X11InputMethod inputMethod_;
  const std::optional<uint32_t> exposeFill_;  // the colour an exposed area is filled with first
  InputForwarder input_;
  std::thread thread_;
};

}  // namespace qw::present
