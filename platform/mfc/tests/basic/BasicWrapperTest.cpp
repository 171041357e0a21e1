/*
 * Checks control wrappers against live windows: the tests create child controls, drive them
 * through the wrapper calls and compare what comes back. The fixture creates one visible popup as
 * the parent before a test; afterwards it destroys it and pumps the queue until idle. Two small
 * subclasses record owner-draw callbacks, which shows that a draw request sent to the parent ends
 * up at the right C++ object.
 */
#include <gtest/gtest.h>

#include <vector>

#include "afxcmn.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"

namespace {

class BasicWrapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), L"parent", WS_POPUP | WS_VISIBLE, 50, 50, 400, 300,
                                 nullptr, nullptr));
  }
  void TearDown() override {
    parent_.DestroyWindow();
    qt::PumpUntilIdle();
  }

  // Declared before the parent, so it is constructed first and destroyed last.
  qt::ManualClock clock_;
  CWnd parent_;
};

class RecordingButton : public CButton {
 public:
  void DrawItem(LPDRAWITEMSTRUCT item) override { drawnStates.push_back(item->itemState); }
  std::vector<UINT> drawnStates;
};

class RecordingTabs : public CTabCtrl {
 public:
  void DrawItem(LPDRAWITEMSTRUCT item) override { drawnItems.push_back(item->itemID); }
  std::vector<UINT> drawnItems;
};

TEST_F(BasicWrapperTest, OwnerDrawnButtonsAndTabsDrawThroughTheirObjects) {
  RecordingButton button;
  ASSERT_TRUE(button.Create(L"Go", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 90, 40), &parent_, 1));
  button.UpdateWindow();
  button.SetState(TRUE);
  // One draw comes from UpdateWindow and at least one more from SetState, which highlights the
  // button and so must repaint it as selected.
  ASSERT_GE(button.drawnStates.size(), 2u);
  EXPECT_EQ(button.drawnStates.back() & ODS_SELECTED, static_cast<UINT>(ODS_SELECTED));

  RecordingTabs tabs;
  ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE | TCS_OWNERDRAWFIXED, CRect(10, 50, 300, 200), &parent_, 2));
  tabs.InsertItem(0, L"One");
  tabs.InsertItem(1, L"Two");
  tabs.UpdateWindow();
  // Tab 0 is the selected one, as the first inserted, and is drawn last. The exact match also
  // demands a single paint of both tabs.
  EXPECT_EQ(tabs.drawnItems, (std::vector<UINT>{1, 0}));
}

TEST_F(BasicWrapperTest, ButtonAndStaticWrappersReachTheirControls) {
  CButton check;
  ASSERT_TRUE(check.Create(L"Check", WS_CHILD | BS_AUTOCHECKBOX, CRect(0, 0, 80, 20), &parent_, 3));
  check.SetCheck(BST_CHECKED);
  EXPECT_EQ(check.GetCheck(), BST_CHECKED);
  EXPECT_EQ(check.GetButtonStyle(), static_cast<UINT>(BS_AUTOCHECKBOX));
  HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
  CStatic picture;
  ASSERT_TRUE(picture.Create(nullptr, WS_CHILD | SS_BITMAP, CRect(0, 0, 10, 10), &parent_, 4));
  // SetBitmap returns the previous image, which is null on a fresh control.
  EXPECT_EQ(picture.SetBitmap(bitmap), nullptr);
  EXPECT_EQ(picture.GetBitmap(), bitmap);
  // The control goes first, so that it does not hold a deleted bitmap.
  picture.DestroyWindow();
  DeleteObject(bitmap);
}

TEST_F(BasicWrapperTest, RangeWrappersUnpackWhatTheControlsAnswer) {
  CSpinButtonCtrl spin;
  ASSERT_TRUE(spin.Create(WS_CHILD, CRect(0, 0, 16, 20), &parent_, 5));
  spin.SetRange(-5, 20);
  int lower = 0, upper = 0;
  spin.GetRange(lower, upper);
  EXPECT_EQ(lower, -5);
  EXPECT_EQ(upper, 20);
  EXPECT_EQ(spin.SetPos(7), 0);
  // The high word of the answer carries an error flag, so just the low word is compared.
  EXPECT_EQ(LOWORD(spin.GetPos()), 7);

  CProgressCtrl progress;
  ASSERT_TRUE(progress.Create(WS_CHILD, CRect(0, 0, 100, 20), &parent_, 6));
  progress.SetRange32(-100, 100);
  progress.GetRange(lower, upper);
  EXPECT_EQ(lower, -100);
  EXPECT_EQ(upper, 100);

  CScrollBar bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | SBS_HORZ, CRect(0, 0, 100, 17), &parent_, 7));
  SCROLLINFO info{};
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMax = 99;
  info.nPage = 10;
  bar.SetScrollInfo(&info);
  // The limit is nMax - (nPage - 1), here 99 - 9 = 90. The position 500 set below is clamped to
  // it.
  EXPECT_EQ(bar.GetScrollLimit(), 90);
  bar.SetScrollPos(500);
  EXPECT_EQ(bar.GetScrollPos(), 90);

  CTabCtrl tabs;
  // The fixed-width style makes the width given to SetItemSize count, so the item measures 50
  // below.
  ASSERT_TRUE(tabs.Create(WS_CHILD | TCS_FIXEDWIDTH, CRect(0, 0, 200, 100), &parent_, 8));
  EXPECT_EQ(tabs.InsertItem(TCIF_TEXT | TCIF_PARAM, 0, L"A", 0, 42), 0);
  TCITEM item{};
  item.mask = TCIF_PARAM;
  ASSERT_TRUE(tabs.GetItem(0, &item));
  EXPECT_EQ(item.lParam, 42);
  const CSize previous = tabs.SetItemSize(CSize(50, 20));
  EXPECT_GT(previous.cy, 0);
  CRect r;
  tabs.GetItemRect(0, &r);
  EXPECT_EQ(r.Width(), 50);
}

}  // namespace
