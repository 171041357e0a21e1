// A framed top-level window that records its input messages, on the manual clock.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "qt/Pump.h"
#include "qt/TestClock.h"

struct InputRecord {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool controlDown;  // GetKeyState(VK_CONTROL) while the message was handled
};

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Input messages only (mouse, keys, characters, capture changes).
  std::vector<InputRecord> Inputs() const;
  std::vector<InputRecord> InputsOf(UINT message) const;
  // The ids of every input message but mouse moves.
  std::vector<UINT> ButtonAndKeyIds() const;

  qt::ManualClock clock_;
  HWND window_ = nullptr;
  // Takes the capture on a left press and gives it back on release.
  bool captureOnPress_ = false;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  std::vector<InputRecord> records_;
};
