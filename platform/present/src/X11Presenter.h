// One X window per visible top-level window, showing its back buffer; X input
// turned into window messages. Every X call happens on the presenter's own
// thread; other threads hand it work through a queue and a wake-up pipe.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "InputForwarder.h"
#include "X11InputMethod.h"
#include "PresenterBackend.h"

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

 private:
  struct Shown {
    unsigned long xid = 0;
    RECT rect{};
    bool mapped = false;
    HRGN region = nullptr;
    bool keyed = false;  // colour-keyed layered window: shaped by its pixels
    long opacity = -1;
  };

  X11Presenter(_XDisplay* display, int wakeRead, int wakeWrite);
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  // Runs `work` on the presenter thread and waits for it; false on time-out.
  bool RunOnThread(std::function<void()> work, int timeoutMs);
  void Wake();
  void Loop();
  void WaitForActivity();
  void RunQueuedWork();
  void ReconcileIfChanged();
  void Reconcile();
  void Present(HWND hwnd, const RECT& rect, HRGN region);
  Shown& CreateShown(HWND hwnd, const RECT& rect);
  void Place(Shown& shown, HWND hwnd, const RECT& rect);
  // Sets the X window's shape from the window region and, for a colour-keyed
  // window, from its pixels (then on every call, as they change with painting).
  void Shape(Shown& shown, HWND hwnd, HRGN region);
  void SetShape(Shown& shown, const std::vector<RECT>& rects);
  void SetOpacity(Shown& shown, HWND hwnd);
  void Forget(HWND hwnd);
  void Restack(const std::vector<unsigned long>& order);
  void UpdateCursor();
  void PaintDirty();
  void Paint(HWND hwnd, const RECT& area);
  void HandleEvent(_XEvent& event);
  void HandleButton(HWND hwnd, const _XEvent& event, bool press);
  void HandleKey(_XEvent& event, bool press);
  void ReleaseHeldKeys();
  HWND WindowOf(unsigned long xid) const;

  _XDisplay* display_;
  int wakeRead_;
  int wakeWrite_;
  unsigned long cursor_ = 0;
  unsigned long blankCursor_ = 0;
  HCURSOR cursorHandle_ = nullptr;
  bool cursorShown_ = true;

  std::mutex mutex_;
  std::map<HWND, RECT> dirty_;
  std::vector<std::function<void()>> work_;
  bool stopping_ = false;
  bool windowsChanged_ = true;

  // Presenter thread only.
  std::map<HWND, Shown> shown_;
  std::vector<unsigned long> stacking_;
  std::set<UINT> heldKeys_;

  X11InputMethod inputMethod_;
  InputForwarder input_;
  std::thread thread_;
};

}  // namespace qw::present
