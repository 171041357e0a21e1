#include <gtest/gtest.h>

#include "ColouredParent.h"
#include "PathManager.h"
#include "PicZoomCtrl.h"
#include "StPictureEx.h"
#include "UiKitFixture.h"
#include "qt/InputDriver.h"
#include "qt/Screenshot.h"

namespace {

// The skin's message-tip picture, 40 by 40 pixels.
CString SmallPicture() { return GetCurThemeFolder() + L"msg_tip.png"; }

class PictureTest : public UiKitFixture {
 protected:
  void SetUp() override {
    UiKitFixture::SetUp();
    ASSERT_TRUE(parent_.CreateAt(CRect(0, 0, 500, 400), &main_));
  }
  void TearDown() override {
    parent_.DestroyWindow();
    UiKitFixture::TearDown();
  }

  ColouredParent parent_{RGB(255, 255, 255)};
};

TEST_F(PictureTest, PictureWithoutImageIsPaintedInTheEmptyColourAndALoadedOneFillsTheControl) {
  CStPicture picture;
  ASSERT_TRUE(picture.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 60), &parent_, 1));
  qt::PumpUntilIdle();
  EXPECT_EQ(qt::PixelAt(picture.m_hWnd, 50, 25), CStPicture::kEmptyColor);
  EXPECT_EQ(picture.LoadFromFile(L"/no/such/picture.png") && picture.GetImageWidth(), 0);
  ASSERT_TRUE(picture.LoadFromFile(SmallPicture()));
  EXPECT_EQ(picture.GetImageWidth(), 40u);
  qt::PumpUntilIdle();
  EXPECT_NE(qt::PixelAt(picture.m_hWnd, 50, 25), CStPicture::kEmptyColor);
  picture.DestroyWindow();
}

// A grid over a 110 by 90 client: columns 10 wide, rows 10 high.
class GridPicture : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    ASSERT_TRUE(grid_.Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(0, 0, 110, 90), &parent_, 2));
    ASSERT_TRUE(grid_.LoadFromFile(SmallPicture()));
    grid_.m_bShowGrid = TRUE;
    grid_.m_bSelectMode = TRUE;
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    grid_.DestroyWindow();
    PictureTest::TearDown();
  }

  CStPictureEx grid_;
};

TEST_F(GridPicture, AreaRecordFillsItsRowsAndColumnsInGreen) {
  EXPECT_EQ(grid_.m_nColWidth, 10);
  EXPECT_EQ(grid_.m_nRowHeight, 10);
  EXPECT_EQ(grid_.GridRect(), CRect(10, 10, 100, 80));
  EXPECT_TRUE(grid_.AreaRect().IsRectEmpty());
  // Rows 2 to 4 with bits 3 to 6: columns 4 to 7.
  for (int row = 2; row <= 4; ++row) grid_.m_area.words[row] = 0x78;
  EXPECT_EQ(grid_.AreaRect(), CRect(40, 20, 80, 50));
  grid_.Invalidate();
  qt::PumpUntilIdle();
  EXPECT_EQ(qt::PixelAt(grid_.m_hWnd, 55, 35), RGB(0, 255, 0));
  EXPECT_NE(qt::PixelAt(grid_.m_hWnd, 85, 35), RGB(0, 255, 0));
  EXPECT_EQ(qt::PixelAt(grid_.m_hWnd, 10, 45), RGB(0x6A, 0x5A, 0xCD)) << "grid line";

  grid_.RedrawWithoutOverlay();
  qt::PumpUntilIdle();
  EXPECT_NE(qt::PixelAt(grid_.m_hWnd, 55, 35), RGB(0, 255, 0));
  EXPECT_FALSE(grid_.m_bSkipOverlay);
}

TEST_F(GridPicture, DragFromInsideToBelowTheGridSelectsUpToTheLastRow) {
  qt::Drag(grid_.m_hWnd, CPoint(25, 25), CPoint(55, 88));
  qt::PumpUntilIdle();
  EXPECT_TRUE(grid_.m_bNewSelection);
  EXPECT_EQ(grid_.m_nFirstRow, 2);
  EXPECT_EQ(grid_.m_nFirstCol, 2);
  EXPECT_EQ(grid_.m_nLastRow, 7);
  EXPECT_EQ(grid_.m_nLastCol, 5);
  EXPECT_EQ(qt::PixelAt(grid_.m_hWnd, 35, 75), RGB(0, 0, 255));
  EXPECT_NE(qt::PixelAt(grid_.m_hWnd, 35, 85), RGB(0, 0, 255)) << "nothing below the grid";
}

class ZoomTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    ASSERT_TRUE(zoom_.CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &parent_,
                               3));
    zoom_.SetFocus();  // the wheel reaches the focus window, as after a click
  }
  void TearDown() override {
    zoom_.DestroyWindow();
    PictureTest::TearDown();
  }

  CPicZoomCtrl zoom_;
};

TEST_F(ZoomTest, SmallPictureIsCentredAtZoomOneAndTheWheelMultipliesByOnePointTwo) {
  EXPECT_EQ(zoom_.LoadFromFile(L"/no/such/picture.png"), 0);
  ASSERT_EQ(zoom_.LoadFromFile(SmallPicture()), 1);
  EXPECT_DOUBLE_EQ(zoom_.GetZoom(), 1.0);
  EXPECT_EQ(zoom_.PlacePicture(CRect(0, 0, 200, 100)), CRect(80, 30, 120, 70));
  qt::Wheel(zoom_.m_hWnd, 50, 50, 3);
  EXPECT_NEAR(zoom_.GetZoom(), 1.728, 1e-9);
  qt::Wheel(zoom_.m_hWnd, 50, 50, -3);
  EXPECT_NEAR(zoom_.GetZoom(), 1.0, 1e-9);
}

TEST_F(ZoomTest, ZoomStaysWithinItsBounds) {
  ASSERT_EQ(zoom_.LoadFromFile(SmallPicture()), 1);
  for (int i = 0; i < 20; ++i) qt::Wheel(zoom_.m_hWnd, 50, 50, 10);
  EXPECT_DOUBLE_EQ(zoom_.GetZoom(), CPicZoomCtrl::kMaxZoom);
  for (int i = 0; i < 40; ++i) qt::Wheel(zoom_.m_hWnd, 50, 50, -10);
  EXPECT_DOUBLE_EQ(zoom_.GetZoom(), CPicZoomCtrl::kMinZoom);
}

TEST_F(ZoomTest, ZoomedPictureIsDraggedOnlyUntilAnEdgeMeetsTheControlsEdge) {
  ASSERT_EQ(zoom_.LoadFromFile(SmallPicture()), 1);
  qt::Wheel(zoom_.m_hWnd, 50, 50, 20);  // 40 * 1.2^20: far larger than the control
  for (int i = 0; i < 8; ++i) qt::Drag(zoom_.m_hWnd, CPoint(100, 50), CPoint(190, 95));
  const CRect client(0, 0, 200, 100);
  CRect place = zoom_.PlacePicture(client);
  EXPECT_EQ(place.left, 0);
  EXPECT_EQ(place.top, 0);
  for (int i = 0; i < 16; ++i) qt::Drag(zoom_.m_hWnd, CPoint(190, 95), CPoint(5, 5));
  place = zoom_.PlacePicture(client);
  // The far edge stops at the control's edge (one pixel beyond when the
  // overhang does not halve evenly) and further drags leave it there.
  EXPECT_GE(place.right, client.right);
  EXPECT_LE(place.right, client.right + 1);
  EXPECT_GE(place.bottom, client.bottom);
  EXPECT_LE(place.bottom, client.bottom + 1);
  qt::Drag(zoom_.m_hWnd, CPoint(190, 95), CPoint(5, 5));
  EXPECT_EQ(zoom_.PlacePicture(client), place);
  EXPECT_EQ(::GetCapture(), nullptr) << "the release ends the drag";
}

}  // namespace
