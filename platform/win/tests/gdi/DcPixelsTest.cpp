#include <cstdint>
#include <thread>
#include <vector>

#include "GdiCanvas.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"
#include "win/dcpixels.h"

namespace {

constexpr COLORREF kPaperWhite = RGB(255, 255, 255);
constexpr COLORREF kInkRed = RGB(255, 0, 0);

// Fills `width` + `slack` pixels of each of `height` rows with red.
bool FillWithInk(uint8_t* pixels, ptrdiff_t stride, int width, int height, int slack) {
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(pixels + y * stride);
    for (int x = 0; x < width + slack; ++x) row[x] = 0xFFFF0000u;
  }
  return true;
}

// Writes land where the DC's origin puts them; what the clipping leaves
// out, and the slack past each row, keep their pixels; a write that would
// leave the surface or lose too much to the clipping is refused untouched.
TEST(DcPixels, WritesWhereTheDcDrawsAndKeepsWhatItsClippingLeavesOut) {
  struct Case {
    const char* name;
    POINT origin;
    int width, height, slack;
    bool roundClip, halfClip;
    bool written;
    POINT red[2], white[2];
  } cases[] = {
      {"plain", {0, 0}, 20, 10, 0, false, false, true, {{0, 0}, {19, 9}}, {{20, 0}, {0, 10}}},
      {"origin moved", {5, 6}, 20, 10, 0, false, false, true, {{5, 6}, {24, 15}}, {{4, 6}, {25, 15}}},
      {"slack kept", {0, 0}, 20, 10, 4, false, false, true, {{19, 0}, {19, 9}}, {{20, 0}, {23, 9}}},
      {"rounded corners", {0, 0}, 40, 30, 0, true, false, true, {{20, 15}, {38, 15}}, {{0, 0}, {39, 29}}},
      {"half clipped", {0, 0}, 40, 30, 0, false, true, false, {}, {{0, 0}, {39, 29}}},
      {"past the surface", {0, 0}, 38, 10, 4, false, false, false, {}, {{0, 0}, {37, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GdiCanvas canvas(40, 30);
    SetViewportOrgEx(canvas.dc(), c.origin.x, c.origin.y, nullptr);
    HRGN clip = nullptr;
    if (c.roundClip) clip = CreateRoundRectRgn(0, 0, 41, 31, 9, 9);
    if (c.halfClip) clip = CreateRectRgn(0, 0, 20, 30);
    if (clip != nullptr) SelectClipRgn(canvas.dc(), clip);
    const bool written = qw::WriteDcPixels(canvas.dc(), c.width, c.height, c.slack,
                                           [&](uint8_t* pixels, ptrdiff_t stride) {
                                             return FillWithInk(pixels, stride, c.width, c.height, c.slack);
                                           });
    SelectClipRgn(canvas.dc(), nullptr);
    SetViewportOrgEx(canvas.dc(), 0, 0, nullptr);
    if (clip != nullptr) DeleteObject(clip);
    EXPECT_EQ(written, c.written);
    if (c.written) {
      for (const POINT& p : c.red) EXPECT_EQ(canvas.At(p.x, p.y), kInkRed) << p.x << "," << p.y;
    } else {
      EXPECT_EQ(canvas.Count(RECT{0, 0, 40, 30}, kPaperWhite), 40 * 30);
    }
    for (const POINT& p : c.white) EXPECT_EQ(canvas.At(p.x, p.y), kPaperWhite) << p.x << "," << p.y;
  }
}

// A refusal by the writer is reported, and the clipped pixels it wrote over
// are put back all the same.
TEST(DcPixels, AFailedWriteStillKeepsTheClippedPixels) {
  GdiCanvas canvas(40, 30);
  const HRGN clip = CreateRectRgn(0, 0, 38, 30);
  SelectClipRgn(canvas.dc(), clip);
  EXPECT_FALSE(qw::WriteDcPixels(canvas.dc(), 40, 30, 0, [](uint8_t* pixels, ptrdiff_t stride) {
    FillWithInk(pixels, stride, 40, 30, 0);
    return false;
  }));
  SelectClipRgn(canvas.dc(), nullptr);
  DeleteObject(clip);
  EXPECT_EQ(canvas.At(37, 5), kInkRed);
  EXPECT_EQ(canvas.Count(RECT{38, 0, 40, 30}, kPaperWhite), 2 * 30);
}

LRESULT CALLBACK SideBySideProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcW(hwnd, msg, wp, lp);
}

uint32_t BackBufferPixel(HWND top, int x, int y) {
  uint32_t pixel = 0;
  qw::ReadBackBuffer(top, [&](int, int, int stride, const uint32_t* pixels) {
    pixel = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + y * stride)[x];
  });
  return pixel;
}

// Windows side by side in one top-level window, each written by a thread of
// its own as video players do; one writer also writes slack over its right
// neighbour, which must be put back. Every window ends with its own writer's
// last pixels and the top-level window's own pixels stay as they were.
TEST(DcPixels, WritersOfSideBySideWindowsKeepToTheirOwn) {
  constexpr int kCells = 4, kCellWidth = 24, kCellHeight = 16, kRounds = 200, kSlack = 8;
  WNDCLASSW wc{};
  wc.lpfnWndProc = SideBySideProc;
  wc.lpszClassName = L"DcPixelsSideBySide";
  RegisterClassW(&wc);
  const HWND top = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, kCells * kCellWidth + 10,
                                   kCellHeight + 10, nullptr, nullptr, nullptr, nullptr);
  std::vector<HWND> cells;
  for (int i = 0; i < kCells; ++i) {
    cells.push_back(CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 5 + i * kCellWidth, 5,
                                    kCellWidth, kCellHeight, top, nullptr, nullptr, nullptr));
  }
  const HDC topDc = GetDC(top);
  const RECT all{0, 0, kCells * kCellWidth + 10, kCellHeight + 10};
  FillRect(topDc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(top, topDc);
  const auto colour = [](int cell, int round) {
    return 0xFF000000u | static_cast<uint32_t>(cell + 1) << 16 | static_cast<uint32_t>(round);
  };
  std::vector<std::thread> writers;
  for (int i = 0; i < kCells; ++i) {
    writers.emplace_back([&, i] {
      const int slack = i == 0 ? kSlack : 0;
      for (int round = 0; round < kRounds; ++round) {
        const HDC dc = GetDC(cells[static_cast<size_t>(i)]);
        qw::WriteDcPixels(dc, kCellWidth, kCellHeight, slack, [&](uint8_t* pixels, ptrdiff_t stride) {
          for (int y = 0; y < kCellHeight; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(pixels + y * stride);
            for (int x = 0; x < kCellWidth + slack; ++x) row[x] = colour(i, round);
          }
          return true;
        });
        ReleaseDC(cells[static_cast<size_t>(i)], dc);
      }
    });
  }
  for (auto& writer : writers) writer.join();
  for (int i = 0; i < kCells; ++i) {
    for (int x = 0; x < kCellWidth; x += 3) {
      for (int y = 0; y < kCellHeight; y += 3) {
        ASSERT_EQ(BackBufferPixel(top, 5 + i * kCellWidth + x, 5 + y), colour(i, kRounds - 1))
            << i << ": " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(BackBufferPixel(top, 2, 2), 0xFFFFFFFFu);
  EXPECT_EQ(BackBufferPixel(top, 5 + kCells * kCellWidth + 2, 8), 0xFFFFFFFFu);
  DestroyWindow(top);
  qt::PumpUntilIdle();
}

}  // namespace
