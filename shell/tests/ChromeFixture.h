// A bare main window (its message handling without the start-up handshake)
// with a page table of plain windows, for the tests of the top bar and the
// bottom strip. Records WM_CLOSE instead of closing.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ConfigSelvoINI.h"
#include "LayoutMgr.h"
#include "ShellTestSupport.h"
#include "TrakonDlg.h"
#include "qt/Pump.h"

class CChromeMainWindow : public CTrakonDlg {
 public:
  int closes = 0;

 protected:
  BOOL OnInitDialog() override { return CDialog::OnInitDialog(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE) {
      ++closes;
      return 0;
    }
    return CTrakonDlg::WindowProc(message, wParam, lParam);
  }
};

class ChromeFixture : public ::testing::Test {
 protected:
  enum { kContainer, kTrack, kRecord, kPlugin0, kPlugin1, kPageCount };

  void SetUp() override {
    shelltest::UseTestFolders();
    savedTemplet_ = CConfigSelvoINI::GetInstance()->GetUITemplet();
    CConfigSelvoINI::GetInstance()->SetUITemplet(0);
    tagClientFuncFlags flags;
    memset(flags.flags, 1, sizeof(flags.flags));
    Layout()->SetClientFuncFlags(flags);
    Layout()->SetLayout(3, 0);
    Layout()->SetRepositionMax(0);
    ASSERT_TRUE(main_.Create(CTrakonDlg::IDD));
    main_.MoveWindow(100, 100, 1400, 800);
    main_.ShowWindow(SW_SHOW);
    for (auto& page : pages_) {
      page = std::make_unique<CWnd>();
      ASSERT_TRUE(page->CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD, CRect(0, 70, 400, 300), &main_, 0));
    }
    for (int tab : {0, 1, 2, 3, 6}) main_.SetMainPage(tab, Page(kContainer));
    main_.SetMainPage(4, Page(kTrack));
    main_.SetMainPage(5, Page(kRecord));
    main_.SetPluginPage(0, Page(kPlugin0));
    main_.SetPluginPage(1, Page(kPlugin1));
  }

  void TearDown() override {
    qt::PumpUntilIdle();
    for (auto& page : pages_) page->DestroyWindow();
    main_.DestroyWindow();
    // The layout state of a fresh start for the other tests of the program.
    tagClientFuncFlags flags;
    memset(flags.flags, 1, sizeof(flags.flags));
    flags.flags[11] = 0;
    flags.flags[12] = 0;
    Layout()->SetClientFuncFlags(flags);
    Layout()->SetLayout(3, -1);
    Layout()->SetRepositionMax(0);
    Layout()->SetTrackBottomShown(1);
    CConfigSelvoINI::GetInstance()->SetUITemplet(savedTemplet_);
  }

  static CLayoutMgr* Layout() { return CLayoutMgr::GetInstance(); }
  CWnd* Page(int index) { return pages_[index].get(); }

  void SetFlag(int index, uint8_t value) {
    tagClientFuncFlags flags;
    memset(flags.flags, 1, sizeof(flags.flags));
    flags.flags[index] = value;
    Layout()->SetClientFuncFlags(flags);
  }

  // The one page shown, or -1 when none or more than one is.
  int VisiblePage() {
    int visible = -1;
    for (int i = 0; i < kPageCount; ++i) {
      if (!pages_[i]->IsWindowVisible()) continue;
      if (visible != -1) return -1;
      visible = i;
    }
    return visible;
  }

  static CRect RectIn(CWnd* parent, CWnd* child) {
    CRect rect;
    child->GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    return rect;
  }

  CChromeMainWindow main_;
  std::unique_ptr<CWnd> pages_[kPageCount];
  int savedTemplet_ = 1;
};
