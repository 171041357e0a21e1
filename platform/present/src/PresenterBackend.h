// What the presenter API needs from a headless or X11 presenter.
#pragma once

#include "qw/Presenter.h"

namespace qw::present {

class PresenterBackend {
 public:
  virtual ~PresenterBackend() = default;
  virtual PresenterKind Kind() const = 0;
  // Called on the painting thread after a top-level window's buffer changed.
  virtual void BufferChanged(HWND topLevel, const RECT& dirty) = 0;
  // Called on the thread that changed a top-level window (created, destroyed,
  // shown, hidden, moved, restacked, reshaped) or the cursor, without locks held.
  virtual void WindowsChanged() = 0;
  virtual bool Sync(int timeoutMs) = 0;
  virtual unsigned long ShownWindowId(HWND topLevel) = 0;
  virtual bool ScreenshotShownWindow(HWND topLevel, const char* pngPath) = 0;
  // Called with the presenter lock held, on the thread that registered or
  // removed the hot key, and for each registered one when the presenter starts.
  virtual void HotKeyChanged(bool registered, const HotKeyGrab& key) = 0;
  virtual std::vector<HotKeyGrab> GrabbedHotKeys() = 0;
  // Called on the window's thread by its caption drag or border sizing loop.
  virtual bool HandMoveSizeToManager(HWND, LRESULT, POINT) { return false; }
};

}  // namespace qw::present
