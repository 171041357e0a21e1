// What is painted again when windows hide, move, resize or are uncovered on
// the display: read back from the top-level window's buffer.
#include <map>

#include "GdiCanvas.h"
#include "qt/Pump.h"
#include "qt/Screenshot.h"
#include "qt/TestClock.h"

namespace {

constexpr COLORREF kYellow = RGB(255, 255, 0);

std::map<HWND, COLORREF> g_colours;

LRESULT CALLBACK FillProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_PAINT) return DefWindowProcW(hwnd, msg, wp, lp);
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(hwnd, &paint);
  RECT client;
  GetClientRect(hwnd, &client);
  const HBRUSH brush = CreateSolidBrush(g_colours[hwnd]);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  EndPaint(hwnd, &paint);
  return 0;
}

// A red top-level window (200x150) holding a blue pane (10,10 80x80) with a
// green cell in it (10,10 30x30, so 20..50 in the top-level window), and a
// yellow sibling of the pane beside it (100,10 90x80).
class UncoveredPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = FillProc;
    wc.lpszClassName = L"UncoveredPaintTest";
    RegisterClassW(&wc);
  }
  void TearDown() override {
    DestroyWindow(top_);
    qt::PumpUntilIdle();
  }

  void Build(DWORD topStyle, DWORD paneStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN) {
    top_ = Create(nullptr, WS_POPUP | topStyle, RECT{100, 100, 300, 250}, kRed);
    pane_ = Create(top_, WS_CHILD | paneStyle, RECT{10, 10, 90, 90}, kBlue);
    cell_ = Create(pane_, WS_CHILD, RECT{10, 10, 40, 40}, kGreen);
    beside_ = Create(top_, WS_CHILD | WS_CLIPSIBLINGS, RECT{100, 10, 190, 90}, kYellow);
    qt::PumpUntilIdle();
  }
  HWND Create(HWND parent, DWORD style, const RECT& r, COLORREF colour) {
    const HWND hwnd = CreateWindowExW(0, L"UncoveredPaintTest", L"", style | WS_VISIBLE, r.left, r.top,
                                      r.right - r.left, r.bottom - r.top, parent, nullptr, nullptr, nullptr);
    g_colours[hwnd] = colour;
    return hwnd;
  }
  // The frameless top-level window: its client area is its whole back buffer.
  COLORREF At(int x, int y) const { return qt::PixelAt(top_, x, y); }

  qt::ManualClock clock_;
  HWND top_ = nullptr;
  HWND pane_ = nullptr;
  HWND cell_ = nullptr;
  HWND beside_ = nullptr;
};

}  // namespace

TEST_F(UncoveredPaintTest, HidingAChildRepaintsWhatItCoveredUnlessToldNotToRedraw) {
  struct Case {
    const char* name;
    DWORD topStyle;
    bool noRedraw;
    COLORREF under;
  };
  const Case cases[] = {
      {"plain parent", 0, false, kRed},
      {"parent clipping its children", WS_CLIPCHILDREN, false, kRed},
      {"SWP_NOREDRAW", WS_CLIPCHILDREN, true, kGreen},
  };
  for (const Case& c : cases) {
    Build(c.topStyle);
    ASSERT_EQ(At(45, 45), kGreen) << c.name;
    if (c.noRedraw) {
      SetWindowPos(pane_, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      ShowWindow(pane_, SW_HIDE);
    }
    qt::PumpUntilIdle();
    EXPECT_EQ(At(45, 45), c.under) << c.name;
    EXPECT_EQ(At(80, 80), c.noRedraw ? kBlue : kRed) << c.name;
    EXPECT_EQ(At(150, 50), kYellow) << c.name;
    DestroyWindow(top_);
  }
}

// A pane made as big as its window and brought back, as a full-screen toggle
// does: what it covered, the sibling included, shows again, and the pane's
// own children are drawn where they now are.
TEST_F(UncoveredPaintTest, APaneMadeFullSizeAndRestoredLeavesNothingOfItsBigPicture) {
  Build(WS_CLIPCHILDREN);
  SetWindowPos(pane_, HWND_TOP, 0, 0, 200, 150, SWP_NOACTIVATE);
  qt::PumpUntilIdle();
  ASSERT_EQ(At(150, 50), kBlue);
  ASSERT_EQ(At(15, 15), kGreen);
  SetWindowPos(pane_, nullptr, 10, 10, 80, 80, SWP_NOZORDER | SWP_NOACTIVATE);
  qt::PumpUntilIdle();
  EXPECT_EQ(At(150, 50), kYellow) << "the sibling it covered";
  EXPECT_EQ(At(195, 145), kRed) << "the parent it covered";
  EXPECT_EQ(At(5, 5), kRed);
  EXPECT_EQ(At(15, 15), kBlue);
  EXPECT_EQ(At(45, 45), kGreen) << "the cell, moved along with the pane";
}

// What the display lost is redrawn with RDW_ALLCHILDREN: every window that
// lies in the area paints again, and only those.
TEST_F(UncoveredPaintTest, ARedrawOfAnAreaWithAllChildrenPaintsEveryWindowInItAndNoOther) {
  Build(0);
  const HDC dc = GetDC(top_);
  const RECT all{0, 0, 200, 150};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(top_, dc);
  const RECT lost{0, 0, 60, 60};
  RedrawWindow(top_, &lost, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  qt::PumpUntilIdle();
  EXPECT_EQ(At(5, 5), kRed);
  EXPECT_EQ(At(15, 15), kBlue);
  EXPECT_EQ(At(35, 35), kGreen);
  EXPECT_EQ(At(150, 120), kBlack) << "the parent outside the area";
  EXPECT_EQ(At(150, 50), kBlack) << "the sibling outside the area";
}

TEST_F(UncoveredPaintTest, OnlyAWindowThatClipsItsSiblingsStaysOffTheOnesAboveIt) {
  for (const DWORD paneStyle : {DWORD{WS_CLIPSIBLINGS}, DWORD{0}}) {
    Build(WS_CLIPCHILDREN, paneStyle);
    SetWindowPos(beside_, HWND_TOP, 50, 50, 90, 80, SWP_NOACTIVATE);
    qt::PumpUntilIdle();
    ASSERT_EQ(At(70, 70), kYellow);
    InvalidateRect(pane_, nullptr, TRUE);
    qt::PumpUntilIdle();
    EXPECT_EQ(At(70, 70), paneStyle ? kYellow : kBlue) << paneStyle;
    DestroyWindow(top_);
  }
}
