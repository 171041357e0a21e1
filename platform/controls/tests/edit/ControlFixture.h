// Common set-up of the edit-family control tests: manual clock, a visible
// recording parent, controls created in it, and input helpers.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "qt/MessageRecorder.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "qw/Input.h"

// Base class of tests that work on real windows with injected input. The control helpers pump
// messages until idle, so their effects are in place on return.
class ControlFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWindowPos(parent_.hwnd(), HWND_TOP, 0, 0, 400, 300, SWP_NOACTIVATE);
    Park();
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    // Tests may destroy controls themselves, so those that are already gone are skipped. The rest
    // go while parent_ still exists.
    for (HWND control : controls_) {
      if (IsWindow(control)) DestroyWindow(control);
    }
    qt::PumpUntilIdle();
    Park();
  }

  // Takes the mouse away from the windows and moves the clock on by a second, so a later click is
  // not paired with an earlier one as a double click.
  void Park() {
    qw::InjectMouse(qw::MouseKind::Move, -5000, -5000);
    clock_.Advance(1000);
  }

  // For a child window the menu argument carries the control id. Messages sent to the parent
  // during creation stay in its record.
  HWND Create(const wchar_t* className, DWORD style, int x, int y, int width, int height, const wchar_t* text = L"",
              int id = 100) {
    HWND control = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                                   parent_.hwnd(), reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    controls_.push_back(control);
    qt::PumpUntilIdle();
    return control;
  }

  static std::wstring TextOf(HWND hwnd) {
    // One extra character makes room for the terminator; the resize below cuts the string to what
    // was really copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
  }

  // Injects characters rather than key presses, so control characters such as L"\x03" reach the
  // control directly, with no modifier held.
  static void Type(const std::wstring& text) {
    for (wchar_t c : text) qw::InjectChar(c);
    qt::PumpUntilIdle();
  }

  static void Press(UINT vk) {
    qw::InjectKey(vk, true);
    qw::InjectKey(vk, false);
    qt::PumpUntilIdle();
  }

  // Presses `vk` while `modifier` is held.
  static void PressWith(UINT modifier, UINT vk) {
    qw::InjectKey(modifier, true);
    qt::PumpUntilIdle();
    Press(vk);
    qw::InjectKey(modifier, false);
    qt::PumpUntilIdle();
  }

  static POINT ScreenPoint(HWND hwnd, int x, int y) {
    POINT point{x, y};
    ClientToScreen(hwnd, &point);
    return point;
  }

  // Takes client coordinates. The clock is not moved, so two calls in a row at one point make a
  // double click.
  static void Click(HWND hwnd, int x, int y) {
    const POINT point = ScreenPoint(hwnd, x, y);
    qw::InjectMouse(qw::MouseKind::LeftDown, point.x, point.y);
    qw::InjectMouse(qw::MouseKind::LeftUp, point.x, point.y);
    qt::PumpUntilIdle();
  }

  // The WM_COMMAND codes the parent received from `control`, in order.
  std::vector<WORD> CommandCodes(HWND control) const {
    std::vector<WORD> codes;
    for (const auto& message : parent_.MessagesOf(WM_COMMAND)) {
      if (reinterpret_cast<HWND>(message.lParam) == control) codes.push_back(HIWORD(message.wParam));
    }
    return codes;
  }

  qt::ManualClock clock_;
  // Declared after clock_, so the clock is there before the window is created and until after it
  // is destroyed.
  qt::MessageRecorder parent_{nullptr, WS_POPUP | WS_VISIBLE};
  std::vector<HWND> controls_;
};
