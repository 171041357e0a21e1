#include "WindowFixture.h"

namespace {

constexpr wchar_t kClass[] = L"FramePaintTest";

void RegisterFaceClass() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = kClass;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1);
  RegisterClassW(&wc);
}

COLORREF WindowPixel(HWND hwnd, int x, int y) {
  const HDC dc = GetWindowDC(hwnd);
  const COLORREF color = GetPixel(dc, x, y);
  ReleaseDC(hwnd, dc);
  return color;
}

class FramePaintTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    RegisterFaceClass();
  }
  void TearDown() override {
    if (top_) DestroyWindow(top_);
    WindowFixture::TearDown();
  }
  HWND top_ = nullptr;
};

TEST_F(FramePaintTest, PaintErasesWithTheClassBackgroundAndDrawsTheFrame) {
  top_ = CreateWindowExW(0, kClass, L"Vehicle", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                         nullptr, nullptr);
  ASSERT_NE(top_, nullptr);
  qt::PumpUntilIdle();

  const HDC client = GetDC(top_);
  EXPECT_EQ(GetPixel(client, 20, 20), GetSysColor(COLOR_3DFACE)) << "erased with the class colour";
  ReleaseDC(top_, client);

  const int frame = GetSystemMetrics(SM_CXFRAME);
  EXPECT_EQ(WindowPixel(top_, frame, frame + 2), GetSysColor(COLOR_ACTIVECAPTION)) << "caption of the active window";
  EXPECT_EQ(WindowPixel(top_, 0, 100), GetSysColor(COLOR_3DLIGHT)) << "raised outer edge";
}

TEST_F(FramePaintTest, ChildClientEdgeIsSunken) {
  top_ = CreateWindowExW(0, kClass, L"", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
  const HWND child = CreateWindowExW(WS_EX_CLIENTEDGE, kClass, L"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 80, top_,
                                     nullptr, nullptr, nullptr);
  qt::PumpUntilIdle();
  EXPECT_EQ(WindowPixel(child, 0, 40), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(WindowPixel(child, 99, 40), GetSysColor(COLOR_3DHILIGHT));
  RECT client{};
  GetClientRect(child, &client);
  EXPECT_EQ(client.right, 100 - 2 * GetSystemMetrics(SM_CXEDGE));
}

TEST_F(FramePaintTest, AClipChildrenParentDrawsAroundItsChildren) {
  for (const DWORD clip : {DWORD{0}, DWORD{WS_CLIPCHILDREN}}) {
    top_ = CreateWindowExW(0, kClass, L"", WS_POPUP | WS_VISIBLE | clip, 100, 100, 200, 100, nullptr, nullptr, nullptr,
                           nullptr);
    const HWND child =
        CreateWindowExW(0, kClass, L"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top_, nullptr, nullptr, nullptr);
    qt::PumpUntilIdle();
    const HDC dc = GetDC(top_);
    RECT all{0, 0, 200, 100};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetPixel(dc, 100, 30), RGB(0, 0, 0));
    ReleaseDC(top_, dc);
    const HDC childDc = GetDC(child);
    EXPECT_EQ(GetPixel(childDc, 20, 20), clip ? GetSysColor(COLOR_3DFACE) : RGB(0, 0, 0)) << "clip " << clip;
    ReleaseDC(child, childDc);
    DestroyWindow(top_);
    top_ = nullptr;
  }
}

}  // namespace
