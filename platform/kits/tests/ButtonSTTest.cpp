#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ButtonST.h"
#include "qt/InputDriver.h"
#include "qt/Pump.h"
#include "qt/Screenshot.h"
#include "qt/TestClock.h"
#include "qw/ImageCodec.h"
#include "qw/ImageResources.h"

namespace {

constexpr int kButtonSide = 24;  // the button
constexpr int kPictureSide = 8;  // its pictures, centred: pixels 8..15
constexpr int kKeyedPoint = 10;  // a point over the picture's left half, left out
constexpr int kShownPoint = 13;  // a point over its right half, drawn
constexpr COLORREF kKeyColour = RGB(255, 0, 255);
constexpr COLORREF kParentColour = RGB(10, 60, 110);
constexpr uint32_t kKeyArgb = 0xFFFF00FFu;

enum { kRedBitmap = 501, kBlueBitmap = 502, kGreenIcon = 503, kYellowIcon = 504, kMissing = 599 };

// A picture whose left half is `left` and right half `right` (ARGB).
qw::ArgbImage TwoHalves(uint32_t left, uint32_t right) {
  qw::ArgbImage image = qw::ArgbImage::Filled(kPictureSide, kPictureSide, right);
  for (int y = 0; y < kPictureSide; ++y) {
    for (int x = 0; x < kPictureSide / 2; ++x) image.At(x, y) = left;
  }
  return image;
}

// An ICO file of one PNG entry.
std::vector<uint8_t> PngIconFile(const qw::ArgbImage& image) {
  const std::vector<uint8_t> png = qw::EncodePng(image);
  std::vector<uint8_t> file;
  const auto put = [&file](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  put(0, 2);  // reserved
  put(1, 2);  // icon
  put(1, 2);  // one entry
  put(static_cast<uint32_t>(image.width), 1);
  put(static_cast<uint32_t>(image.height), 1);
  put(0, 2);   // colours, reserved
  put(1, 2);   // planes
  put(32, 2);  // bits
  put(static_cast<uint32_t>(png.size()), 4);
  put(22, 4);  // offset of the picture
  file.insert(file.end(), png.begin(), png.end());
  return file;
}

// A parent that paints itself, and its background for WM_PRINTCLIENT, in one colour.
class ColouredParent : public CWnd {
 protected:
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, kParentColour);
  }
  afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM) {
    CRect client;
    GetClientRect(&client);
    CDC::FromHandle(reinterpret_cast<HDC>(wParam))->FillSolidRect(client, kParentColour);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ColouredParent, CWnd)
ON_WM_PAINT()
ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
END_MESSAGE_MAP()

class ButtonSTTest : public ::testing::Test {
 protected:
  ButtonSTTest() {
    folder_ = std::filesystem::temp_directory_path() / ("buttonst-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    Write(kRedBitmap, IMAGE_BITMAP, qw::EncodeBmp(TwoHalves(kKeyArgb, 0xFFFF0000u)));
    Write(kBlueBitmap, IMAGE_BITMAP, qw::EncodeBmp(TwoHalves(kKeyArgb, 0xFF0000FFu)));
    Write(kGreenIcon, IMAGE_ICON, PngIconFile(TwoHalves(0, 0xFF00FF00u)));
    Write(kYellowIcon, IMAGE_ICON, PngIconFile(TwoHalves(0, 0xFFFFFF00u)));
    qw::SetImageResourceResolver([this](HINSTANCE, LPCWSTR name, UINT type) -> std::wstring {
      const auto found = files_.find({reinterpret_cast<uintptr_t>(name), type});
      return found == files_.end() ? std::wstring() : found->second;
    });
    parent_.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 100, 60),
                     nullptr, 0);
    button_.Create(L"", WS_CHILD | WS_VISIBLE, CRect(30, 20, 30 + kButtonSide, 20 + kButtonSide), &parent_, 1004);
  }
  ~ButtonSTTest() override {
    button_.DestroyWindow();
    parent_.DestroyWindow();
    qt::PumpUntilIdle();
    qw::SetImageResourceResolver(nullptr);
    std::filesystem::remove_all(folder_);
  }

  void Write(int id, UINT type, const std::vector<uint8_t>& bytes) {
    const auto path = folder_ / (std::to_string(id) + (type == IMAGE_ICON ? ".ico" : ".bmp"));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    files_[{static_cast<uintptr_t>(id), type}] = path.wstring();
  }

  // The colour at a point of the button once everything is painted.
  COLORREF At(int x, int y) {
    qt::PumpUntilIdle();
    return qt::PixelAt(button_.GetSafeHwnd(), x, y);
  }
  void Hover() { qt::MoveTo(button_.GetSafeHwnd(), kButtonSide / 2, kButtonSide / 2); }
  void Leave() { qt::MoveTo(parent_.GetSafeHwnd(), 5, 5); }

  qt::ManualClock clock_;
  std::filesystem::path folder_;
  std::map<std::pair<uintptr_t, UINT>, std::wstring> files_;
  ColouredParent parent_;
  CButtonST button_;
};

// The "out" picture until the mouse comes, the "in" one while it is over the
// button; the transparent colour and the icons' clear pixels show the
// button face, or the parent's background once the button is made
// transparent (for good: the cases run in this order).
TEST_F(ButtonSTTest, ShowsTheOutPictureAndTheInPictureUnderTheMouse) {
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  struct Case {
    const char* name;
    bool icons;
    bool transparent;
    COLORREF in, out, around;
  } cases[] = {
      {"bitmaps", false, false, RGB(255, 0, 0), RGB(0, 0, 255), face},
      {"icons", true, false, RGB(0, 255, 0), RGB(255, 255, 0), face},
      {"transparent bitmaps", false, true, RGB(255, 0, 0), RGB(0, 0, 255), kParentColour},
      {"transparent icons", true, true, RGB(0, 255, 0), RGB(255, 255, 0), kParentColour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DWORD result =
        c.icons ? button_.SetIcon(kGreenIcon, kYellowIcon) : button_.SetBitmaps(kRedBitmap, kKeyColour, kBlueBitmap, kKeyColour);
    ASSERT_EQ(result, static_cast<DWORD>(CButtonST::BTNST_OK));
    if (c.transparent) button_.DrawTransparent(TRUE);
    Leave();
    EXPECT_EQ(At(kShownPoint, kShownPoint), c.out);
    EXPECT_EQ(At(kKeyedPoint, kKeyedPoint), c.around);
    EXPECT_EQ(At(2, 2), c.around);
    Hover();
    EXPECT_TRUE(button_.IsPointerOver());
    EXPECT_EQ(At(kShownPoint, kShownPoint), c.in);
    EXPECT_EQ(At(kKeyedPoint, kKeyedPoint), c.around);
    Leave();
    EXPECT_FALSE(button_.IsPointerOver());
    EXPECT_EQ(At(kShownPoint, kShownPoint), c.out);
  }
}

// One id serves both states; a border frames the button only under the
// mouse, and not at all once turned off.
TEST_F(ButtonSTTest, OneBitmapForBothStatesAndABorderUnderTheMouse) {
  ASSERT_EQ(button_.SetBitmaps(kRedBitmap, kKeyColour), static_cast<DWORD>(CButtonST::BTNST_OK));
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(At(kShownPoint, kShownPoint), RGB(255, 0, 0));
  EXPECT_EQ(At(0, kButtonSide / 2), face);
  Hover();
  EXPECT_EQ(At(kShownPoint, kShownPoint), RGB(255, 0, 0));
  EXPECT_NE(At(0, kButtonSide / 2), face) << "border";
  button_.DrawBorder(FALSE);
  EXPECT_EQ(At(0, kButtonSide / 2), face);
}

// A missing picture is reported and leaves the button without one.
TEST_F(ButtonSTTest, AMissingPictureIsReported) {
  ASSERT_EQ(button_.SetBitmaps(kRedBitmap, kKeyColour, kBlueBitmap, kKeyColour), static_cast<DWORD>(CButtonST::BTNST_OK));
  EXPECT_EQ(button_.SetIcon(kGreenIcon, kMissing), static_cast<DWORD>(CButtonST::BTNST_INVALIDRESOURCE));
  EXPECT_EQ(At(kShownPoint, kShownPoint), ::GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(button_.SetBitmaps(kMissing, kKeyColour), static_cast<DWORD>(CButtonST::BTNST_INVALIDRESOURCE));
  EXPECT_EQ(button_.SetIcon(kYellowIcon), static_cast<DWORD>(CButtonST::BTNST_OK));
  EXPECT_EQ(At(kShownPoint, kShownPoint), RGB(255, 255, 0));
}

}  // namespace
