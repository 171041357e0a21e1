#include <vector>

#include "GdiCanvas.h"

TEST(GdiPixels, FillRectCoversExactlyItsRectangle) {
  const RECT cases[] = {{2, 3, 7, 9}, {0, 0, 1, 1}, {5, 5, 5, 9}, {8, 2, 3, 6}};
  for (const RECT& rect : cases) {
    GdiCanvas canvas(12, 12);
    canvas.Fill(rect, kRed);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 12; ++x) {
        const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
        ASSERT_EQ(canvas.At(x, y), inside ? kRed : kWhite) << x << "," << y;
      }
    }
  }
}

TEST(GdiPixels, LineToLeavesTheEndPoint) {
  struct Case {
    POINT from, to;
  };
  const Case cases[] = {{{1, 1}, {8, 1}}, {{3, 8}, {3, 2}}, {{1, 1}, {7, 7}}};
  for (const Case& c : cases) {
    GdiCanvas canvas(10, 10);
    MoveToEx(canvas.dc(), c.from.x, c.from.y, nullptr);
    LineTo(canvas.dc(), c.to.x, c.to.y);
    EXPECT_EQ(canvas.At(c.from.x, c.from.y), kBlack);
    EXPECT_EQ(canvas.At(c.to.x, c.to.y), kWhite);
    const int length = std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y));
    EXPECT_EQ(canvas.Count(RECT{0, 0, 10, 10}, kBlack), length);
    POINT position;
    GetCurrentPositionEx(canvas.dc(), &position);
    EXPECT_EQ(position.x, c.to.x);
  }
}

TEST(GdiPixels, DashedPenLeavesGapsAndNullPenDrawsNothing) {
  GdiCanvas canvas(40, 3);
  const HPEN dash = CreatePen(PS_DASH, 1, kBlack);
  const HGDIOBJ old = SelectObject(canvas.dc(), dash);
  SetBkMode(canvas.dc(), TRANSPARENT);
  MoveToEx(canvas.dc(), 0, 1, nullptr);
  LineTo(canvas.dc(), 40, 1);
  EXPECT_EQ(canvas.At(0, 1), kBlack);
  EXPECT_EQ(canvas.At(20, 1), kWhite);
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  MoveToEx(canvas.dc(), 0, 0, nullptr);
  LineTo(canvas.dc(), 40, 0);
  EXPECT_EQ(canvas.Count(RECT{0, 0, 40, 1}, kBlack), 0);
  SelectObject(canvas.dc(), old);
  EXPECT_TRUE(DeleteObject(dash));
}

TEST(GdiPixels, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  GdiCanvas canvas(10, 10);
  const HBRUSH brush = CreateSolidBrush(kRed);
  const HGDIOBJ old = SelectObject(canvas.dc(), brush);
  Rectangle(canvas.dc(), 1, 1, 6, 6);
  EXPECT_EQ(canvas.At(1, 1), kBlack);
  EXPECT_EQ(canvas.At(5, 5), kBlack);
  EXPECT_EQ(canvas.At(6, 6), kWhite);
  EXPECT_EQ(canvas.At(3, 3), kRed);
  SelectObject(canvas.dc(), old);
  DeleteObject(brush);
}

TEST(GdiPixels, RasterOperationsTwiceRestoreThePicture) {
  GdiCanvas canvas(8, 8);
  canvas.Fill(RECT{0, 0, 4, 8}, RGB(10, 200, 30));
  GdiCanvas source(8, 8, RGB(0x55, 0xAA, 0x0F));
  BitBlt(canvas.dc(), 0, 0, 8, 8, source.dc(), 0, 0, SRCINVERT);
  EXPECT_EQ(canvas.At(6, 1), RGB(0xAA, 0x55, 0xF0));
  BitBlt(canvas.dc(), 0, 0, 8, 8, source.dc(), 0, 0, SRCINVERT);
  EXPECT_EQ(canvas.At(1, 1), RGB(10, 200, 30));
  EXPECT_EQ(canvas.At(6, 1), kWhite);

  const HPEN pen = CreatePen(PS_SOLID, 1, RGB(0x12, 0x34, 0x56));
  const HGDIOBJ old = SelectObject(canvas.dc(), pen);
  SetROP2(canvas.dc(), R2_NOTXORPEN);
  for (int pass = 0; pass < 2; ++pass) {
    MoveToEx(canvas.dc(), 0, 3, nullptr);
    LineTo(canvas.dc(), 8, 3);
    if (pass == 0) {
      EXPECT_NE(canvas.At(2, 3), RGB(10, 200, 30));
    }
  }
  EXPECT_EQ(canvas.At(2, 3), RGB(10, 200, 30));
  EXPECT_EQ(canvas.At(6, 3), kWhite);
  SelectObject(canvas.dc(), old);
  DeleteObject(pen);
}

TEST(GdiPixels, PatBltAndBitBltRopsFollowTheirTruthTables) {
  struct Case {
    DWORD rop;
    COLORREF expected;
  };
  const COLORREF dst = RGB(0xF0, 0x0F, 0x33), src = RGB(0xCC, 0xCC, 0x0F), pattern = RGB(0xAA, 0x00, 0xFF);
  const Case cases[] = {
      {SRCCOPY, src},
      {SRCAND, RGB(0xC0, 0x0C, 0x03)},
      {SRCPAINT, RGB(0xFC, 0xCF, 0x3F)},
      {NOTSRCCOPY, RGB(0x33, 0x33, 0xF0)},
      {DSTINVERT, RGB(0x0F, 0xF0, 0xCC)},
      {PATCOPY, pattern},
      {PATINVERT, RGB(0x5A, 0x0F, 0xCC)},
      {BLACKNESS, kBlack},
      {WHITENESS, kWhite},
  };
  for (const Case& c : cases) {
    GdiCanvas canvas(4, 4, dst);
    GdiCanvas source(4, 4, src);
    const HBRUSH brush = CreateSolidBrush(pattern);
    const HGDIOBJ old = SelectObject(canvas.dc(), brush);
    BitBlt(canvas.dc(), 0, 0, 2, 2, source.dc(), 0, 0, c.rop);
    EXPECT_EQ(canvas.At(1, 1), c.expected) << std::hex << c.rop;
    EXPECT_EQ(canvas.At(2, 2), dst);
    SelectObject(canvas.dc(), old);
    DeleteObject(brush);
  }
}

// A copy whose source rectangle reaches past the source bitmap leaves the
// target's pixels there as they were.
TEST(GdiPixels, BitBltLeavesTheTargetWhereTheSourceEnds) {
  struct Case {
    RECT dst;
    POINT src;
  };
  const Case cases[] = {{{1, 1, 5, 4}, {0, 0}}, {{0, 0, 4, 3}, {-1, -1}}, {{2, 0, 6, 5}, {1, 1}}, {{0, 0, 3, 2}, {0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dst.left << "," << c.dst.top << " from " << c.src.x << "," << c.src.y);
    GdiCanvas source(3, 2);
    source.Fill(RECT{0, 0, 3, 2}, kRed);
    GdiCanvas canvas(7, 6);
    BitBlt(canvas.dc(), c.dst.left, c.dst.top, c.dst.right - c.dst.left, c.dst.bottom - c.dst.top, source.dc(), c.src.x,
           c.src.y, SRCCOPY);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 7; ++x) {
        const int sx = c.src.x + x - c.dst.left, sy = c.src.y + y - c.dst.top;
        const bool copied = x >= c.dst.left && x < c.dst.right && y >= c.dst.top && y < c.dst.bottom && sx >= 0 &&
                            sx < 3 && sy >= 0 && sy < 2;
        ASSERT_EQ(canvas.At(x, y), copied ? kRed : kWhite) << x << "," << y;
      }
    }
  }
}

TEST(GdiPixels, MonochromeAndColourConversions) {
  GdiCanvas colour(4, 1, kRed);
  colour.Fill(RECT{2, 0, 4, 1}, kBlue);
  const HDC monoDc = CreateCompatibleDC(nullptr);
  const HBITMAP mono = CreateBitmap(4, 1, 1, 1, nullptr);
  const HGDIOBJ old = SelectObject(monoDc, mono);
  // Colour to mono: the source's background colour becomes white, the rest black.
  SetBkColor(colour.dc(), kBlue);
  BitBlt(monoDc, 0, 0, 4, 1, colour.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(monoDc, 0, 0), kBlack);
  EXPECT_EQ(GetPixel(monoDc, 3, 0), kWhite);
  // Mono to colour: white takes the destination's background colour, black its text colour.
  GdiCanvas target(4, 1);
  SetBkColor(target.dc(), kGreen);
  SetTextColor(target.dc(), kRed);
  BitBlt(target.dc(), 0, 0, 4, 1, monoDc, 0, 0, SRCCOPY);
  EXPECT_EQ(target.At(0, 0), kRed);
  EXPECT_EQ(target.At(3, 0), kGreen);
  BITMAP info{};
  ASSERT_EQ(GetObjectW(mono, sizeof(info), &info), static_cast<int>(sizeof(info)));
  EXPECT_EQ(info.bmBitsPixel, 1);
  SelectObject(monoDc, old);
  DeleteObject(mono);
  DeleteDC(monoDc);
}

TEST(GdiPixels, TransparentBltSkipsTheKeyColour) {
  GdiCanvas source(4, 4, RGB(255, 0, 255));
  source.Fill(RECT{0, 0, 2, 4}, kBlue);
  GdiCanvas target(8, 8, kGreen);
  ASSERT_TRUE(TransparentBlt(target.dc(), 0, 0, 8, 8, source.dc(), 0, 0, 4, 4, RGB(255, 0, 255)));
  EXPECT_EQ(target.At(1, 1), kBlue);
  EXPECT_EQ(target.At(3, 7), kBlue);
  EXPECT_EQ(target.At(6, 6), kGreen);
}

TEST(GdiPixels, AlphaBlendWithConstantAndPerPixelAlpha) {
  GdiCanvas source(2, 2, kWhite);
  GdiCanvas target(2, 2, kBlack);
  const BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
  ASSERT_TRUE(AlphaBlend(target.dc(), 0, 0, 2, 2, source.dc(), 0, 0, 2, 2, half));
  EXPECT_EQ(GetRValue(target.At(0, 0)), 128);

  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 1, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  *static_cast<uint32_t*>(bits) = 0x80800000u;  // red at 50%, premultiplied
  const HDC dibDc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dibDc, dib);
  GdiCanvas white(1, 1, kWhite);
  const BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(AlphaBlend(white.dc(), 0, 0, 1, 1, dibDc, 0, 0, 1, 1, perPixel));
  EXPECT_EQ(white.At(0, 0), RGB(255, 127, 127));
  SelectObject(dibDc, old);
  DeleteDC(dibDc);
  DeleteObject(dib);
}

TEST(GdiPixels, VerticalGradientRunsFromFirstToLastRow) {
  GdiCanvas canvas(4, 32);
  TRIVERTEX vertices[2] = {{0, 0, 0, 0, 0, 0}, {4, 32, 0xFF00, 0xFF00, 0xFF00, 0}};
  GRADIENT_RECT mesh{0, 1};
  ASSERT_TRUE(GradientFill(canvas.dc(), vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_V));
  EXPECT_EQ(canvas.At(0, 0), kBlack);
  EXPECT_GE(GetRValue(canvas.At(3, 31)), 0xF0);
  EXPECT_LT(GetRValue(canvas.At(0, 10)), GetRValue(canvas.At(0, 20)));
}

TEST(GdiPixels, DibSectionBitsAreWhatTheDcDrawsInto) {
  for (WORD depth : {WORD{24}, WORD{32}}) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, 2, 1, depth, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bits, nullptr);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, dib);
    SetPixelV(dc, 0, 0, RGB(1, 2, 3));
    // Bottom-up: the top row is the last one in memory.
    const size_t stride = ((3 * depth + 31) / 32) * 4;
    const auto* lastRow = static_cast<const uint8_t*>(bits) + stride;
    EXPECT_EQ(lastRow[0], 3);
    EXPECT_EQ(lastRow[1], 2);
    EXPECT_EQ(lastRow[2], 1);
    static_cast<uint8_t*>(bits)[2] = 200;  // red of the bottom-left pixel
    EXPECT_EQ(GetRValue(GetPixel(dc, 0, 1)), 200);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
  }
}

TEST(GdiPixels, ClippingAndOrigins) {
  GdiCanvas canvas(20, 20);
  const int level = SaveDC(canvas.dc());
  IntersectClipRect(canvas.dc(), 5, 5, 10, 10);
  ExcludeClipRect(canvas.dc(), 5, 5, 6, 6);
  RECT box;
  EXPECT_EQ(GetClipBox(canvas.dc(), &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 10);
  canvas.Fill(RECT{0, 0, 20, 20}, kRed);
  EXPECT_EQ(canvas.Count(RECT{0, 0, 20, 20}, kRed), 24);
  EXPECT_TRUE(RestoreDC(canvas.dc(), level));
  SetViewportOrgEx(canvas.dc(), 10, 10, nullptr);
  canvas.Fill(RECT{0, 0, 1, 1}, kBlue);
  EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), kBlue);
  SetViewportOrgEx(canvas.dc(), 0, 0, nullptr);
  EXPECT_EQ(canvas.At(10, 10), kBlue);
}

TEST(GdiObjects, SelectionDeletionAndStaleHandles) {
  GdiCanvas canvas(2, 2);
  const HPEN pen = CreatePen(PS_SOLID, 3, kRed);
  const HGDIOBJ old = SelectObject(canvas.dc(), pen);
  EXPECT_EQ(old, GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_PEN), pen);
  EXPECT_FALSE(DeleteObject(pen)) << "a selected object stays";
  LOGPEN log{};
  EXPECT_EQ(GetObjectW(pen, sizeof(log), &log), static_cast<int>(sizeof(log)));
  EXPECT_EQ(log.lopnWidth.x, 3);
  SelectObject(canvas.dc(), old);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_EQ(SelectObject(canvas.dc(), pen), nullptr);
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));

  LOGFONTW font{};
  font.lfHeight = -16;
  font.lfWeight = FW_BOLD;
  wcscpy(font.lfFaceName, L"Tahoma");
  const HFONT hfont = CreateFontIndirectW(&font);
  LOGFONTW back{};
  EXPECT_EQ(GetObjectW(hfont, sizeof(back), &back), static_cast<int>(sizeof(back)));
  EXPECT_EQ(back.lfHeight, -16);
  EXPECT_STREQ(back.lfFaceName, L"Tahoma");
  DeleteObject(hfont);
}

TEST(GdiObjects, ABitmapIsSelectedIntoOneDcAtATime) {
  GdiCanvas canvas(2, 2);
  const HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, canvas.bitmap()), nullptr);
  DeleteDC(other);
}

TEST(GdiObjects, SystemColoursAndParameters) {
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), kWhite);
  LOGBRUSH brush{};
  GetObjectW(GetSysColorBrush(COLOR_HIGHLIGHT), sizeof(brush), &brush);
  EXPECT_EQ(brush.lbColor, GetSysColor(COLOR_HIGHLIGHT));
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
  EXPECT_LT(metrics.lfMessageFont.lfHeight, 0);
  EXPECT_FALSE(SystemParametersInfoW(0x7777, 0, nullptr, 0));
}

// A 3x2 picture of distinct colours drawn from caller's bits, in each depth and
// row order: whole at an offset, and one part of its lower row.
TEST(GdiPixels, DibBitsDrawnFromTheCallersMemory) {
  const auto colour = [](int x, int y) { return RGB(10 + 30 * x + 90 * y, 20 + 30 * x + 90 * y, 30 + 30 * x + 90 * y); };
  for (WORD depth : {WORD{24}, WORD{32}}) {
    for (bool bottomUp : {true, false}) {
      SCOPED_TRACE(testing::Message() << depth << " bits, " << (bottomUp ? "bottom-up" : "top-down"));
      BITMAPINFO info{};
      info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, bottomUp ? 2 : -2, 1, depth, BI_RGB, 0, 0, 0, 0, 0};
      const size_t stride = ((3 * depth + 31) / 32) * 4;
      std::vector<uint8_t> bits(2 * stride, 0);
      for (int y = 0; y < 2; ++y) {
        uint8_t* row = bits.data() + (bottomUp ? 1 - y : y) * stride;
        for (int x = 0; x < 3; ++x) {
          uint8_t* pixel = row + x * depth / 8;
          pixel[0] = GetBValue(colour(x, y));
          pixel[1] = GetGValue(colour(x, y));
          pixel[2] = GetRValue(colour(x, y));
        }
      }
      GdiCanvas whole(5, 4);
      ASSERT_EQ(SetDIBitsToDevice(whole.dc(), 1, 1, 3, 2, 0, 0, 0, 2, bits.data(), &info, DIB_RGB_COLORS), 2);
      for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(whole.At(1 + x, 1 + y), colour(x, y)) << x << "," << y;
      }
      EXPECT_EQ(whole.At(0, 0), kWhite);
      EXPECT_EQ(whole.At(4, 3), kWhite);

      // Source rows count from the bottom in a bottom-up picture.
      GdiCanvas part(2, 1);
      ASSERT_EQ(StretchDIBits(part.dc(), 0, 0, 2, 1, 1, bottomUp ? 0 : 1, 2, 1, bits.data(), &info, DIB_RGB_COLORS,
                              SRCCOPY),
                1);
      EXPECT_EQ(part.At(0, 0), colour(1, 1));
      EXPECT_EQ(part.At(1, 0), colour(2, 1));
    }
  }
}

// A large bitmap may take the pixels of one dropped before it: it still starts black.
TEST(GdiPixels, NewLargeBitmapStartsBlackAfterOneDropped) {
  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  for (const SIZE size : {SIZE{1024, 512}, SIZE{1024, 512}, SIZE{700, 400}}) {
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
    ASSERT_NE(bitmap, nullptr);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(GetPixel(dc, 0, 0), kBlack);
    EXPECT_EQ(GetPixel(dc, size.cx - 1, size.cy - 1), kBlack);
    const HBRUSH red = CreateSolidBrush(kRed);
    const RECT all{0, 0, size.cx, size.cy};
    FillRect(dc, &all, red);
    DeleteObject(red);
    SelectObject(dc, old);
    DeleteObject(bitmap);
  }
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}
