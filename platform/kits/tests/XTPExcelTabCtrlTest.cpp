#include <afxwin.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include "XTPExcelTabCtrl.h"
#include "qt/InputDriver.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"

namespace {

// Four sheet tabs over the parent's pages: the current page fills the area
// above the tabs, the others hide; a click on a tab selects it and tells
// the parent, a click on the current tab tells nothing.
TEST(XTPExcelTabCtrlTest, TabsShowTheirPagesAndTellTheParentOfAChange) {
  qt::ManualClock clock;
  qt::MessageRecorder parent(nullptr, WS_POPUP | WS_VISIBLE);
  ::MoveWindow(parent.hwnd(), 0, 0, 400, 300, TRUE);
  CWnd* parentWnd = CWnd::FromHandle(parent.hwnd());
  CWnd pages[4];
  CXTPExcelTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(WS_VISIBLE, CRect(0, 0, 400, 300), parentWnd, 1002));
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(pages[i].CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD, CRect(0, 0, 10, 10), parentWnd, 10 + i));
    tabs.InsertItem(i, std::to_wstring(i + 1).c_str(), pages[i].GetSafeHwnd());
  }
  EXPECT_EQ(tabs.GetCurSel(), 0);
  EXPECT_EQ(tabs.GetPageRect(), CRect(0, 0, 400, 300 - CXTPExcelTabCtrl::kTabHeight));
  EXPECT_EQ(tabs.SetCurSel(2), 0);
  EXPECT_EQ(tabs.SetCurSel(4), -1) << "out of range";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pages[i].IsWindowVisible() != FALSE, i == 2) << i;
  CRect page;
  pages[2].GetWindowRect(&page);
  EXPECT_EQ(page.Size(), CSize(400, 300 - CXTPExcelTabCtrl::kTabHeight));

  const CPoint second = tabs.GetTabRect(1).CenterPoint();
  EXPECT_EQ(tabs.HitTestTab(second), 1);
  qt::Click(tabs.GetSafeHwnd(), second.x, second.y);
  qt::PumpUntilIdle();
  EXPECT_EQ(tabs.GetCurSel(), 1);
  EXPECT_TRUE(pages[1].IsWindowVisible());
  EXPECT_FALSE(pages[2].IsWindowVisible());
  const auto notices = parent.MessagesOf(WM_NOTIFY);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].wParam, 1002u);
  qt::Click(tabs.GetSafeHwnd(), second.x, second.y);
  qt::PumpUntilIdle();
  EXPECT_EQ(parent.MessagesOf(WM_NOTIFY).size(), 1u) << "the current tab again";
  for (CWnd& window : pages) window.DestroyWindow();
  tabs.DestroyWindow();
  qt::PumpUntilIdle();
}

}  // namespace
