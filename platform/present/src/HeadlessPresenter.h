// Shows nothing: the back buffers are the only picture of the windows.
#pragma once

#include "PresenterBackend.h"

namespace qw::present {

class HeadlessPresenter final : public PresenterBackend {
 public:
  PresenterKind Kind() const override { return PresenterKind::Headless; }
  void BufferChanged(HWND, const RECT&) override {}
  void WindowsChanged() override {}
  bool Sync(int) override { return true; }
  unsigned long ShownWindowId(HWND) override { return 0; }
  bool ScreenshotShownWindow(HWND, const char*) override { return false; }
};

}  // namespace qw::present
