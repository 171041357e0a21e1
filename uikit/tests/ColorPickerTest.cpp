#include <gtest/gtest.h>

#include "ColorPalette.h"
#include "ColorPicker.h"
#include "ColouredParent.h"
#include "UiKitFixture.h"
#include "qt/InputDriver.h"
#include "qt/ModalScript.h"
#include "qt/Screenshot.h"
#include "qt/WindowLookup.h"

namespace {

using namespace colorpalette;

TEST(ColorPalette, CellsHoldTheGreyRampAndTheSixStepColoursAndGridLinesHoldNone) {
  const struct {
    int column, row;
    COLORREF colour;
  } cells[] = {
      {0, 0, RGB(255, 255, 255)}, {0, 10, RGB(23, 23, 23)},   {0, 11, RGB(0, 0, 0)},
      {1, 0, RGB(0, 0, 0)},       {1, 1, RGB(0, 0, 51)},      {2, 0, RGB(0, 51, 0)},
      {1, 6, RGB(153, 0, 0)},     {18, 11, RGB(255, 255, 255)}, {18, 5, RGB(102, 255, 255)},
  };
  for (const auto& c : cells) {
    EXPECT_EQ(CellColor(c.column + kColumns * c.row), c.colour) << c.column << "," << c.row;
  }
  const struct {
    POINT point;
    int cell;
  } hits[] = {{{0, 0}, 0}, {{8, 8}, 0}, {{9, 4}, -1}, {{4, 9}, -1}, {{10, 10}, 20},
              {{185, 115}, 18 + 19 * 11}, {{190, 5}, -1}, {{5, 120}, -1}};
  for (const auto& h : hits) EXPECT_EQ(CellAt(h.point), h.cell) << h.point.x << "," << h.point.y;
}

TEST(ColorPickerPlacement, PaletteStaysOnTheScreenAndMovesUpNearTheBottom) {
  const CSize screen(1920, 1080);
  EXPECT_EQ(CColorPicker::PalettePosition(CRect(100, 100, 140, 120), screen), CPoint(100, 119));
  EXPECT_EQ(CColorPicker::PalettePosition(CRect(1800, 100, 1840, 120), screen), CPoint(1729, 119));
  EXPECT_EQ(CColorPicker::PalettePosition(CRect(100, 1000, 140, 1020), screen), CPoint(100, 869));
  EXPECT_EQ(CColorPicker::PalettePosition(CRect(-30, 100, 10, 120), CSize(150, 1080)), CPoint(0, 119));
}

TEST(ColorPickerHex, RedGreenBlueInUpperCase) {
  CColorPicker picker;
  CString hex;
  picker.GetColorHex(hex);
  EXPECT_EQ(hex, L"FF0000");
  picker.SetColor(RGB(1, 0xAB, 0x2C));
  picker.GetColorHex(hex);
  EXPECT_EQ(hex, L"01AB2C");
}

class ColorPickerTest : public UiKitFixture {
 protected:
  void SetUp() override {
    UiKitFixture::SetUp();
    ASSERT_TRUE(parent_.CreateAt(CRect(0, 0, 400, 300), &main_));
    ASSERT_TRUE(picker_.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(20, 20, 60, 40), &parent_, 77));
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    picker_.DestroyWindow();
    parent_.DestroyWindow();
    UiKitFixture::TearDown();
  }
  size_t Commands() const { return parent_.Count(WM_COMMAND, MAKEWPARAM(77, 0)); }

  ColouredParent parent_{RGB(240, 240, 240)};
  CColorPicker picker_;
};

TEST_F(ColorPickerTest, DrawsItsSwatchAndArrowAndAReleaseOverACellPicksIt) {
  EXPECT_EQ(qt::PixelAt(picker_.m_hWnd, 10, 10), RGB(255, 0, 0));
  EXPECT_EQ(qt::PixelAt(picker_.m_hWnd, 0, 0), RGB(255, 255, 255)) << "raised frame";
  EXPECT_EQ(qt::PixelAt(picker_.m_hWnd, 39, 19), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(qt::PixelAt(picker_.m_hWnd, 33, 15), RGB(0, 0, 0)) << "arrow";

  qt::MoveTo(picker_.m_hWnd, 10, 10);
  ::SendMessageW(picker_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  qt::PumpUntilIdle();
  ASSERT_TRUE(picker_.IsPaletteOpen());
  const HWND palette = qt::FindWindowByClass(kClassName);
  ASSERT_EQ(palette, picker_.GetPaletteWnd());
  CRect place;
  ::GetWindowRect(palette, &place);
  CRect button;
  picker_.GetWindowRect(&button);
  EXPECT_EQ(place, CRect(button.left, button.bottom - 1, button.left + kWidth, button.bottom - 1 + kHeight));
  EXPECT_EQ(qt::PixelAt(palette, 4, 104), RGB(23, 23, 23));

  qt::MoveTo(palette, 40, 40);
  qt::MoveTo(palette, 4, 104);
  qt::Click(palette, 4, 104);
  qt::PumpUntilIdle();
  EXPECT_FALSE(picker_.IsPaletteOpen());
  EXPECT_EQ(qt::FindWindowByClass(kClassName), nullptr);
  EXPECT_EQ(picker_.GetColor(), RGB(23, 23, 23));
  EXPECT_EQ(Commands(), 1u);
  EXPECT_EQ(qt::PixelAt(picker_.m_hWnd, 10, 10), RGB(23, 23, 23));
}

TEST_F(ColorPickerTest, ReleaseInTheBottomStripOrOnTheSameColourNotifiesNobody) {
  ::SendMessageW(picker_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  qt::PumpUntilIdle();
  HWND palette = picker_.GetPaletteWnd();
  ASSERT_NE(palette, nullptr);
  qt::MoveTo(palette, 40, 40);
  qt::MoveTo(palette, 60, 135);
  qt::Click(palette, 60, 135);
  EXPECT_FALSE(picker_.IsPaletteOpen());
  EXPECT_EQ(picker_.GetColor(), RGB(255, 0, 0));
  EXPECT_EQ(Commands(), 0u);

  // Picking the red cell again changes nothing.
  clock_.Advance(1000);
  ::SendMessageW(picker_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  qt::PumpUntilIdle();
  palette = picker_.GetPaletteWnd();
  ASSERT_NE(palette, nullptr);
  int red = -1;
  for (int cell = 0; cell < kColumns * kRows && red < 0; ++cell) {
    if (CellColor(cell) == RGB(255, 0, 0)) red = cell;
  }
  ASSERT_GE(red, 0);
  const RECT cell = CellRect(red);
  qt::MoveTo(palette, 40, 40);
  qt::Click(palette, cell.left + 4, cell.top + 4);
  EXPECT_FALSE(picker_.IsPaletteOpen());
  EXPECT_EQ(Commands(), 0u);
}

TEST_F(ColorPickerTest, APaletteClassThatCannotBeRegisteredOpensNothingAndThrowsNothing) {
  WNDCLASSW other{};
  other.lpfnWndProc = ::DefWindowProcW;
  other.hInstance = ::GetModuleHandleW(nullptr);
  other.lpszClassName = kClassName;
  ASSERT_NE(::RegisterClassW(&other), 0);
  EXPECT_NO_THROW(::SendMessageW(picker_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10)));
  EXPECT_FALSE(picker_.IsPaletteOpen());
  EXPECT_EQ(picker_.GetPaletteWnd(), nullptr);
  ::SendMessageW(picker_.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(picker_.GetColor(), RGB(255, 0, 0)) << "a plain release is no colour";
  ::UnregisterClassW(kClassName, ::GetModuleHandleW(nullptr));
}

TEST_F(ColorPickerTest, MoreColoursClosesThePaletteAndTakesTheDialogsColour) {
  qt::ModalScript script;
  script.AnswerColorDialog(RGB(1, 2, 3));
  ::SendMessageW(picker_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  qt::PumpUntilIdle();
  const HWND more = ::GetDlgItem(picker_.GetPaletteWnd(), kMoreColorsId);
  ASSERT_NE(more, nullptr);
  ::SendMessageW(picker_.GetPaletteWnd(), WM_COMMAND, kMoreColorsId, reinterpret_cast<LPARAM>(more));
  qt::PumpUntilIdle();
  EXPECT_FALSE(picker_.IsPaletteOpen());
  EXPECT_EQ(picker_.GetColor(), RGB(1, 2, 3));
  EXPECT_EQ(Commands(), 1u);
  ASSERT_EQ(script.Shown().size(), 1u);
}

TEST_F(ColorPickerTest, PipetteShowsOutsideTheClientAreaWhileThePaletteIsOpen) {
  ASSERT_NE(picker_.GetPipetteCursor(), nullptr);
  ::SendMessageW(picker_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  qt::PumpUntilIdle();
  ::SendMessageW(picker_.m_hWnd, WM_SETCURSOR, 0, 0);
  EXPECT_EQ(::GetCursor(), picker_.GetPipetteCursor());
  ::SendMessageW(picker_.m_hWnd, WM_SETCURSOR, 0, HTCLIENT);
  EXPECT_NE(::GetCursor(), picker_.GetPipetteCursor());
  ::SendMessageW(picker_.GetPaletteWnd(), WM_LBUTTONUP, 0, 0);
  ::SendMessageW(picker_.GetPaletteWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(150, 5));
  ::SendMessageW(picker_.GetPaletteWnd(), WM_LBUTTONUP, 0, 0);
  qt::PumpUntilIdle();
  EXPECT_FALSE(picker_.IsPaletteOpen());
}

}  // namespace
