/*
 * Runs real modal dialogs and message boxes and checks what they return, how their controls are
 * laid out and whether the owner window is enabled again afterwards. A modal call blocks the test,
 * so its input is arranged beforehand: either a qt::ModalScript queues the answers, or a WM_APP
 * message is posted that the modal loop itself dispatches. The handler of that message then
 * injects keys, which reach the dialog or box now in front. File-level globals carry settings and
 * results between a test body and its window procedures, so a test sets them before it opens the
 * modal window.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "DialogFixture.h"
#include "qt/ModalScript.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "qw/Input.h"
#include "win/dialogs.h"

namespace {

struct Recorded {
  // Stays -1 if WM_INITDIALOG never arrives, which tells that failure apart from a dialog created
  // without controls.
  int controlsAtInit = -1;
  HWND focusAfterTab = nullptr;
};
Recorded g_recorded;

INT_PTR CALLBACK RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    int count = 0;
    // GW_CHILD gives the first child and GW_HWNDNEXT its siblings, so the count covers direct
    // children and not windows nested inside them.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++count;
    g_recorded.controlsAtInit = count;
    // Posted rather than handled here, so the keys are injected from the dialog's running loop,
    // after initialisation has returned.
    PostMessageW(dialog, WM_APP, 0, 0);
    return TRUE;
  }
  if (message == WM_APP) {
    const UINT key = static_cast<UINT>(GetWindowLongPtrW(dialog, DWLP_USER));
    // Tab goes first, so the key under test arrives after a focus change. The braces give both
    // list elements the type UINT, which the deduced initializer list needs.
    for (UINT vk : {UINT{VK_TAB}, key}) {
      qw::InjectKey(vk, true);
      qw::InjectKey(vk, false);
    }
    return TRUE;
  }
  if (message == WM_COMMAND) {
    g_recorded.focusAfterTab = GetFocus();
    // The low word is the command's ID and becomes the result of DialogBoxParamW: Escape sends
    // IDCANCEL, so the call returns IDCANCEL.
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

class DialogBoxKeys : public testing::TestWithParam<std::pair<UINT, int>> {};

TEST_P(DialogBoxKeys, KeyEndsWithItsCommand) {
  RegisterSampleDialog();
  TestWindow owner;
  g_recorded = {};
  // The key to press after the Tab travels in DWLP_USER, set once the dialog exists.
  static UINT key;
  key = GetParam().first;
  // A lambda converts to a dialog procedure only if it captures nothing, which is why the key is a
  // static and not a captured local.
  const auto proc = [](HWND d, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
    // Stored before RecordingProc posts WM_APP, so the key is in place when that message reads it.
    if (m == WM_INITDIALOG) SetWindowLongPtrW(d, DWLP_USER, static_cast<LONG_PTR>(key));
    return RecordingProc(d, m, w, l);
  };
  const INT_PTR result = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kSampleDialogId), owner.hwnd, proc, 0);
  EXPECT_EQ(result, GetParam().second);
  EXPECT_EQ(g_recorded.controlsAtInit, 4);
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
}

INSTANTIATE_TEST_SUITE_P(EnterAndEscape, DialogBoxKeys,
                         testing::Values(std::make_pair(UINT{VK_RETURN}, IDOK),
                                         std::make_pair(UINT{VK_ESCAPE}, IDCANCEL)));

TEST(DialogUnits, ControlRectanglesFollowTheFontBaseUnits) {
  RegisterSampleDialog();
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(kSampleDialogId), nullptr, nullptr, 0);
  ASSERT_NE(dialog, nullptr);
  // Left, top, right and bottom in dialog units, so the far edges are 57 and 44. MapDialogRect
  // turns them into pixels in place.
  RECT mapped{7, 30, 7 + 50, 30 + 14};
  ASSERT_TRUE(MapDialogRect(dialog, &mapped));
  RECT actual{};
  HWND ok = GetDlgItem(dialog, kSampleOkId);
  GetWindowRect(ok, &actual);
  // GetWindowRect answers in screen coordinates; passing the rectangle as two points moves both
  // corners into the dialog's client area, where the mapped one lies.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
  EXPECT_EQ(actual.left, mapped.left);
  EXPECT_EQ(actual.top, mapped.top);
  EXPECT_EQ(actual.right - actual.left, mapped.right - mapped.left);
  // Horizontal units are quarters of the font's base width and vertical ones eighths of its
  // height, so 4 by 8 maps to exactly one base unit each way.
  RECT unit{0, 0, 4, 8};
  MapDialogRect(dialog, &unit);
  EXPECT_GT(unit.right, 2);
  EXPECT_GT(unit.bottom, unit.right);
  DestroyWindow(dialog);
}

TEST(MessageBox, ScriptedAnswerIsTheResultAndTheRequestIsRecorded) {
  qt::ModalScript script;
  // Answers are used up in the order they are queued: No goes to the first box and the
  // cancellation to the second.
  script.AnswerMessageBox(IDNO);
  script.CancelNext();
  EXPECT_EQ(MessageBoxW(nullptr, L"Replace?", L"App", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, L"Go on?", L"App", MB_OKCANCEL), IDCANCEL);
  const auto shown = script.Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, L"Replace?");
  EXPECT_EQ(shown[1].style, static_cast<UINT>(MB_OKCANCEL));
}

TEST(MessageBox, ABoxWithoutTitleIsTitledWithTheProgramsName) {
  qt::ModalScript script;
  script.AnswerMessageBox(IDOK);
  script.AnswerMessageBox(IDOK);
  script.AnswerMessageBox(IDOK);
  MessageBoxW(nullptr, L"Failed.", nullptr, MB_OK | MB_ICONERROR);
  MessageBoxW(nullptr, L"Failed.", L"", MB_OK | MB_ICONERROR);
  MessageBoxW(nullptr, L"Failed.", L"Upgrade", MB_OK | MB_ICONERROR);
  const auto shown = script.Shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].caption, L"test_win_dialogs");
  EXPECT_EQ(shown[1].caption, L"test_win_dialogs");
  EXPECT_EQ(shown[2].caption, L"Upgrade");
}

LRESULT CALLBACK PressEnterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    qw::InjectKey(VK_RETURN, true);
    qw::InjectKey(VK_RETURN, false);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(MessageBox, EnterWithoutScriptPressesTheDefaultButton) {
  TestWindow owner(PressEnterProc);
  // Posted before the box exists; the box's own loop delivers it to the owner, and Enter then
  // lands in the open box.
  PostMessageW(owner.hwnd, WM_APP, 0, 0);
  EXPECT_EQ(MessageBoxW(owner.hwnd, L"Save changes?", L"App", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
}

// The letter a box's button marks answers the box, with Alt or without: the
// focused button takes no characters. The text's "&" marks no letter.
UINT g_letter = 0;
bool g_withAlt = false;

LRESULT CALLBACK TypeLetterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    if (g_withAlt) qw::InjectKey(VK_MENU, true);
    qw::InjectKey(g_letter, true);
    qw::InjectKey(g_letter, false);
    if (g_withAlt) qw::InjectKey(VK_MENU, false);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(MessageBox, TheLetterOfAButtonAnswersTheBox) {
  const struct {
    UINT letter;
    bool alt;
    int answer;
  } cases[] = {{'N', false, IDNO}, {'Y', true, IDYES}, {'R', true, IDRETRY}};
  const LANGID english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  // Chinese buttons ("是(&Y)") keep the letters.
  const LANGID chinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
  for (const LANGID language : {english, chinese}) {
    // The setting belongs to the thread and outlives the test, so English is set again after the
    // loop.
    SetThreadUILanguage(language);
    for (const auto& c : cases) {
      TestWindow owner(TypeLetterProc);
      g_letter = c.letter;
      g_withAlt = c.alt;
      PostMessageW(owner.hwnd, WM_APP, 0, 0);
      // Retry exists only in the Retry/Cancel set, so 'R' needs that type while 'N' and 'Y' use
      // Yes/No.
      const UINT type = c.letter == 'R' ? MB_RETRYCANCEL : MB_YESNO;
      EXPECT_EQ(MessageBoxW(owner.hwnd, L"Keep &Notes?", L"App", type), c.answer)
          << static_cast<char>(c.letter) << " language " << language;
    }
  }
  SetThreadUILanguage(english);
}

}  // namespace
