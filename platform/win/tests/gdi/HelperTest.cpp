#include <thread>
#include <vector>

#include "GdiCanvas.h"
#include "qw/GdiBitmap.h"

TEST(GdiHelpers, BitmapsAndIconsFromPixelsRoundTrip) {
  const uint32_t pixels[4] = {0xFFFF0000u, 0x8000FF00u, 0x00000000u, 0xFF0000FFu};
  const HBITMAP bitmap = qw::CreateBitmapFromArgb(2, 2, pixels, 32);
  int width = 0, height = 0;
  std::vector<uint32_t> back;
  ASSERT_TRUE(qw::ReadBitmapArgb(bitmap, &width, &height, &back));
  EXPECT_EQ(width, 2);
  EXPECT_EQ(back[0], pixels[0]);
  EXPECT_EQ(back[1] >> 24, 0x80u);
  EXPECT_EQ((back[1] >> 8) & 0xFF, 0xFFu);
  BITMAP info{};
  GetObjectW(bitmap, sizeof(info), &info);
  EXPECT_EQ(info.bmBitsPixel, 32);
  DeleteObject(bitmap);
  EXPECT_FALSE(qw::ReadBitmapArgb(bitmap, &width, &height, &back));

  const HICON icon = qw::CreateIconFromArgb(2, 2, pixels, false, 0, 0);
  GdiCanvas canvas(4, 4, kWhite);
  ASSERT_TRUE(DrawIconEx(canvas.dc(), 0, 0, icon, 4, 4, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(canvas.At(0, 0), kRed);
  EXPECT_EQ(canvas.At(3, 3), kBlue);
  EXPECT_EQ(canvas.At(1, 3), kWhite) << "transparent pixel";
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
}

TEST(GdiHelpers, EdgesUseTheClassicColours) {
  struct Case {
    UINT edge;
    COLORREF outerTopLeft, outerBottomRight;
  };
  const Case cases[] = {
      {EDGE_RAISED, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW)},
      {EDGE_SUNKEN, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT)},
      {EDGE_ETCHED, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT)},
      {EDGE_BUMP, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW)},
  };
  for (const Case& c : cases) {
    GdiCanvas canvas(10, 10, kBlack);
    RECT rect{0, 0, 10, 10};
    DrawEdge(canvas.dc(), &rect, c.edge, BF_RECT | BF_ADJUST | BF_MIDDLE);
    EXPECT_EQ(canvas.At(0, 5), c.outerTopLeft) << c.edge;
    EXPECT_EQ(canvas.At(9, 5), c.outerBottomRight) << c.edge;
    EXPECT_EQ(canvas.At(5, 5), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(rect.left, 2);
    EXPECT_EQ(rect.right, 8);
  }
}

TEST(GdiHelpers, FocusRectIsADottedXorThatUndoesItself) {
  GdiCanvas canvas(10, 10, kWhite);
  const RECT rect{0, 0, 10, 10};
  DrawFocusRect(canvas.dc(), &rect);
  EXPECT_EQ(canvas.At(0, 0), kBlack);
  EXPECT_EQ(canvas.At(1, 0), kWhite);
  EXPECT_EQ(canvas.At(5, 5), kWhite);
  DrawFocusRect(canvas.dc(), &rect);
  EXPECT_EQ(canvas.Count(rect, kWhite), 100);
}

TEST(GdiHelpers, FrameControlsAndDisabledStates) {
  GdiCanvas canvas(40, 20, kBlack);
  RECT check{0, 0, 13, 13};
  DrawFrameControl(canvas.dc(), &check, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  EXPECT_GT(canvas.Count(RECT{2, 2, 11, 11}, GetSysColor(COLOR_WINDOW)), 0);
  EXPECT_GT(canvas.Count(RECT{2, 2, 11, 11}, GetSysColor(COLOR_WINDOWTEXT)), 0);
  RECT push{20, 0, 40, 20};
  DrawFrameControl(canvas.dc(), &push, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
  EXPECT_EQ(canvas.At(20, 10), GetSysColor(COLOR_BTNSHADOW)) << "pushed buttons are sunken";

  GdiCanvas disabled(60, 20, GetSysColor(COLOR_BTNFACE));
  DrawStateW(disabled.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>(L"Off"), 0, 2, 2, 0, 0, DST_TEXT | DSS_DISABLED);
  EXPECT_GT(disabled.Count(RECT{0, 0, 60, 20}, GetSysColor(COLOR_BTNHIGHLIGHT)), 0);
  EXPECT_GT(disabled.Count(RECT{0, 0, 60, 20}, GetSysColor(COLOR_BTNSHADOW)), 0);
}

TEST(GdiHelpers, AMixedCheckBoxIsAShadowMarkOnTheButtonFace) {
  GdiCanvas canvas(13, 13, kBlack);
  RECT check{0, 0, 13, 13};
  DrawFrameControl(canvas.dc(), &check, DFC_BUTTON, DFCS_BUTTON3STATE | DFCS_CHECKED);
  const RECT inside{2, 2, 11, 11};
  EXPECT_GT(canvas.Count(inside, GetSysColor(COLOR_BTNFACE)), 0);
  EXPECT_GT(canvas.Count(inside, GetSysColor(COLOR_BTNSHADOW)), 0);
  EXPECT_EQ(canvas.Count(inside, GetSysColor(COLOR_WINDOW)), 0) << "not the white box of a plain check";
  EXPECT_EQ(canvas.Count(inside, GetSysColor(COLOR_WINDOWTEXT)), 0);
}

TEST(GdiHelpers, CaptionButtonsCarryTheirGlyphs) {
  struct Case {
    UINT kind;
    POINT ink;    // inside the glyph
    POINT blank;  // face colour
  };
  // 18x18 buttons: a 2-pixel raised edge, then a 10x10 glyph box at (4,4).
  for (const Case& c : {Case{DFCS_CAPTIONCLOSE, {4, 4}, {8, 4}}, Case{DFCS_CAPTIONMIN, {6, 12}, {8, 6}},
                        Case{DFCS_CAPTIONMAX, {4, 8}, {8, 8}}}) {
    GdiCanvas canvas(18, 18, kBlack);
    RECT button{0, 0, 18, 18};
    DrawFrameControl(canvas.dc(), &button, DFC_CAPTION, c.kind);
    EXPECT_EQ(canvas.At(c.ink.x, c.ink.y), GetSysColor(COLOR_BTNTEXT)) << "kind " << c.kind;
    EXPECT_EQ(canvas.At(c.blank.x, c.blank.y), GetSysColor(COLOR_BTNFACE)) << "kind " << c.kind;
  }
}

TEST(GdiHelpers, StretchBltScalesNearestOrSmooth) {
  GdiCanvas source(2, 1, kBlack);
  source.Fill(RECT{1, 0, 2, 1}, kWhite);
  GdiCanvas target(8, 1, kRed);
  StretchBlt(target.dc(), 0, 0, 8, 1, source.dc(), 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(target.At(3, 0), kBlack);
  EXPECT_EQ(target.At(4, 0), kWhite);
  GdiCanvas wide(8, 1, kRed);
  wide.Fill(RECT{4, 0, 8, 1}, kWhite);
  wide.Fill(RECT{0, 0, 4, 1}, kBlack);
  GdiCanvas half(2, 1, kRed);
  SetStretchBltMode(half.dc(), HALFTONE);
  StretchBlt(half.dc(), 0, 0, 1, 1, wide.dc(), 2, 0, 4, 1, SRCCOPY);
  const int grey = GetRValue(half.At(0, 0));
  EXPECT_GT(grey, 60);
  EXPECT_LT(grey, 200);
}

TEST(GdiThreads, ObjectsAndMemoryDcsOnSeveralThreads) {
  const HBRUSH shared = CreateSolidBrush(kGreen);
  std::vector<std::thread> threads;
  std::vector<COLORREF> results(4, 0);
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([i, shared, &results] {
      GdiCanvas canvas(16, 16);
      for (int round = 0; round < 20; ++round) {
        const HPEN pen = CreatePen(PS_SOLID, 1, RGB(i, round, 0));
        const HGDIOBJ old = SelectObject(canvas.dc(), pen);
        MoveToEx(canvas.dc(), 0, round % 16, nullptr);
        LineTo(canvas.dc(), 16, round % 16);
        SelectObject(canvas.dc(), old);
        DeleteObject(pen);
      }
      const RECT rect{0, 0, 4, 4};
      FillRect(canvas.dc(), &rect, shared);
      SIZE size{};
      GetTextExtentPoint32W(canvas.dc(), L"thread", 6, &size);
      results[i] = size.cx > 0 ? canvas.At(1, 1) : 0;
    });
  }
  for (auto& thread : threads) thread.join();
  for (COLORREF result : results) EXPECT_EQ(result, kGreen);
  DeleteObject(shared);
}
