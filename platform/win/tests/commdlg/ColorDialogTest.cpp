/*
 * Tests ChooseColorW in two ways: with answers queued in a ModalScript, and with a dialog window
 * worked through its controls by a DialogDriver. ChooseColorW blocks until the dialog closes, so
 * the window tests register their steps first, and those steps must end with OK or Cancel. What
 * the steps saw is kept in locals and compared after the call has returned. ColorRecord supplies
 * the filled-in structure for each call.
 */
#include <commdlg.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <array>

#include "CommDlgFixture.h"
#include "qt/ModalScript.h"

namespace {

// `cc` points into the record's own `custom` array, so a copied record would still write to the
// first one's colours. The white fill makes an entry written by the dialog stand out.
struct ColorRecord {
  explicit ColorRecord(DWORD flags, COLORREF initial = 0) {
    custom.fill(RGB(255, 255, 255));
    cc.lStructSize = sizeof(cc);
    cc.rgbResult = initial;
    cc.lpCustColors = custom.data();
    cc.Flags = flags;
  }
  std::array<COLORREF, 16> custom{};
  CHOOSECOLORW cc{};
};

// Dialog units depend on the dialog's font; MapDialogRect turns them into pixels, so the positions
// in the tests hold for other font sizes too.
void ClickDialogUnits(HWND dialog, int x, int y) {
  RECT point{x, y, x, y};
  MapDialogRect(dialog, &point);
  SendMessageW(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.left, point.top));
}

TEST(ColorDialogScripted, AnswerIsTheColourAndCancelFailsWithoutError) {
  qt::ModalScript script;
  script.AnswerColorDialog(RGB(10, 20, 30));
  script.CancelNext();
  ColorRecord record(CC_FULLOPEN);

  ASSERT_TRUE(ChooseColorW(&record.cc));
  EXPECT_EQ(record.cc.rgbResult, RGB(10, 20, 30));
  // The cancel queued second answers this call. An extended error of 0 tells a cancel from a
  // failure, and the colour of the first call must survive.
  EXPECT_FALSE(ChooseColorW(&record.cc));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(record.cc.rgbResult, RGB(10, 20, 30));
  EXPECT_EQ(script.Shown().at(0).kind, qw::ModalKind::ColorDialog);
}

TEST(ColorDialogWindow, FullyOpenShowsTheInitialValuesAndReturnsTypedOnes) {
  DialogDriver driver;
  ColorRecord record(CC_FULLOPEN | CC_RGBINIT, RGB(1, 2, 3));
  record.cc.hwndOwner = driver.hwnd;
  std::array<std::wstring, 3> shown;
  driver.WhenShown([&](HWND dialog) {
    shown = {DialogItemText(dialog, COLOR_RED), DialogItemText(dialog, COLOR_GREEN),
             DialogItemText(dialog, COLOR_BLUE)};
    SetDlgItemTextW(dialog, COLOR_RED, L"200");
    SetDlgItemTextW(dialog, COLOR_BLUE, L"999");  // out of range: the channel stays
    ClickButton(dialog, IDOK);
  });

  ASSERT_TRUE(ChooseColorW(&record.cc));
  EXPECT_EQ(shown, (std::array<std::wstring, 3>{L"1", L"2", L"3"}));
  EXPECT_EQ(record.cc.rgbResult, RGB(200, 2, 3));
}

TEST(ColorDialogWindow, ClickOnABasicSwatchPicksIt) {
  DialogDriver driver;
  ColorRecord record(0);
  driver.WhenShown([&](HWND dialog) {
    ClickDialogUnits(dialog, 13, 34);  // first swatch of the second row: pure red
    ClickButton(dialog, IDOK);
  });

  ASSERT_TRUE(ChooseColorW(&record.cc));
  EXPECT_EQ(record.cc.rgbResult, RGB(255, 0, 0));
}

TEST(ColorDialogWindow, CustomColoursAreWrittenBackOnlyOnOk) {
  for (int button : {IDOK, IDCANCEL}) {
    DialogDriver driver;
    ColorRecord record(CC_FULLOPEN);
    driver.WhenShown([&](HWND dialog) {
      // Red and blue are still 0, so Add puts RGB(0, 77, 0) into the first custom slot. After
      // Cancel the caller's array must still be white.
      SetDlgItemTextW(dialog, COLOR_GREEN, L"77");
      ClickButton(dialog, COLOR_ADD);
      ClickButton(dialog, button);
    });

    EXPECT_EQ(ChooseColorW(&record.cc), button == IDOK);
    EXPECT_EQ(record.custom[0], button == IDOK ? RGB(0, 77, 0) : RGB(255, 255, 255)) << button;
  }
}

struct OpenCase {
  DWORD flags;
  bool valuesShown;
  bool defineEnabled;
};

class ColorDialogOpening : public testing::TestWithParam<OpenCase> {};

TEST_P(ColorDialogOpening, FlagsDecideTheValuesPanel) {
  DialogDriver driver;
  ColorRecord record(GetParam().flags);
  bool valuesShown = false;
  bool defineEnabled = false;
  driver.WhenShown([&](HWND dialog) {
    valuesShown = IsWindowVisible(GetDlgItem(dialog, COLOR_RED));
    defineEnabled = IsWindowEnabled(GetDlgItem(dialog, COLOR_MIX));
    ClickButton(dialog, IDCANCEL);
  });

  EXPECT_FALSE(ChooseColorW(&record.cc));
  EXPECT_EQ(valuesShown, GetParam().valuesShown);
  EXPECT_EQ(defineEnabled, GetParam().defineEnabled);
}

// Without flags the panel is closed and the button can open it. CC_FULLOPEN opens it at once,
// which leaves the button nothing to do, and CC_PREVENTFULLOPEN wins when both are given.
INSTANTIATE_TEST_SUITE_P(Flags, ColorDialogOpening,
                         testing::Values(OpenCase{0, false, true}, OpenCase{CC_FULLOPEN, true, false},
                                         OpenCase{CC_PREVENTFULLOPEN, false, false},
                                         OpenCase{CC_FULLOPEN | CC_PREVENTFULLOPEN, false, false}));

TEST(ColorDialogWindow, DefineCustomColoursOpensTheValues) {
  DialogDriver driver;
  ColorRecord record(0);
  bool shownAfter = false;
  driver.WhenShown([&](HWND dialog) {
    ClickButton(dialog, COLOR_MIX);
    // ClickButton returns only after the dialog has handled the click, so the new state can be
    // read at once.
    shownAfter = IsWindowVisible(GetDlgItem(dialog, COLOR_RED));
    ClickButton(dialog, IDCANCEL);
  });
  EXPECT_FALSE(ChooseColorW(&record.cc));
  EXPECT_TRUE(shownAfter);
}

}  // namespace
