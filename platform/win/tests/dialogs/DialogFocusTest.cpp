#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "DialogFixture.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "win/dialogs.h"

namespace {

// Where the dialog procedure puts the focus in WM_INITDIALOG (0: leaves it to
// the dialog manager), and what had the focus once the dialog showed.
int g_focusAtInit = 0;
int g_focusShown = 0;

INT_PTR CALLBACK FocusProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    PostMessageW(dialog, WM_APP, 0, 0);
    if (!g_focusAtInit) return TRUE;
    SetFocus(GetDlgItem(dialog, g_focusAtInit));
    return FALSE;
  }
  if (message == WM_APP) {
    g_focusShown = GetDlgCtrlID(GetFocus());
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  return FALSE;
}

struct FocusCase {
  int focusAtInit;
  int expected;
};

class DialogInitFocus : public testing::TestWithParam<FocusCase> {
 protected:
  qt::ManualClock clock_;
};

TEST_P(DialogInitFocus, StaysWhereInitDialogPutItOnceShown) {
  RegisterSampleDialog();
  TestWindow owner;
  g_focusAtInit = GetParam().focusAtInit;
  g_focusShown = 0;
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kSampleDialogId), owner.hwnd, &FocusProc, 0), IDOK);
  EXPECT_EQ(g_focusShown, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogInitFocus,
                         testing::Values(FocusCase{0, kSampleEditId}, FocusCase{IDCANCEL, IDCANCEL},
                                         FocusCase{kSampleOkId, kSampleOkId}));

// Controls WM_INITDIALOG hides before it asks for the default focus; the focus
// goes to the first tab stop still visible, else to the dialog itself.
std::vector<int> g_hiddenAtInit;
HWND g_focusOnceShown = nullptr;

INT_PTR CALLBACK HidingProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (int id : g_hiddenAtInit) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    PostMessageW(dialog, WM_APP, 0, 0);
    return TRUE;
  }
  if (message == WM_APP) {
    g_focusOnceShown = GetFocus();
    EndDialog(dialog, GetFocus() == dialog ? 0 : GetDlgCtrlID(GetFocus()));
    return TRUE;
  }
  return FALSE;
}

TEST(DialogFocus, DefaultFocusSkipsTheControlsInitDialogHid) {
  qt::ManualClock clock;
  RegisterSampleDialog();
  TestWindow owner;
  const struct {
    std::vector<int> hidden;
    INT_PTR focused;  // 0: the dialog
  } cases[] = {{{kSampleEditId}, kSampleOkId}, {{kSampleEditId, kSampleOkId, IDCANCEL}, 0}};
  for (const auto& c : cases) {
    g_hiddenAtInit = c.hidden;
    g_focusOnceShown = nullptr;
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kSampleDialogId), owner.hwnd, &HidingProc, 0), c.focused);
    EXPECT_NE(g_focusOnceShown, nullptr);
  }
}

TEST(DialogFocus, ModelessDialogShownLaterKeepsTheFocusSetAtInit) {
  qt::ManualClock clock;
  RegisterSampleDialog();
  TestWindow owner;
  static const auto proc = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message != WM_INITDIALOG) return FALSE;
    SetFocus(GetDlgItem(dialog, IDCANCEL));
    return FALSE;
  };
  const HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(kSampleDialogId), owner.hwnd, proc, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  qt::PumpUntilIdle();
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL));
  SetActiveWindow(owner.hwnd);
  SetActiveWindow(dialog);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL)) << "the focus comes back on reactivation";
  DestroyWindow(dialog);
}

}  // namespace
