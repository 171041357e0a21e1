// Common set-up of the list, combo and date-time tests: manual clock, a
// visible top-level parent that records what its controls tell it, and the
// mouse parked away from every window.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "qt/InputDriver.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "qw/Input.h"

class ListsFixture : public ::testing::Test {
 protected:
  static constexpr int kControlId = 42;

  void SetUp() override {
    Park();
    SetWindowPos(parent_.hwnd(), HWND_TOP, 100, 100, 500, 400, SWP_NOACTIVATE);
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    qt::PumpUntilIdle();
    Park();
  }

  void Park() {
    qw::InjectMouse(qw::MouseKind::Move, -5000, -5000);
    clock_.Advance(1000);
  }

  HWND Make(const wchar_t* className, DWORD style, int x, int y, int width, int height) {
    HWND hwnd = CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                                parent_.hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kControlId)), nullptr,
                                nullptr);
    EXPECT_NE(hwnd, nullptr) << "class " << std::string(className, className + wcslen(className));
    qt::PumpUntilIdle();
    return hwnd;
  }

  // The WM_COMMAND codes the parent received from its control, in order.
  std::vector<int> Commands() const {
    std::vector<int> codes;
    for (const auto& message : parent_.MessagesOf(WM_COMMAND)) {
      if (LOWORD(message.wParam) == kControlId) codes.push_back(static_cast<short>(HIWORD(message.wParam)));
    }
    return codes;
  }
  size_t CommandCount(int code) const {
    size_t count = 0;
    for (int received : Commands()) count += received == code;
    return count;
  }

  static std::wstring TextOf(HWND hwnd) {
    wchar_t buffer[256] = {};
    GetWindowTextW(hwnd, buffer, 256);
    return buffer;
  }

  static void AddStrings(HWND hwnd, UINT message, const std::vector<std::wstring>& texts) {
    for (const auto& text : texts) SendMessageW(hwnd, message, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }

  qt::ManualClock clock_;
  qt::MessageRecorder parent_{nullptr, WS_POPUP | WS_VISIBLE};
};
