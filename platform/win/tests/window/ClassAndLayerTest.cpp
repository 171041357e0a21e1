// Class values, the system menu, palettes, keyboard layouts and
// per-pixel-alpha layered windows.
#include <gdiplus.h>
#include <windows.h>

#include <algorithm>
#include <vector>

#include "WindowFixture.h"
#include "qt/Screenshot.h"
#include "qw/BackBuffer.h"
#include "qw/Paths.h"
#include "qw/WindowState.h"

namespace {

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INPUTLANGCHANGE) SetPropW(hwnd, L"lang", reinterpret_cast<HANDLE>(lParam));
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ClassAndLayerTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    static const ATOM atom = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.style = CS_HREDRAW;
      wc.lpfnWndProc = &RecordingProc;
      wc.lpszClassName = L"ClassAndLayerTest";
      return RegisterClassExW(&wc);
    }();
    ASSERT_NE(atom, 0);
  }
  void TearDown() override {
    for (HWND hwnd : windows_) DestroyWindow(hwnd);
    WindowFixture::TearDown();
  }
  HWND Make(DWORD exStyle, int x, int y, int cx, int cy) {
    HWND hwnd = CreateWindowExW(exStyle, L"ClassAndLayerTest", L"", WS_POPUP | WS_VISIBLE, x, y, cx, cy, nullptr,
                                nullptr, nullptr, nullptr);
    windows_.push_back(hwnd);
    return hwnd;
  }
  std::vector<HWND> windows_;
};

TEST_F(ClassAndLayerTest, ClassStyleReadsAndChangesForEveryWindowOfTheClass) {
  HWND first = Make(0, 0, 0, 10, 10);
  HWND second = Make(0, 0, 0, 10, 10);
  EXPECT_EQ(GetClassLongPtrW(first, GCL_STYLE), static_cast<ULONG_PTR>(CS_HREDRAW));
  EXPECT_EQ(SetClassLongPtrW(first, GCL_STYLE, CS_HREDRAW | CS_DROPSHADOW), static_cast<ULONG_PTR>(CS_HREDRAW));
  EXPECT_EQ(GetClassLongPtrW(second, GCL_STYLE), static_cast<ULONG_PTR>(CS_HREDRAW | CS_DROPSHADOW));
  SetClassLongPtrW(first, GCL_STYLE, CS_HREDRAW);

  SetLastError(0);
  EXPECT_EQ(GetClassLongPtrW(first, 12345), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  EXPECT_EQ(GetClassLongPtrW(nullptr, GCL_STYLE), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(ClassAndLayerTest, SystemMenuIsTheWindowsOwnCopy) {
  HWND first = Make(0, 0, 0, 10, 10);
  HWND second = Make(0, 0, 0, 10, 10);
  HMENU menu = GetSystemMenu(first, FALSE);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetSystemMenu(first, FALSE), menu);
  EXPECT_NE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_TRUE(RemoveMenu(menu, SC_CLOSE, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_NE(GetMenuState(GetSystemMenu(second, FALSE), SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_EQ(GetSystemMenu(first, TRUE), nullptr);
  EXPECT_NE(GetMenuState(GetSystemMenu(first, FALSE), SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1))
      << "reverting restores the standard menu";
}

TEST_F(ClassAndLayerTest, PalettesSelectAndRealiseWithoutEffect) {
  HDC dc = CreateCompatibleDC(nullptr);
  HPALETTE palette = reinterpret_cast<HPALETTE>(static_cast<uintptr_t>(0x5A5A));
  HPALETTE previous = SelectPalette(dc, palette, FALSE);
  EXPECT_NE(previous, nullptr);
  EXPECT_EQ(RealizePalette(dc), 0u);
  EXPECT_EQ(SelectPalette(dc, previous, FALSE), palette);
  EXPECT_EQ(SelectPalette(nullptr, palette, FALSE), nullptr);
  DeleteDC(dc);
}

TEST_F(ClassAndLayerTest, InputLanguageRequestsSwitchTheLayoutAndTellTheFocusWindow) {
  HWND window = Make(0, 0, 0, 10, 10);
  SetFocus(window);
  const HKL english = reinterpret_cast<HKL>(0x04090409), chinese = reinterpret_cast<HKL>(0x08040804);
  ActivateKeyboardLayout(english, 0);
  qt::PumpUntilIdle();
  SendMessageW(window, WM_INPUTLANGCHANGEREQUEST, 0, reinterpret_cast<LPARAM>(chinese));
  EXPECT_EQ(GetKeyboardLayout(0), chinese);
  qt::PumpUntilIdle();
  EXPECT_EQ(GetPropW(window, L"lang"), static_cast<HANDLE>(chinese));
  EXPECT_EQ(ActivateKeyboardLayout(reinterpret_cast<HKL>(HKL_NEXT), 0), chinese);
  EXPECT_EQ(GetKeyboardLayout(0), english);
  EXPECT_EQ(ActivateKeyboardLayout(reinterpret_cast<HKL>(0x04070407), 0), nullptr) << "not installed";
  EXPECT_EQ(GetKeyboardLayout(0), english);
}

TEST_F(ClassAndLayerTest, PerPixelAlphaBlendsIntoTheDesktopScreenshot) {
  HWND below = Make(0, 100, 100, 40, 40);
  HWND layered = Make(WS_EX_LAYERED | WS_EX_TOPMOST, 0, 0, 10, 10);
  // Opaque white below; then half-transparent black and fully transparent columns above.
  HDC screen = GetDC(below);
  RECT all{0, 0, 40, 40};
  FillRect(screen, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(below, screen);

  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* pixels = static_cast<DWORD*>(bits);
  const DWORD row[4] = {0x80000000u, 0x00000000u, 0xFF0000FFu, 0x80000080u};  // premultiplied
  for (int y = 0; y < 2; ++y) std::copy(row, row + 4, pixels + y * 4);
  SelectObject(memory, bitmap);
  POINT at{110, 110}, origin{0, 0};
  SIZE size{4, 2};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(UpdateLayeredWindow(layered, nullptr, &at, &size, memory, &origin, 0, &blend, ULW_ALPHA));
  EXPECT_EQ(WindowRectOf(layered), (RECT{110, 110, 114, 112}));
  qw::WindowLayerState state{};
  ASSERT_TRUE(qw::GetWindowLayerState(layered, &state));
  EXPECT_TRUE(state.perPixelAlpha);

  const std::string path = ::testing::TempDir() + "layered.png";
  ASSERT_TRUE(qt::ScreenshotDesktop(path));
  Gdiplus::Bitmap desktop(qw::Utf8ToWide(path).c_str());
  const struct {
    int x;
    BYTE r, g, b;
  } expected[] = {{110, 127, 127, 127}, {111, 255, 255, 255}, {112, 0, 0, 255}, {113, 127, 127, 255}};
  for (const auto& e : expected) {
    Gdiplus::Color pixel;
    ASSERT_EQ(desktop.GetPixel(e.x, 111, &pixel), Gdiplus::Ok);
    EXPECT_EQ(pixel.GetR(), e.r) << e.x;
    EXPECT_EQ(pixel.GetG(), e.g) << e.x;
    EXPECT_EQ(pixel.GetB(), e.b) << e.x;
  }
  DeleteObject(bitmap);
  DeleteDC(memory);

  // A window that is not layered refuses.
  HWND plain = Make(0, 0, 0, 5, 5);
  EXPECT_FALSE(UpdateLayeredWindow(plain, nullptr, &at, &size, nullptr, &origin, 0, &blend, ULW_ALPHA));
}

}  // namespace
