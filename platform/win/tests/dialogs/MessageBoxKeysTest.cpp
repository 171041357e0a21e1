#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "DialogFixture.h"
#include "qw/Input.h"
#include "win/dialogs.h"

namespace {

// One key of a script: a virtual key with Shift or Alt held around it.
struct Stroke {
  UINT vk;
  UINT modifier = 0;  // 0, VK_SHIFT or VK_MENU
};

const Stroke kTab{VK_TAB}, kBackTab{VK_TAB, VK_SHIFT}, kEnter{VK_RETURN}, kSpace{VK_SPACE}, kEsc{VK_ESCAPE};

Stroke Letter(char letter) { return {static_cast<UINT>(letter)}; }
Stroke AltLetter(char letter) { return {static_cast<UINT>(letter), VK_MENU}; }

// The owner types the script into the box, one stroke a timer tick: a timer
// comes only once the queue is empty, so each stroke reaches the focus the
// one before it left. Return ends every script, so a key that does nothing
// shows as the default answer instead of a box that never closes.
std::vector<Stroke> g_script;
size_t g_next = 0;

void Press(const Stroke& stroke) {
  if (stroke.modifier) qw::InjectKey(stroke.modifier, true);
  qw::InjectKey(stroke.vk, true);
  qw::InjectKey(stroke.vk, false);
  if (stroke.modifier) qw::InjectKey(stroke.modifier, false);
}

LRESULT CALLBACK TypistProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    if (g_next < g_script.size()) Press(g_script[g_next++]);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct BoxCase {
  UINT type;
  std::vector<Stroke> keys;
  int answer;
  const char* what;
};

int Answer(UINT type, const std::vector<Stroke>& keys) {
  TestWindow owner(TypistProc);
  g_script = keys;
  g_script.push_back(kEnter);
  g_next = 0;
  SetTimer(owner.hwnd, 1, 1, nullptr);
  const int answer = MessageBoxW(owner.hwnd, L"Delete the files as well?", L"App", type);
  KillTimer(owner.hwnd, 1);
  return answer;
}

// The box opens with its default button focused; Tab and Shift+Tab walk all
// buttons round; Return and Space press the focused one; Esc answers Cancel,
// else No, else nothing (a lone OK takes it too); a button's letter answers
// with or without Alt.
const BoxCase kCases[] = {
    {MB_OK, {kSpace}, IDOK, "space"},
    {MB_OK, {kEsc}, IDOK, "esc"},
    {MB_OKCANCEL, {kSpace}, IDOK, "space on the default"},
    {MB_OKCANCEL | MB_DEFBUTTON2, {kSpace}, IDCANCEL, "space on the second default"},
    {MB_OKCANCEL, {kTab, kSpace}, IDCANCEL, "tab, space"},
    {MB_OKCANCEL, {kTab}, IDCANCEL, "tab, return"},
    {MB_OKCANCEL | MB_DEFBUTTON2, {kTab}, IDOK, "tab wraps"},
    {MB_OKCANCEL, {kBackTab}, IDCANCEL, "shift+tab wraps"},
    {MB_OKCANCEL, {kEsc}, IDCANCEL, "esc"},
    {MB_YESNO, {kTab}, IDNO, "tab, return"},
    {MB_YESNO, {kEsc}, IDNO, "esc"},
    {MB_YESNO, {Letter('N')}, IDNO, "n"},
    {MB_YESNO, {AltLetter('N')}, IDNO, "alt+n"},
    {MB_YESNO | MB_DEFBUTTON2, {Letter('Y')}, IDYES, "y"},
    {MB_YESNO | MB_DEFBUTTON2, {AltLetter('Y')}, IDYES, "alt+y"},
    {MB_YESNOCANCEL, {kTab}, IDNO, "tab, return"},
    {MB_YESNOCANCEL, {kTab, kTab}, IDCANCEL, "tab, tab, return"},
    {MB_YESNOCANCEL, {kTab, kSpace}, IDNO, "tab, space"},
    {MB_YESNOCANCEL, {kBackTab}, IDCANCEL, "shift+tab"},
    {MB_YESNOCANCEL | MB_DEFBUTTON3, {kBackTab, kBackTab}, IDYES, "shift+tab twice"},
    {MB_YESNOCANCEL, {kTab, kTab, kTab, kSpace}, IDYES, "tab round"},
    {MB_YESNOCANCEL, {kEsc}, IDCANCEL, "esc"},
    {MB_YESNOCANCEL, {Letter('N')}, IDNO, "n"},
    {MB_YESNOCANCEL | MB_DEFBUTTON3, {AltLetter('Y')}, IDYES, "alt+y"},
    {MB_RETRYCANCEL, {kTab}, IDCANCEL, "tab, return"},
    {MB_RETRYCANCEL, {kEsc}, IDCANCEL, "esc"},
    {MB_RETRYCANCEL | MB_DEFBUTTON2, {Letter('R')}, IDRETRY, "r"},
    {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, {kEsc}, IDRETRY, "esc does nothing"},
    {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, {kTab}, IDIGNORE, "tab, return"},
    {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, {kBackTab, kSpace}, IDABORT, "shift+tab, space"},
    {MB_ABORTRETRYIGNORE, {Letter('I')}, IDIGNORE, "i"},
    {MB_ABORTRETRYIGNORE, {AltLetter('A')}, IDABORT, "alt+a"},
    {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, {kEsc}, IDCANCEL, "esc"},
    {MB_CANCELTRYCONTINUE, {kTab, kSpace}, IDTRYAGAIN, "tab, space"},
    {MB_CANCELTRYCONTINUE, {Letter('C')}, IDCONTINUE, "c"},
};

TEST(MessageBoxKeys, EveryButtonSetAnswersItsKeysInBothLanguages) {
  const LANGID english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  const LANGID chinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
  for (const LANGID language : {english, chinese}) {
    SetThreadUILanguage(language);
    for (const BoxCase& c : kCases) {
      EXPECT_EQ(Answer(c.type, c.keys), c.answer) << "type " << c.type << ", " << c.what << ", language " << language;
    }
  }
  SetThreadUILanguage(english);
}

}  // namespace
