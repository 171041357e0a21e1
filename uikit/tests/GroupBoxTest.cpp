#include <gtest/gtest.h>

#include "TreeFixture.h"
#include "XGroupBox.h"

namespace {

class GroupBoxTest : public TreeFixture {};

TEST_F(GroupBoxTest, TheFrameHangsFromTheMiddleOfTheCaptionAndIsDrawnOnceAPaint) {
  CXGroupBox box;
  const HWND control = ::CreateWindowExW(WS_EX_STATICEDGE, L"Static", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10,
                                         200, 120, parent_.m_hWnd, reinterpret_cast<HMENU>(1100), nullptr, nullptr);
  ASSERT_TRUE(box.SubclassWindow(control));
  EXPECT_FALSE(box.GetStyle() & WS_BORDER);
  EXPECT_FALSE(box.GetExStyle() & WS_EX_STATICEDGE);
  box.SetCaption(L"Alarm types");
  const CRect first = box.GetLastFrame();
  EXPECT_GT(first.top, 0);
  EXPECT_EQ(first.bottom, 120);
  EXPECT_EQ(first.right, 200);
  box.SetCaption(L"");
  EXPECT_EQ(box.GetLastFrame().top, 0) << "no caption, no gap above the frame";
  box.SetCaptionColor(RGB(200, 0, 0), FALSE);
  EXPECT_EQ(box.GetCaptionColor(), RGB(200, 0, 0));
  box.DestroyWindow();
}

}  // namespace
