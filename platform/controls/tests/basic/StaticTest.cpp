/*
 * Checks static controls from two sides: what they tell their parent about clicks, colours and
 * owner drawing, and what they put on the screen for text, bitmaps, rectangles and frames. The
 * parent records messages, and a handler set on it can answer the colour and drawing requests.
 * Painting tests force or pump the paint first and then read pixels back from the control's own
 * device context. GDI objects made by a test are deleted after the windows that use them are gone.
 */
#include <optional>

#include "BasicFixture.h"

namespace {

using StaticTest = BasicFixture;

TEST_F(StaticTest, ClicksReachTheParentUnlessTheStaticAsksToBeNotified) {
  struct Case {
    DWORD style;
    std::vector<UINT> commands;
    size_t parentClicks;
  };
  // A static without SS_NOTIFY lets the click through, so the parent gets the button message
  // itself. With SS_NOTIFY the parent gets STN_CLICKED instead and no WM_LBUTTONDOWN; the bitmap
  // row shows that this does not depend on the kind of static.
  const Case cases[] = {
      {SS_LEFT, {}, 1},
      {SS_LEFT | SS_NOTIFY, {STN_CLICKED}, 0},
      {SS_BITMAP | SS_NOTIFY | SS_REALSIZECONTROL, {STN_CLICKED}, 0},
  };
  for (const Case& c : cases) {
    HWND label = Make(WC_STATICW, c.style, 5, RECT{10, 10, 110, 30}, L"Label");
    // Drops what creation and the previous row left behind, so the counts below cover this one
    // click.
    parent_.Clear();
    Click(Screen(20, 20));
    EXPECT_EQ(Commands(5), c.commands) << c.style;
    EXPECT_EQ(parent_.Count(WM_LBUTTONDOWN), c.parentClicks) << c.style;
    Park();
    // The next row puts its static on the same spot with the same id, so this one has to go first.
    DestroyWindow(label);
  }
}

TEST_F(StaticTest, ADoubleClickOnANotifyingStaticIsReported) {
  Make(WC_STATICW, SS_LEFT | SS_NOTIFY, 6, RECT{10, 10, 110, 30}, L"Label");
  Click(Screen(20, 20));
  Click(Screen(20, 20));
  // The second click follows at the same point with nothing in between, so it counts as a double
  // click and gives STN_DBLCLK rather than a second STN_CLICKED.
  EXPECT_EQ(Commands(6), (std::vector<UINT>{STN_CLICKED, STN_DBLCLK}));
}

TEST_F(StaticTest, SetImageAnswersThePreviousImage) {
  HWND picture = Make(WC_STATICW, SS_BITMAP | SS_REALSIZECONTROL, 7, RECT{10, 10, 110, 110});
  HBITMAP first = CreateBitmap(16, 16, 1, 32, nullptr);
  HBITMAP second = CreateBitmap(16, 16, 1, 32, nullptr);
  // Nothing was set before, so there is no previous image to hand back.
  EXPECT_EQ(SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first)), 0);
  // The answer is the handle that was replaced. Both bitmaps stay the caller's to delete, as the
  // end of the test does.
  EXPECT_EQ(SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(second)),
            reinterpret_cast<LRESULT>(first));
  EXPECT_EQ(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(second));
  // The static holds a bitmap, so asking for an icon finds nothing.
  EXPECT_EQ(SendMessageW(picture, STM_GETIMAGE, IMAGE_ICON, 0), 0);
  // The window goes first, so it does not outlive the bitmap it shows.
  DestroyWindow(picture);
  DeleteObject(first);
  DeleteObject(second);
}

TEST_F(StaticTest, ABitmapStaticTakesThePictureSizeUnlessToldToKeepItsOwn) {
  HBITMAP bitmap = CreateBitmap(24, 16, 1, 32, nullptr);
  struct Case {
    DWORD extra;
    SIZE size;
  };
  // The control is created 100 by 100. Without an extra style it shrinks to the 24 by 16 bitmap;
  // SS_REALSIZECONTROL and SS_CENTERIMAGE both keep the created size.
  const Case cases[] = {{0, {24, 16}}, {SS_REALSIZECONTROL, {100, 100}}, {SS_CENTERIMAGE, {100, 100}}};
  for (const Case& c : cases) {
    HWND picture = Make(WC_STATICW, SS_BITMAP | c.extra, 8, RECT{10, 10, 110, 110});
    SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    RECT r{};
    GetWindowRect(picture, &r);
    EXPECT_EQ(r.right - r.left, c.size.cx) << c.extra;
    EXPECT_EQ(r.bottom - r.top, c.size.cy) << c.extra;
    DestroyWindow(picture);
  }
  DeleteObject(bitmap);
}

TEST_F(StaticTest, OwnerDrawnStaticsAskTheParentToDraw) {
  HWND label = Make(WC_STATICW, SS_OWNERDRAW, 9, RECT{10, 10, 110, 30});
  // Stays empty if the parent is not asked, which the assertion below tells apart from a struct
  // full of zeros.
  std::optional<DRAWITEMSTRUCT> drawn;
  parent_.SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    // The struct belongs to the sender and is good during the call alone, so it is copied here and
    // not kept as a pointer.
    if (message == WM_DRAWITEM) drawn = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    return std::nullopt;
  });
  UpdateWindow(label);
  ASSERT_TRUE(drawn.has_value());
  EXPECT_EQ(drawn->CtlType, static_cast<UINT>(ODT_STATIC));
  EXPECT_EQ(drawn->CtlID, 9u);
  EXPECT_EQ(drawn->hwndItem, label);
  // The item rectangle is in the label's client coordinates: 110 - 10 = 100.
  EXPECT_EQ(drawn->rcItem.right, 100);
}

TEST_F(StaticTest, TextStaticsPaintWithTheBrushTheParentGives) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  parent_.SetHandler([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_CTLCOLORSTATIC) return reinterpret_cast<LRESULT>(red);
    return std::nullopt;
  });
  HWND label = Make(WC_STATICW, SS_LEFT, 11, RECT{10, 10, 110, 40});
  UpdateWindow(label);
  HDC dc = GetDC(label);
  // The label is 100 by 30, so this point lies near its lower right corner, on background that the
  // parent's brush has to fill.
  EXPECT_EQ(GetPixel(dc, 95, 25), RGB(255, 0, 0));
  ReleaseDC(label, dc);
  DestroyWindow(label);
  DeleteObject(red);
}

// A label drawn on its parent's background (hollow brush): a new text
// replaces the old one, whether the parent clips its children or not.
TEST_F(StaticTest, ANewTextOnATransparentLabelReplacesTheOldOne) {
  const COLORREF teal = RGB(0, 128, 128);
  HBRUSH background = CreateSolidBrush(teal);
  parent_.SetHandler([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_CTLCOLORSTATIC) {
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    // Other messages get no answer from this handler. WM_PAINT is taken over to give the parent a
    // known teal background behind the label.
    if (message != WM_PAINT) return std::nullopt;
    PAINTSTRUCT paint;
    // BeginPaint and EndPaint also validate the window. Without them WM_PAINT would keep coming
    // back and the pump could not run idle.
    const HDC dc = BeginPaint(hwnd, &paint);
    FillRect(dc, &paint.rcPaint, background);
    EndPaint(hwnd, &paint);
    return 0;
  });
  const LONG plain = GetWindowLongW(parent_.hwnd(), GWL_STYLE);
  // WS_CLIPCHILDREN keeps the parent's painting out of the label's area, so the two runs cover
  // both ways the old text has to be removed.
  for (const LONG parentStyle : {plain, static_cast<LONG>(plain | WS_CLIPCHILDREN)}) {
    SetWindowLongW(parent_.hwnd(), GWL_STYLE, parentStyle);
    InvalidateRect(parent_.hwnd(), nullptr, TRUE);
    HWND label = Make(WC_STATICW, SS_LEFT, 13, RECT{10, 10, 110, 40}, L"WWWWWWWW");
    qt::PumpUntilIdle();
    // Counts the pixels in the label's 100 by 30 area that differ from the parent's teal. Since
    // the label brings no background of its own, such pixels can come from its text.
    auto inked = [&] {
      int count = 0;
      const HDC dc = GetDC(label);
      for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 100; ++x) count += GetPixel(dc, x, y) != teal ? 1 : 0;
      }
      ReleaseDC(label, dc);
      return count;
    };
    EXPECT_GT(inked(), 0) << "the first text is drawn, style " << std::hex << parentStyle;
    SetWindowTextW(label, L"");
    qt::PumpUntilIdle();
    EXPECT_EQ(inked(), 0) << "nothing of the old text is left, style " << std::hex << parentStyle;
    DestroyWindow(label);
  }
  SetWindowLongW(parent_.hwnd(), GWL_STYLE, plain);
  // The parent outlives this test's locals, which the handler reads.
  parent_.SetHandler(nullptr);
  DeleteObject(background);
}

TEST_F(StaticTest, RectanglesAndFramesUseTheirSystemColours) {
  struct Case {
    DWORD type;
    int color;
    bool filled;
  };
  // Filled types show their colour in the middle too; frames show it at the edge and leave the
  // middle as it was.
  const Case cases[] = {
      {SS_BLACKRECT, COLOR_3DDKSHADOW, true}, {SS_GRAYRECT, COLOR_3DSHADOW, true},
      {SS_WHITERECT, COLOR_3DHILIGHT, true},  {SS_BLACKFRAME, COLOR_3DDKSHADOW, false},
      {SS_GRAYFRAME, COLOR_3DSHADOW, false},  {SS_WHITEFRAME, COLOR_3DHILIGHT, false},
  };
  HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
  for (const Case& c : cases) {
    // A frame leaves its inside alone: what was there shows through.
    HDC parentDc = GetDC(parent_.hwnd());
    const RECT area{0, 0, 100, 100};
    // The shape will cover 10 to 60 in both directions, well inside this area, so magenta lies
    // under the whole of it before it is created.
    FillRect(parentDc, &area, magenta);
    ReleaseDC(parent_.hwnd(), parentDc);
    HWND shape = Make(WC_STATICW, c.type, 12, RECT{10, 10, 60, 60});
    UpdateWindow(shape);
    HDC dc = GetDC(shape);
    // The corner belongs to the border of a frame as well as to a filled rectangle, so both kinds
    // must have the colour here. (25, 25) is the centre of the 50 by 50 shape.
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(c.color)) << c.type;
    EXPECT_EQ(GetPixel(dc, 25, 25), c.filled ? GetSysColor(c.color) : RGB(255, 0, 255)) << c.type;
    ReleaseDC(shape, dc);
    DestroyWindow(shape);
  }
  DeleteObject(magenta);
}

}  // namespace
