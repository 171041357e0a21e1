/*
 * Moves the mouse onto and off a child window and checks that its parent is asked for the tip
 * text, that the tip shows it, and that the tool is then removed. Mouse messages are pumped
 * through a CWinThread, and a manual clock is set up before any window exists.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

#include "afxwin.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "qw/Input.h"
#include "win/ctl/tooltip.h"

namespace {

constexpr int kChildId = 77;

// Names the control each tip is for.
class TipParent : public CWnd {
 public:
  std::vector<UINT> askedIds;
  std::vector<HWND> askedWindows;

 protected:
  afx_msg BOOL OnNeedText(UINT nID, NMHDR* header, LRESULT* result) {
    askedIds.push_back(nID);
    // For these tips idFrom carries the child's window handle, while nID carries its control id.
    askedWindows.push_back(reinterpret_cast<HWND>(header->idFrom));
    std::wcscpy(reinterpret_cast<NMTTDISPINFOW*>(header)->szText, L"Child tip");
    *result = 0;
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TipParent, CWnd)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFF, OnNeedText)
END_MESSAGE_MAP()

TEST(ToolTipTest, WindowGivesTheTipOfTheChildUnderTheMouse) {
  qt::ManualClock clock;
  TipParent parent;
  CWnd child;
  parent.CreateEx(0, AfxRegisterWndClass(0), L"tips", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr);
  // The parent has no border, so the child covers 110 to 160 across and 110 to 140 down on the
  // screen. The point (120, 120) lies on it; (250, 220) is off it but still over the parent.
  child.CreateEx(0, AfxRegisterWndClass(0), L"child", WS_CHILD | WS_VISIBLE, 10, 10, 50, 30, parent.m_hWnd,
                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kChildId)));
  // The return value is the earlier setting, which is off for a new window.
  EXPECT_FALSE(parent.EnableToolTips(TRUE));
  CWinThread thread;
  thread.m_bAutoDelete = FALSE;
  thread.m_pMainWnd = &parent;
  // PumpMessage gives the thread its chance to pre-translate, which plain dispatching would skip.
  // It waits when the queue is empty, so the peek checks for a message first without removing it.
  const auto pumpThroughThread = [&thread] {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) thread.PumpMessage();
  };

  qw::InjectMouse(qw::MouseKind::Move, 120, 120);
  pumpThroughThread();
  HWND tip = ::FindWindowW(TOOLTIPS_CLASS, nullptr);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);

  // Lets the tip's delay run out with the mouse at rest.
  qt::PumpFor(1000);
  ASSERT_FALSE(parent.askedIds.empty());
  EXPECT_EQ(parent.askedIds[0], static_cast<UINT>(kChildId));
  EXPECT_EQ(parent.askedWindows[0], child.m_hWnd);
  EXPECT_TRUE(::IsWindowVisible(tip));
  wchar_t shown[32] = {};
  ::GetWindowTextW(tip, shown, 32);
  EXPECT_STREQ(shown, L"Child tip");

  // Off the child the tool goes away.
  qw::InjectMouse(qw::MouseKind::Move, 250, 220);
  pumpThroughThread();
  EXPECT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
  // Destroyed while the thread and clock still exist, and the messages this leaves are then
  // handled.
  parent.DestroyWindow();
  qt::PumpUntilIdle();
}

}  // namespace
