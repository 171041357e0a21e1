// Common set-up of the on-screen window tests: manual clock, an empty queue,
// the mouse parked off every window and no keys down.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "qw/Input.h"

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Park();
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    qt::PumpUntilIdle();
    Park();
  }

  // Moves the mouse away and lets any double-click time run out.
  void Park() {
    qw::InjectMouse(qw::MouseKind::Move, -5000, -5000);
    clock_.Advance(1000);
  }

  static void Click(int x, int y) {
    qw::InjectMouse(qw::MouseKind::LeftDown, x, y);
    qw::InjectMouse(qw::MouseKind::LeftUp, x, y);
  }

  static RECT WindowRectOf(HWND hwnd) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    return rect;
  }

  qt::ManualClock clock_;
};

inline bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
