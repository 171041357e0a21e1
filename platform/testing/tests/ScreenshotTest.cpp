#include <cstdio>
#include <string>

#include "DriverFixture.h"
#include "qt/Screenshot.h"

namespace {

constexpr COLORREF kMark = RGB(200, 30, 60);

void MarkClientCorner(HWND hwnd) {
  const HDC dc = GetDC(hwnd);
  const RECT corner{0, 0, 4, 4};
  const HBRUSH brush = CreateSolidBrush(kMark);
  FillRect(dc, &corner, brush);
  DeleteObject(brush);
  ReleaseDC(hwnd, dc);
}

// The size from the PNG header (signature, then the IHDR chunk).
bool PngSize(const std::string& path, int* width, int* height) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  unsigned char header[24] = {};
  const bool read = std::fread(header, 1, sizeof(header), file) == sizeof(header);
  std::fclose(file);
  if (!read || header[1] != 'P' || header[2] != 'N' || header[3] != 'G') return false;
  auto bigEndian = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
  *width = bigEndian(16);
  *height = bigEndian(20);
  return true;
}

TEST_F(DriverTest, PixelAtReadsClientCoordinatesOfAFramedWindow) {
  MarkClientCorner(window_);
  EXPECT_EQ(qt::PixelAt(window_, 0, 0), kMark);
  EXPECT_EQ(qt::PixelAt(window_, 3, 3), kMark);
  EXPECT_NE(qt::PixelAt(window_, 4, 4), kMark);
  EXPECT_NE(qt::PixelAt(window_, -1, -1), kMark) << "the frame";
}

TEST_F(DriverTest, PixelAtOutsideTheWindowOrOfADeadWindowIsInvalid) {
  EXPECT_EQ(qt::PixelAt(window_, 5000, 10), CLR_INVALID);
  EXPECT_EQ(qt::PixelAt(window_, -500, 10), CLR_INVALID);
  const HWND dead = window_;
  DestroyWindow(window_);
  window_ = nullptr;
  EXPECT_EQ(qt::PixelAt(dead, 0, 0), CLR_INVALID);
  EXPECT_FALSE(qt::Screenshot(dead, testing::TempDir() + "qt_dead.png"));
}

TEST_F(DriverTest, ScreenshotsCoverTheWholeWindowAndTheDesktop) {
  const std::string windowPng = testing::TempDir() + "qt_window.png";
  const std::string desktopPng = testing::TempDir() + "qt_desktop.png";
  ASSERT_TRUE(qt::Screenshot(window_, windowPng));
  ASSERT_TRUE(qt::ScreenshotDesktop(desktopPng));
  int width = 0, height = 0;
  ASSERT_TRUE(PngSize(windowPng, &width, &height));
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 200);
  ASSERT_TRUE(PngSize(desktopPng, &width, &height));
  EXPECT_EQ(width, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  std::remove(windowPng.c_str());
  std::remove(desktopPng.c_str());
}

}  // namespace
