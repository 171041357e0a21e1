/*
 * Checks drawing through device contexts and the arithmetic of CRect. The paint test creates a
 * real window, lets its WM_PAINT handler fill a rectangle, and reads the result from the window's
 * back buffer. The memory test draws into a selected bitmap and reads it back with GetPixel. The
 * rectangle test needs no window and compares computed coordinates.
 */
#include "afxwin.h"

#include <gtest/gtest.h>

#include "qt/Pump.h"
#include "qw/BackBuffer.h"

namespace {

constexpr COLORREF kFill = RGB(10, 200, 30);

class Painter : public CWnd {
 protected:
  afx_msg void OnPaint() {
    // CPaintDC calls BeginPaint and, when destroyed, EndPaint. This validates the window; without
    // it WM_PAINT would keep coming.
    CPaintDC dc(this);
    dc.FillSolidRect(CRect(0, 0, 20, 10), kFill);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Painter, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

COLORREF BufferPixel(HWND top, int x, int y) {
  // Stays CLR_INVALID when the point lies outside the buffer.
  COLORREF colour = CLR_INVALID;
  qw::ReadBackBuffer(top, [&](int width, int height, int stride, const uint32_t* pixels) {
    if (x >= width || y >= height) return;
    // The stride counts bytes, so the row offset is added to a byte pointer before indexing by
    // pixel.
    const uint32_t pixel = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + y * stride)[x];
    // Red sits in bits 16 to 23 of the buffer pixel but in the low byte of a COLORREF, so kFill is
    // read from 0x0AC81E and becomes 0x1EC80A.
    colour = RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  });
  return colour;
}

TEST(DCTest, FillSolidRectInPaintDCReachesTheBackBuffer) {
  Painter wnd;
  ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH))),
                           L"paint", WS_POPUP | WS_VISIBLE, 100, 100, 60, 40, nullptr, nullptr));
  wnd.UpdateWindow();
  qt::PumpUntilIdle();
  EXPECT_EQ(BufferPixel(wnd.m_hWnd, 0, 0), kFill);
  // Right and bottom edges are exclusive: a 20 by 10 fill ends at pixel (19, 9).
  EXPECT_EQ(BufferPixel(wnd.m_hWnd, 19, 9), kFill);
  EXPECT_NE(BufferPixel(wnd.m_hWnd, 20, 9), kFill);
  EXPECT_NE(BufferPixel(wnd.m_hWnd, 19, 10), kFill);
}

TEST(DCTest, MemoryDCWithSelectedBitmap) {
  CClientDC screen(nullptr);
  CDC memory;
  ASSERT_TRUE(memory.CreateCompatibleDC(&screen));
  CBitmap bitmap;
  // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
  // compatible with it would be monochrome too.
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 8, 8));
  CBitmap* old = memory.SelectObject(&bitmap);
  ASSERT_NE(old, nullptr);
  memory.FillSolidRect(0, 0, 8, 8, RGB(0, 0, 255));
  memory.Draw3dRect(0, 0, 8, 8, RGB(255, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(memory.GetPixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(memory.GetPixel(7, 7), RGB(0, 255, 0));
  EXPECT_EQ(memory.GetPixel(3, 3), RGB(0, 0, 255));
  // Deselects the bitmap before its destructor runs, which happens ahead of the DC's.
  memory.SelectObject(old);
  BITMAP info{};
  bitmap.GetBitmap(&info);
  EXPECT_EQ(info.bmWidth, 8);
  CGdiObject::DeleteTempMap();
  CDC::DeleteTempMap();
}

TEST(RectTest, Arithmetic) {
  const CRect base(10, 20, 50, 60);
  const struct {
    const char* name;
    CRect got;
    CRect want;
  } cases[] = {
      {"offset by point", base + CPoint(5, -5), CRect(15, 15, 55, 55)},
      {"offset by size", base - CSize(10, 20), CRect(0, 0, 40, 40)},
      {"inflate by rect", base + CRect(1, 2, 3, 4), CRect(9, 18, 53, 64)},
      {"deflate by rect", base - CRect(1, 2, 3, 4), CRect(11, 22, 47, 56)},
      {"intersection", base & CRect(40, 0, 100, 30), CRect(40, 20, 50, 30)},
      {"empty intersection", base & CRect(60, 60, 70, 70), CRect(0, 0, 0, 0)},
      {"union", base | CRect(0, 0, 5, 5), CRect(0, 0, 50, 60)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;

  CRect rect = base;
  rect.DeflateRect(5, 5);
  EXPECT_EQ(rect, CRect(15, 25, 45, 55));
  rect.MoveToXY(0, 0);
  EXPECT_EQ(rect, CRect(0, 0, 30, 30));
  EXPECT_EQ(base.CenterPoint(), CPoint(30, 40));
  EXPECT_EQ(base.Size(), CSize(40, 40));
  EXPECT_EQ(base.BottomRight() - base.TopLeft(), CSize(40, 40));

  CRect reversed(50, 60, 10, 20);
  EXPECT_TRUE(reversed.IsRectEmpty());
  reversed.NormalizeRect();
  EXPECT_EQ(reversed, base);
  EXPECT_TRUE(base.PtInRect(CPoint(10, 20)));
  EXPECT_FALSE(base.PtInRect(CPoint(50, 60)));
  EXPECT_TRUE(CRect().IsRectNull());

  CRect remainder;
  // The subtracted part spans the full width, so what remains is still one rectangle, y from 40 to
  // 60.
  EXPECT_TRUE(remainder.SubtractRect(base, CRect(10, 20, 50, 40)));
  EXPECT_EQ(remainder, CRect(10, 40, 50, 60));
}

}  // namespace
