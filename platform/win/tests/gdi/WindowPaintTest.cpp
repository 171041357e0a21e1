/*
 * Checks what windows leave in their back buffers and what screenshots and printer DCs make of
 * drawing. PaintProc fills a window with the colour registered for its handle, and BufferPixel
 * reads the result from the top-level window's buffer, so positions are relative to that window's
 * corner. A hook collects the rectangles reported as changed. The fixtures build windows at fixed
 * places, and the expected pixels follow from those numbers. The printer and display tests at the
 * end stand alone and use neither the fixtures nor the hook.
 */
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "GdiCanvas.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "qw/BackBuffer.h"
#include "qw/ImageCodec.h"

namespace {

// Fill colour by window handle. Entries are added after CreateWindowExW has returned, so a paint
// during creation would find none, and operator[] would add black. Tests therefore register the
// colour first and call UpdateWindow afterwards.
std::map<HWND, COLORREF> g_colours;
// Changed rectangles in the order reported, whichever window they came from. A test that counts
// them must clear the list just before the drawing it is about.
std::vector<RECT> g_changes;

LRESULT CALLBACK PaintProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(hwnd, &paint);
    RECT client;
    GetClientRect(hwnd, &client);
    // Paint beyond the client area on purpose: the DC must clip.
    client.right += 100;
    client.bottom += 100;
    const HBRUSH brush = CreateSolidBrush(g_colours[hwnd]);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &paint);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void RecordChange(HWND, const RECT& dirty) { g_changes.push_back(dirty); }

// Reads one pixel of a top-level window's back buffer as a COLORREF. The result stays CLR_INVALID
// if the callback does not run or the point lies past the right or bottom edge; x and y must not
// be negative.
COLORREF BufferPixel(HWND top, int x, int y) {
  COLORREF colour = CLR_INVALID;
  qw::ReadBackBuffer(top, [&](int width, int height, int stride, const uint32_t* pixels) {
    if (x >= width || y >= height) return;
    // The stride counts bytes, so the row is found through a byte pointer before indexing by
    // pixel. Red sits in bits 16 to 23 here but in the low byte of a COLORREF, so the channels are
    // taken apart and rebuilt: 0xFF0000 becomes RGB(255, 0, 0).
    const uint32_t pixel = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + y * stride)[x];
    colour = RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  });
  return colour;
}

// Sets up three nested windows. In the top-level window's coordinates the red one covers 200x150,
// the blue child 10..109 on both axes, and the green grandchild starts at 60 and would reach 159
// if its parent did not cut it at 109. The hook is installed before the windows are created, so
// their first changes are recorded too.
class WindowPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PaintProc;
    wc.lpszClassName = L"GdiPaintTest";
    RegisterClassW(&wc);
    qw::SetBackBufferChangedHook(&RecordChange);
    top_ = Create(nullptr, 100, 100, 200, 150, kRed);
    child_ = Create(top_, 10, 10, 100, 100, kBlue);
    grandchild_ = Create(child_, 50, 50, 100, 100, kGreen);
  }
  void TearDown() override {
    DestroyWindow(top_);
    // Pending work is run while the hook is still set. The list is cleared after the hook is gone,
    // so nothing can be added to it before the next test.
    qt::PumpUntilIdle();
    qw::SetBackBufferChangedHook(nullptr);
    g_changes.clear();
  }
  // Without a parent the window is a popup placed in screen coordinates; with one it is a child
  // placed relative to the parent's client area.
  HWND Create(HWND parent, int x, int y, int w, int h, COLORREF colour) {
    const DWORD style = WS_VISIBLE | (parent ? WS_CHILD : WS_POPUP);
    const HWND hwnd = CreateWindowExW(0, L"GdiPaintTest", L"", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
    g_colours[hwnd] = colour;
    return hwnd;
  }

  qt::ManualClock clock_;
  HWND top_ = nullptr;
  HWND child_ = nullptr;
  HWND grandchild_ = nullptr;
};

}  // namespace

TEST_F(WindowPaintTest, BeginPaintDrawsIntoTheBackBufferAtTheWindowOffsetClippedToItsParents) {
  UpdateWindow(top_);
  EXPECT_EQ(BufferPixel(top_, 5, 5), kRed);
  EXPECT_EQ(BufferPixel(top_, 10, 10), kBlue);
  EXPECT_EQ(BufferPixel(top_, 59, 59), kBlue);
  EXPECT_EQ(BufferPixel(top_, 60, 60), kGreen);
  EXPECT_EQ(BufferPixel(top_, 109, 109), kGreen);
  // The grandchild's own rectangle includes this point, but its parent ends at 110.
  EXPECT_EQ(BufferPixel(top_, 115, 80), kRed) << "the grandchild is clipped to its parent";
  EXPECT_EQ(BufferPixel(top_, 80, 115), kRed);
  EXPECT_FALSE(g_changes.empty());
}

// A menu reaching past the bottom of the dialog that opened it.
TEST_F(WindowPaintTest, APopUpOwnedByAnotherWindowPaintsWholeBeyondItsOwner) {
  // The owner covers 100..299 by 100..249 on the screen. The popup's (5, 5) is screen (255, 205),
  // inside the owner, and its (90, 90) is (340, 290), outside. Being owned rather than a child,
  // the popup must not be clipped.
  const HWND popup = CreateWindowExW(0, L"GdiPaintTest", L"", WS_POPUP | WS_VISIBLE, 250, 200, 100, 100, top_, nullptr,
                                     nullptr, nullptr);
  g_colours[popup] = kBlue;
  UpdateWindow(popup);
  EXPECT_EQ(BufferPixel(popup, 5, 5), kBlue) << "inside the owner's rectangle";
  EXPECT_EQ(BufferPixel(popup, 90, 90), kBlue) << "outside it";
  DestroyWindow(popup);
}

TEST_F(WindowPaintTest, GetDcHonoursTheWindowRegionAndNotifiesOnRelease) {
  // SetWindowRgn takes over the region, so the test must not delete it.
  SetWindowRgn(child_, CreateEllipticRgn(0, 0, 100, 100), FALSE);
  UpdateWindow(top_);
  // Drops the changes from the first paint, so the single entry expected below belongs to the fill
  // through GetDC.
  g_changes.clear();
  const HDC dc = GetDC(child_);
  const RECT all{0, 0, 100, 100};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(ReleaseDC(child_, dc), 1);
  EXPECT_EQ(BufferPixel(top_, 10, 10), kRed) << "corner outside the ellipse";
  // This is (50, 20) in the child: inside the ellipse and above the grandchild.
  EXPECT_EQ(BufferPixel(top_, 60, 30), kBlack);
  ASSERT_EQ(g_changes.size(), 1u);
  EXPECT_EQ(g_changes[0].left, 10);
  EXPECT_EQ(GetObjectType(dc), 0u) << "released DCs are gone";
}

// The frame of a captioned window lies outside its client area: window DCs
// start at the window's corner, client DCs at the client area's.
class FramedWindowPaintTest : public WindowPaintTest {
 protected:
  void SetUp() override {
    WindowPaintTest::SetUp();
    framed_ = CreateWindowExW(0, L"GdiPaintTest", L"Framed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 200, 200, 150,
                              nullptr, nullptr, nullptr, nullptr);
    g_colours[framed_] = kGreen;
    POINT clientOrigin{0, 0};
    ClientToScreen(framed_, &clientOrigin);
    RECT window{};
    GetWindowRect(framed_, &window);
    // Distance from the window's corner to its client area. BufferPixel counts from the window's
    // corner for this window, so client positions need this added.
    inset_ = POINT{clientOrigin.x - window.left, clientOrigin.y - window.top};
    // A fatal failure here skips the test body, but TearDown still runs and destroys the windows.
    ASSERT_GT(inset_.y, inset_.x) << "a caption lies above the client area";
    UpdateWindow(framed_);
  }
  void TearDown() override {
    DestroyWindow(framed_);
    WindowPaintTest::TearDown();
  }

  HWND framed_ = nullptr;
  POINT inset_{};
};

TEST_F(FramedWindowPaintTest, ClientDcsStartAtTheClientAreaAndStayInsideIt) {
  EXPECT_EQ(BufferPixel(framed_, inset_.x, inset_.y), kGreen) << "BeginPaint";
  const HDC dc = GetDC(framed_);
  // Starts 50 pixels outside the client area on purpose. Clipping must leave client pixels 0..2,
  // so (2, 2) turns black and (3, 3) stays green.
  const RECT beyond{-50, -50, 3, 3};
  FillRect(dc, &beyond, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(framed_, dc);
  EXPECT_EQ(BufferPixel(framed_, inset_.x + 2, inset_.y + 2), kBlack);
  EXPECT_EQ(BufferPixel(framed_, inset_.x + 3, inset_.y + 3), kGreen);
  EXPECT_NE(BufferPixel(framed_, inset_.x - 1, inset_.y - 1), kBlack) << "the frame is not a client DC's";
  EXPECT_NE(BufferPixel(framed_, 0, 0), kBlack);
}

TEST_F(FramedWindowPaintTest, WindowDcsStartAtTheWindowCornerAndReachTheFarEdge) {
  const HDC dc = GetWindowDC(framed_);
  const RECT corner{0, 0, 2, 2};
  FillRect(dc, &corner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // The window is 200x150, so this covers its last two columns and rows, ending at pixel (199,
  // 149).
  const RECT farCorner{198, 148, 200, 150};
  FillRect(dc, &farCorner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(framed_, dc);
  EXPECT_EQ(BufferPixel(framed_, 0, 0), kBlack);
  EXPECT_EQ(BufferPixel(framed_, 199, 149), kBlack);
  EXPECT_EQ(BufferPixel(framed_, inset_.x, inset_.y), kGreen);
}

TEST_F(WindowPaintTest, ScreenshotsWritePngFiles) {
  UpdateWindow(top_);
  const std::string window = testing::TempDir() + "gdi_window.png";
  const std::string desktop = testing::TempDir() + "gdi_desktop.png";
  ASSERT_TRUE(qw::ScreenshotWindowPng(child_, window.c_str()));
  ASSERT_TRUE(qw::ScreenshotDesktopPng(desktop.c_str()));
  for (const std::string& path : {window, desktop}) {
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char signature[4] = {};
    EXPECT_EQ(std::fread(signature, 1, 4, file), 4u);
    std::fclose(file);
    // A PNG file starts with a non-text byte followed by the letters PNG, so the P is at index 1.
    EXPECT_EQ(signature[1], 'P');
    std::remove(path.c_str());
  }
}

TEST_F(WindowPaintTest, ScrollingMovesTheDrawnPixelsAndLeavesTheUncoveredStripInvalid) {
  const HWND window = Create(nullptr, 400, 300, 100, 100, kWhite);
  UpdateWindow(window);
  const HDC dc = GetDC(window);
  const RECT band{0, 40, 100, 50};
  FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(window, dc);
  // Moves the content up by 30: the band at 40..49 lands on 10..19, and rows 70..99 are uncovered.
  // SW_INVALIDATE puts that strip into the update region. Nothing may paint the window before
  // GetUpdateRect, or the region would be empty again.
  ScrollWindowEx(window, 0, -30, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
  EXPECT_EQ(BufferPixel(window, 50, 10), kBlack);
  EXPECT_EQ(BufferPixel(window, 50, 19), kBlack);
  EXPECT_NE(BufferPixel(window, 50, 45), kBlack);
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(window, &update, FALSE));
  EXPECT_EQ(update.top, 70);
  DestroyWindow(window);
}

// A layered window over a red one, both painted by the test: the desktop
// picture shows the layered window as the display would.
struct LayeredCase {
  // Becomes the test's name suffix, so it must be unique and made of characters allowed in a test
  // name.
  const char* name;
  // Selects which attributes count. The colour key and alpha are passed in each case, and the one
  // whose flag is absent must have no effect.
  DWORD flags;
  BYTE alpha;
  bool shaped;
  COLORREF keyedPixel;    // where the layered window drew the colour key
  COLORREF plainPixel;    // where it drew blue
  COLORREF outsideShape;  // where it drew blue outside its window region
};

class LayeredScreenshot : public WindowPaintTest, public ::testing::WithParamInterface<LayeredCase> {};

TEST_P(LayeredScreenshot, DesktopShowsColourKeyAlphaAndRegion) {
  constexpr COLORREF kKey = RGB(255, 0, 255);
  // Lies over a plain red part of the fixture's top-level window, whose blue child ends at screen
  // x = 210. The points read later, (225, 115), (240, 130) and (255, 130), are (5, 5), (20, 20)
  // and (35, 20) in this window: in the key square, in the blue, and beyond the 30 columns of the
  // shaped case.
  const HWND layered = CreateWindowExW(WS_EX_LAYERED, L"GdiPaintTest", L"", WS_POPUP | WS_VISIBLE, 220, 110, 40, 40,
                                       nullptr, nullptr, nullptr, nullptr);
  g_colours[layered] = kBlue;
  SetLayeredWindowAttributes(layered, kKey, GetParam().alpha, GetParam().flags);
  if (GetParam().shaped) SetWindowRgn(layered, CreateRectRgn(0, 0, 30, 40), FALSE);
  UpdateWindow(top_);
  // Must come before the key square is drawn, as a later WM_PAINT would cover the square with
  // blue.
  UpdateWindow(layered);
  const HDC dc = GetDC(layered);
  const RECT keyed{0, 0, 10, 10};
  const HBRUSH key = CreateSolidBrush(kKey);
  FillRect(dc, &keyed, key);
  DeleteObject(key);
  ReleaseDC(layered, dc);

  const std::string path = testing::TempDir() + "gdi_layered_desktop.png";
  ASSERT_TRUE(qw::ScreenshotDesktopPng(path.c_str()));
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::vector<uint8_t> bytes;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(file);
  std::remove(path.c_str());
  const auto picture = qw::DecodePng(bytes);
  ASSERT_TRUE(picture);
  auto at = [&](int x, int y) {
    const uint32_t pixel = picture->At(x, y);
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  };
  EXPECT_EQ(at(225, 115), GetParam().keyedPixel);
  EXPECT_EQ(at(240, 130), GetParam().plainPixel);
  EXPECT_EQ(at(255, 130), GetParam().outsideShape);
  DestroyWindow(layered);
}

// With alpha 128, blue over red gives 255 * 127 / 255 = 127 red and 255 * 128 / 255 = 128 blue.
// The key colour has full red itself, so its red stays 255 and its blue becomes 128. In the region
// case the third point lies outside the window's shape and shows the red underneath.
INSTANTIATE_TEST_SUITE_P(
    Gdi, LayeredScreenshot,
    ::testing::Values(LayeredCase{"ColourKey", LWA_COLORKEY, 128, false, kRed, kBlue, kBlue},
                      // Half of each colour over red: the key is drawn, as the flag is not given.
                      LayeredCase{"Alpha", LWA_ALPHA, 128, false, RGB(255, 0, 128), RGB(127, 0, 128),
                                  RGB(127, 0, 128)},
                      LayeredCase{"Region", LWA_COLORKEY, 255, true, kRed, kBlue, kRed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GdiPrinter, APrinterDcWritesAPdfFile) {
  const HDC printer = CreateDCW(L"WINSPOOL", L"PDF", nullptr, nullptr);
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(GetDeviceCaps(printer, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_GT(GetDeviceCaps(printer, PHYSICALWIDTH), 1000);
  // Widens the path character by character, which holds for plain ASCII paths. The string is kept
  // in a variable because DOCINFOW stores just a pointer to it.
  const std::wstring path = [] {
    const std::string narrow = testing::TempDir() + "gdi_print.pdf";
    return std::wstring(narrow.begin(), narrow.end());
  }();
  DOCINFOW info{sizeof(info), L"Report", path.c_str(), nullptr, 0};
  ASSERT_GT(StartDocW(printer, &info), 0);
  ASSERT_GT(StartPage(printer), 0);
  Rectangle(printer, 100, 100, 400, 300);
  TextOutW(printer, 120, 120, L"车辆 Report", 9);
  ASSERT_GT(EndPage(printer), 0);
  ASSERT_GT(EndDoc(printer), 0);
  EXPECT_TRUE(DeleteDC(printer));
  const std::string narrow(path.begin(), path.end());
  FILE* file = std::fopen(narrow.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // One byte more than is read, so the zero at the end terminates the text for the comparison.
  char header[5] = {};
  EXPECT_EQ(std::fread(header, 1, 4, file), 4u);
  std::fclose(file);
  EXPECT_STREQ(header, "%PDF");
  std::remove(narrow.c_str());
}

TEST(GdiPrinter, ADocumentWithoutAnOutputGoesToThePortOfTheDc) {
  const std::string narrow = testing::TempDir() + "gdi_port.pdf";
  const std::wstring port(narrow.begin(), narrow.end());
  // The third argument is the port. The document names no output of its own, so the file must
  // appear there; removing it successfully is the proof.
  const HDC printer = CreateDCW(L"WINSPOOL", L"PDF", port.c_str(), nullptr);
  DOCINFOW info{sizeof(info), L"Snapshot", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(printer, &info), 0);
  ASSERT_GT(StartPage(printer), 0);
  ASSERT_GT(EndPage(printer), 0);
  ASSERT_GT(EndDoc(printer), 0);
  DeleteDC(printer);
  EXPECT_EQ(std::remove(narrow.c_str()), 0) << "the PDF was written to the port";

  const HDC portless = CreateDCW(L"WINSPOOL", L"PDF", nullptr, nullptr);
  EXPECT_EQ(StartDocW(portless, &info), 0) << "no file to write to";
  DeleteDC(portless);
}

TEST(GdiDisplay, DisplayDcReportsTheVirtualDesktop) {
  // A null window asks for the DC of the whole screen, and the release must pass null as well.
  const HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1920);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}
