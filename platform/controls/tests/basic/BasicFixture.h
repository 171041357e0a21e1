// A visible top-level parent that records what its controls tell it, on the
// manual clock, with the mouse parked away from every window.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "qt/MessageRecorder.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "qw/Input.h"

class BasicFixture : public ::testing::Test {
 protected:
  static constexpr int kLeft = 100;
  static constexpr int kTop = 100;

  BasicFixture() : parent_(nullptr, WS_POPUP | WS_VISIBLE) {
    SetWindowPos(parent_.hwnd(), nullptr, kLeft, kTop, 400, 300, SWP_NOZORDER);
  }

  void SetUp() override {
    Park();
    qt::PumpUntilIdle();
    parent_.Clear();
  }
  void TearDown() override {
    qt::PumpUntilIdle();
    Park();
  }

  void Park() {
    qw::InjectMouse(qw::MouseKind::Move, -5000, -5000);
    clock_.Advance(1000);
  }

  HWND Make(LPCWSTR className, DWORD style, int id, RECT r, LPCWSTR text = L"") {
    HWND hwnd = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, parent_.hwnd(), reinterpret_cast<HMENU>(static_cast<intptr_t>(id)),
                                nullptr, nullptr);
    EXPECT_NE(hwnd, nullptr);
    return hwnd;
  }

  // A point in the parent's client area, in screen coordinates.
  static POINT Screen(int x, int y) { return POINT{kLeft + x, kTop + y}; }

  static void Click(POINT p) {
    qw::InjectMouse(qw::MouseKind::LeftDown, p.x, p.y);
    qw::InjectMouse(qw::MouseKind::LeftUp, p.x, p.y);
    qt::PumpUntilIdle();
  }

  // The WM_COMMAND codes the parent received from control `id`.
  std::vector<UINT> Commands(int id) const {
    std::vector<UINT> codes;
    for (const auto& m : parent_.MessagesOf(WM_COMMAND)) {
      if (LOWORD(m.wParam) == id) codes.push_back(HIWORD(m.wParam));
    }
    return codes;
  }

  qt::ManualClock clock_;
  qt::MessageRecorder parent_;
};
