/*
 * Checks where the keyboard focus lands when a dialog opens, is activated again, or closes. The
 * tests use the sample template and vary the dialog procedure. A modal call blocks its caller, so
 * it is driven by a message posted beforehand or from WM_INITDIALOG: the modal loop delivers it,
 * and its handler notes the focus and ends the dialog, or presses Escape. FocusProc and HidingProc
 * share globals with their tests, which set them before each dialog.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "DialogFixture.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "qw/Input.h"
#include "win/dialogs.h"

namespace {

// Where the dialog procedure puts the focus in WM_INITDIALOG (0: leaves it to
// the dialog manager), and what had the focus once the dialog showed.
int g_focusAtInit = 0;
int g_focusShown = 0;

INT_PTR CALLBACK FocusProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    // Posted, not sent, so that the modal loop handles it after the dialog manager has placed the
    // focus.
    PostMessageW(dialog, WM_APP, 0, 0);
    if (!g_focusAtInit) return TRUE;
    SetFocus(GetDlgItem(dialog, g_focusAtInit));
    // FALSE tells the dialog manager to leave the focus alone; TRUE would let it move the focus to
    // the first tab stop.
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

// With 0 the manager picks the edit, the first tab stop; the other cases must keep the control
// chosen at init.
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
    // Kept apart from the dialog's result, because 0 would also come out if no window had the
    // focus.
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
  // The template has no WS_VISIBLE, so the dialog is created hidden and its procedure sets the
  // focus before the window is shown.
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

// A window that had the focus before a box or a modal dialog gets it back when
// the box closes: an edit in a plain window, and a dialog's own control when
// the dialog owns the box.
LRESULT CALLBACK PressEscProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The Escape is injected when the modal loop dispatches this message, so it goes to the box and
  // not to the window that had the focus before.
  if (message == WM_APP) {
    qw::InjectKey(VK_ESCAPE, true);
    qw::InjectKey(VK_ESCAPE, false);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(DialogFocus, TheFocusGoesBackWhereItWasWhenABoxOrDialogCloses) {
  RegisterSampleDialog();
  TestWindow owner(PressEscProc);
  const HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 100, 20, owner.hwnd,
                                    nullptr, nullptr, nullptr);
  const HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(kSampleDialogId), owner.hwnd,
                                         [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_INITDIALOG; }, 0);
  ShowWindow(dialog, SW_SHOW);
  const HWND cancel = GetDlgItem(dialog, IDCANCEL);
  for (const HWND focus : {edit, cancel}) {
    // For the edit this is the owner window, for Cancel the modeless dialog, so both kinds of
    // parent are covered.
    const HWND top = GetAncestor(focus, GA_ROOT);
    SetActiveWindow(top);
    SetFocus(focus);
    PostMessageW(owner.hwnd, WM_APP, 0, 0);
    // Escape on a box with only an OK button counts as OK.
    EXPECT_EQ(MessageBoxW(top, L"Saved successfully.", L"App", MB_OK), IDOK);
    EXPECT_EQ(GetFocus(), focus) << "after a box";
    PostMessageW(owner.hwnd, WM_APP, 0, 0);
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kSampleDialogId), top,
                              [](HWND, UINT m, WPARAM w, LPARAM) -> INT_PTR {
                                // Escape arrives as WM_COMMAND with IDCANCEL. The focus is inside
                                // the modal dialog, so the root of the focused window is the
                                // dialog to end.
                                if (m == WM_COMMAND) EndDialog(GetAncestor(GetFocus(), GA_ROOT), LOWORD(w));
                                return m == WM_INITDIALOG || m == WM_COMMAND;
                              },
                              0),
              IDCANCEL);
    EXPECT_EQ(GetFocus(), focus) << "after a dialog";
  }
  DestroyWindow(dialog);
}
