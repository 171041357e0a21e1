// Shows nothing: the back buffers are the only picture of the windows.
#pragma once

#include <algorithm>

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
  // Nothing to grab: every registration is recorded as held.
  void HotKeyChanged(bool registered, const HotKeyGrab& key) override {
    if (registered) {
      grabbed_.push_back(key);
    } else if (auto it = std::find(grabbed_.begin(), grabbed_.end(), key); it != grabbed_.end()) {
      grabbed_.erase(it);
    }
  }
  std::vector<HotKeyGrab> GrabbedHotKeys() override { return grabbed_; }

 private:
  std::vector<HotKeyGrab> grabbed_;
};

}  // namespace qw::present
