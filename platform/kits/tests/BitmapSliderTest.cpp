#include <afxwin.h>
#include <gtest/gtest.h>

#include <vector>

#include "BitmapSlider.h"
#include "qt/InputDriver.h"
#include "qt/Pump.h"

namespace {

constexpr UINT kSliderId = 1444;

// Notes the slider's notifications.
class SliderOwner : public CWnd {
 public:
  struct Note {
    UINT message;
    WPARAM id;
    LPARAM pos;
  };
  std::vector<Note> notes;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_BITMAPSLIDER_MOVING || message == WM_BITMAPSLIDER_MOVED) notes.push_back({message, wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class BitmapSliderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner_.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP | WS_VISIBLE, 100, 100, 300, 60, nullptr,
                                nullptr));
    ASSERT_TRUE(slider_.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 222, 30), &owner_, kSliderId));
    slider_.SetRange(0, 100);
    slider_.SetPos(30);
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    owner_.DestroyWindow();
    qt::PumpUntilIdle();
  }
  SliderOwner owner_;
  CBitmapSlider slider_;
};

TEST_F(BitmapSliderTest, PositionsFollowTheThumbsTravel) {
  // 212 pixels wide, a 12-pixel thumb: 200 pixels of travel for 0..100.
  const struct {
    int x, pos;
  } cases[] = {{0, 0}, {6, 0}, {106, 50}, {206, 100}, {211, 100}, {56, 25}};
  for (const auto& c : cases) EXPECT_EQ(slider_.PosFromPoint(CPoint(c.x, 10)), c.pos) << c.x;
  slider_.SetPos(150);
  EXPECT_EQ(slider_.GetPos(), 100) << "clamped to the range";
  slider_.SetRange(-10, 10);
  EXPECT_EQ(slider_.GetPos(), 10);
  EXPECT_EQ(slider_.ThumbRect().left, 200);
}

TEST_F(BitmapSliderTest, DragNotifiesWhileMovingAndOnceWhenLetGo) {
  qt::Drag(slider_.GetSafeHwnd(), POINT{6, 10}, POINT{106, 10}, 4);
  ASSERT_GE(owner_.notes.size(), 2u);
  EXPECT_EQ(owner_.notes.front().message, static_cast<UINT>(WM_BITMAPSLIDER_MOVING));
  EXPECT_EQ(owner_.notes.front().pos, 0);
  for (const auto& note : owner_.notes) EXPECT_EQ(note.id, kSliderId);
  EXPECT_EQ(owner_.notes.back().message, static_cast<UINT>(WM_BITMAPSLIDER_MOVED));
  EXPECT_EQ(owner_.notes.back().pos, 50);
  EXPECT_EQ(slider_.GetPos(), 50);

  owner_.notes.clear();
  const struct {
    UINT key;
    int pos;
  } keys[] = {{VK_RIGHT, 51}, {VK_LEFT, 50}, {VK_END, 100}, {VK_UP, 100}, {VK_HOME, 0}, {VK_DOWN, 0}};
  for (const auto& k : keys) {
    qt::Key(k.key);
    EXPECT_EQ(slider_.GetPos(), k.pos) << k.key;
  }
  EXPECT_EQ(owner_.notes.size(), std::size(keys));
}

}  // namespace
