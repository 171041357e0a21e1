// Common set-up of the window-system tests: the test thread's queue starts
// and ends empty, and the clock is manual.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include "qt/Pump.h"
#include "qt/TestClock.h"

class UserTest : public ::testing::Test {
 protected:
  void SetUp() override { Drain(); }
  void TearDown() override { Drain(); }

  static void Drain() {
    qt::PumpUntilIdle();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  qt::ManualClock clock_;
};
