// Set-up of the window tests of the kit: a manual clock, a class-library
// thread whose main window records what the pop-ups post to it.
#pragma once

#include <afxwin.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "qt/Pump.h"
#include "qt/TestClock.h"

class RecordingMainWnd : public CWnd {
 public:
  std::vector<std::pair<UINT, WPARAM>> received;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= WM_USER) received.emplace_back(message, wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class UiKitFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(main_.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                               nullptr));
    thread_.m_bAutoDelete = FALSE;
    thread_.m_pMainWnd = &main_;
    AfxSetThread(&thread_);
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    qt::PumpUntilIdle();
    thread_.m_pMainWnd = nullptr;
    AfxSetThread(nullptr);
    main_.DestroyWindow();
  }

  qt::ManualClock clock_;
  RecordingMainWnd main_;
  CWinThread thread_;
};
