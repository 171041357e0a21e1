#include <gtest/gtest.h>

#include <cmath>

#include "ColouredParent.h"
#include "JpgShowCtlCtrl.h"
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

// The wheel zooms as far as the operator turns it; only a zoom whose drawn
// picture would no longer fit the drawing's coordinates is refused.
TEST_F(ZoomTest, ZoomHasNoBoundButTheDrawnSizeNeverOverflows) {
  ASSERT_EQ(zoom_.LoadFromFile(SmallPicture()), 1);
  qt::Wheel(zoom_.m_hWnd, 50, 50, 30);
  EXPECT_NEAR(zoom_.GetZoom(), std::pow(1.2, 30), 1e-6);
  qt::Wheel(zoom_.m_hWnd, 50, 50, -70);
  EXPECT_NEAR(zoom_.GetZoom(), std::pow(1.2, -40), 1e-12);
  for (int i = 0; i < 40; ++i) qt::Wheel(zoom_.m_hWnd, 50, 50, 10);
  const double largest = zoom_.GetZoom();
  EXPECT_LT(40 * largest, CPicZoomCtrl::kMaxDrawnLength);
  EXPECT_GE(40 * largest * 1.2, CPicZoomCtrl::kMaxDrawnLength) << "stopped only by the guard";
  const CRect place = zoom_.PlacePicture(CRect(0, 0, 200, 100));
  EXPECT_GT(place.Width(), 200);
  EXPECT_GT(place.Height(), 100);
  EXPECT_LE(place.left, 0);
  EXPECT_GE(place.right, 200);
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

// A picture that draws nothing of its own: what shows is what lies under it.
class ClearPicture : public IPicture {
 public:
  explicit ClearPicture(HRESULT attributesResult) : attributesResult_(attributesResult) {}
  int renders = 0;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
  HRESULT STDMETHODCALLTYPE get_Handle(OLE_HANDLE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_hPal(OLE_HANDLE* palette) override {
    *palette = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Type(SHORT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Width(OLE_XSIZE_HIMETRIC* width) override {
    *width = 2540;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Height(OLE_YSIZE_HIMETRIC* height) override {
    *height = 2540;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Render(HDC, LONG, LONG, LONG, LONG, OLE_XPOS_HIMETRIC, OLE_YPOS_HIMETRIC,
                                   OLE_XSIZE_HIMETRIC, OLE_YSIZE_HIMETRIC, LPCRECT) override {
    ++renders;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE set_hPal(OLE_HANDLE) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_CurDC(HDC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SelectPicture(HDC, HDC*, OLE_HANDLE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_KeepOriginalFormat(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_KeepOriginalFormat(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PictureChanged() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SaveAsFile(IStream*, BOOL, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Attributes(DWORD* attributes) override {
    *attributes = PICTURE_TRANSPARENT;
    return attributesResult_;
  }
  ULONG references = 1;

 private:
  HRESULT attributesResult_;
};

class JpgShowTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    ASSERT_TRUE(show_.CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &parent_,
                               4));
    show_.SetBackColor(kBack);
    show_.SetFillColor(kFill);
  }
  void TearDown() override {
    show_.DestroyWindow();
    PictureTest::TearDown();
  }
  static constexpr COLORREF kBack = RGB(10, 20, 30);
  static constexpr COLORREF kFill = RGB(200, 100, 0);
  CJpgShowCtlCtrl show_;
};

// A bitmap picture fills the control upright: its top row at the top.
TEST_F(JpgShowTest, APictureIsRenderedUprightOverTheBackground) {
  qt::PumpUntilIdle();
  EXPECT_EQ(qt::PixelAt(show_.m_hWnd, 50, 50), kBack) << "no picture: the background";
  CClientDC screen(&show_);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen.GetSafeHdc(), 2, 2);
  CDC memory;
  memory.CreateCompatibleDC(&screen);
  HGDIOBJ old = ::SelectObject(memory.GetSafeHdc(), bitmap);
  memory.SetPixel(0, 0, RGB(255, 0, 0));
  memory.SetPixel(1, 0, RGB(0, 255, 0));
  memory.SetPixel(0, 1, RGB(0, 0, 255));
  memory.SetPixel(1, 1, RGB(255, 255, 255));
  ::SelectObject(memory.GetSafeHdc(), old);
  PICTDESC desc{};
  desc.cbSizeofstruct = sizeof(desc);
  desc.picType = PICTYPE_BITMAP;
  desc.bmp.hbitmap = bitmap;
  LPPICTURE picture = nullptr;
  ASSERT_EQ(OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, reinterpret_cast<void**>(&picture)), S_OK);
  show_.SetPicture(picture);
  picture->Release();
  qt::PumpUntilIdle();
  EXPECT_EQ(qt::PixelAt(show_.m_hWnd, 25, 25), RGB(255, 0, 0));
  EXPECT_EQ(qt::PixelAt(show_.m_hWnd, 75, 25), RGB(0, 255, 0));
  EXPECT_EQ(qt::PixelAt(show_.m_hWnd, 25, 75), RGB(0, 0, 255));
  show_.SetPicture(nullptr);
  qt::PumpUntilIdle();
  EXPECT_EQ(qt::PixelAt(show_.m_hWnd, 50, 50), kBack);
}

// A transparent picture, or one whose attributes cannot be read, is laid over
// the fill colour; the control keeps its own reference until it lets go.
TEST_F(JpgShowTest, ATransparentPictureShowsTheFillColourUnderIt) {
  for (const HRESULT attributes : {S_OK, E_FAIL}) {
    ClearPicture picture(attributes);
    show_.SetPicture(&picture);
    EXPECT_EQ(picture.references, 2u);
    show_.Invalidate();
    qt::PumpUntilIdle();
    EXPECT_GT(picture.renders, 0);
    EXPECT_EQ(qt::PixelAt(show_.m_hWnd, 50, 50), kFill) << std::hex << attributes;
    show_.SetPicture(nullptr);
    EXPECT_EQ(picture.references, 1u);
  }
}

}  // namespace
