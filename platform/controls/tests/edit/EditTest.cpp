/*
 * Tests the edit control: typing and filtering, limits, selection, clipboard, undo, multi-line
 * layout, scrolling and painting. Most tests create an edit with the focus through CreateEdit, act
 * on it with injected input or EM_ messages, and compare text, selection and the notification
 * codes recorded at the parent. Selections and caret places are character indexes in which a line
 * break counts as two characters, CR and LF. The clipboard is shared with the system, so tests
 * that read it first put known text there or copy to it.
 */
#include "ControlFixture.h"

namespace {

class EditTest : public ControlFixture {
 protected:
  // Gives the edit the focus, so that typed characters reach it, then clears the parent's record
  // so the messages of creation and focus do not count. A second edit takes the focus from the
  // first, and the record of both is dropped.
  HWND CreateEdit(DWORD style, const wchar_t* text = L"", int width = 200, int height = 24) {
    HWND edit = Create(L"EDIT", style, 10, 10, width, height, text);
    SetFocus(edit);
    qt::PumpUntilIdle();
    parent_.Clear();
    return edit;
  }

  // Start and end come back through the pointers, as the packed return value has 16 bits for each.
  static std::pair<int, int> Selection(HWND edit) {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
  }

  // The function returns void because ASSERT_TRUE needs that; a failed assertion leaves this
  // helper but not the calling test.
  static void SetClipboardText(const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The extra character is the terminator that CF_UNICODETEXT needs.
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* chars = static_cast<wchar_t*>(GlobalLock(data));
    std::copy(text.c_str(), text.c_str() + text.size() + 1, chars);
    GlobalUnlock(data);
    // From here on the memory belongs to the system, so it is not freed here.
    SetClipboardData(CF_UNICODETEXT, data);
    CloseClipboard();
  }

  // Answers an empty string when the clipboard cannot be opened or holds no text. The handle stays
  // the clipboard's own, so it is unlocked but not freed.
  static std::wstring ClipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      text = static_cast<const wchar_t*>(GlobalLock(data));
      GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
  }

  // EM_GETLINE reads the buffer's size from its first WORD and does not write a terminator, so the
  // string is built from the returned count. A line past the end gives a count of 0 and so an
  // empty string.
  static std::wstring Line(HWND edit, int line) {
    wchar_t buffer[64] = {};
    const WORD size = 63;
    std::memcpy(buffer, &size, sizeof(size));
    const auto count = SendMessageW(edit, EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer));
    return std::wstring(buffer, static_cast<size_t>(count));
  }
};

TEST_F(EditTest, TypingAndBackspaceEditTheTextWithUpdateBeforeChange) {
  HWND edit = CreateEdit(ES_AUTOHSCROLL);
  Type(L"abc");
  EXPECT_EQ(TextOf(edit), L"abc");
  EXPECT_EQ(Selection(edit), std::make_pair(3, 3));
  // One pair per typed character, with EN_UPDATE ahead of EN_CHANGE.
  EXPECT_EQ(CommandCodes(edit), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
  Type(L"\b");
  EXPECT_EQ(TextOf(edit), L"ab");
  EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
}

TEST_F(EditTest, TheNewTextIsPaintedBetweenUpdateAndChange) {
  HWND edit = CreateEdit(ES_AUTOHSCROLL);
  qt::PumpUntilIdle();
  parent_.Clear();
  Type(L"x");
  std::vector<UINT> order;
  for (const auto& message : parent_.Messages()) {
    if (message.message == WM_COMMAND && reinterpret_cast<HWND>(message.lParam) == edit) {
      // Numbers the events in the order they should come: 1 for EN_UPDATE, 2 for the colour
      // request made when painting, 3 for EN_CHANGE. Another command code gives 0 and so fails the
      // comparison.
      order.push_back(HIWORD(message.wParam) == EN_UPDATE ? 1 : HIWORD(message.wParam) == EN_CHANGE ? 3 : 0);
    } else if (message.message == WM_CTLCOLOREDIT) {
      order.push_back(2);
    }
  }
  EXPECT_EQ(order, (std::vector<UINT>{1, 2, 3}));
}

TEST_F(EditTest, StylesFilterTypedCharacters) {
  struct Case {
    DWORD style;
    std::wstring typed;
    std::wstring expected;
  };
  // A single-line edit drops return, tab and escape. With ES_MULTILINE and ES_AUTOVSCROLL a return
  // becomes CR LF; without ES_AUTOVSCROLL this 24 pixel high edit refuses it.
  const Case cases[] = {
      {ES_NUMBER, L"1a2-3", L"123"},
      {ES_UPPERCASE, L"aBc", L"ABC"},
      {ES_LOWERCASE, L"aBc", L"abc"},
      {0, L"a\rb\tc\x1b", L"abc"},
      {ES_MULTILINE | ES_AUTOVSCROLL, L"a\rb", L"a\r\nb"},
      {ES_MULTILINE, L"a\rb", L"ab"},
      {0, L"\x4e2d\x6587", L"\x4e2d\x6587"},
      {ES_READONLY, L"abc", L""},
  };
  for (const Case& c : cases) {
    HWND edit = CreateEdit(c.style);
    Type(c.typed);
    EXPECT_EQ(TextOf(edit), c.expected) << "style " << c.style;
    DestroyWindow(edit);
  }
}

TEST_F(EditTest, TheLimitStopsInputAndSendsMaxText) {
  HWND edit = CreateEdit(ES_AUTOHSCROLL);
  SendMessageW(edit, EM_LIMITTEXT, 3, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 3);
  Type(L"abcd");
  EXPECT_EQ(TextOf(edit), L"abc");
  const auto codes = CommandCodes(edit);
  // Three characters fit and the fourth is refused, so there is one EN_MAXTEXT and it comes last.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT), 1);
  EXPECT_EQ(codes.back(), EN_MAXTEXT);

  // The selected "b" is replaced, which frees one place under the limit of 3. So one character of
  // "XYZ" goes in and the rest is cut.
  SendMessageW(edit, EM_SETSEL, 1, 2);
  SetClipboardText(L"XYZ");
  SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(edit), L"aXc");
}

TEST_F(EditTest, WithoutAutoScrollInputStopsAtTheEdgeOfTheView) {
  // Far wider than the 200 pixel edit in whatever font is used, so without ES_AUTOHSCROLL some of
  // it has to be refused.
  const std::wstring wide(80, L'W');
  HWND bounded = CreateEdit(0);
  Type(wide);
  const std::wstring kept = TextOf(bounded);
  EXPECT_GT(kept.size(), 0u);
  EXPECT_LT(kept.size(), wide.size());
  EXPECT_EQ(CommandCodes(bounded).back(), EN_MAXTEXT);
  RECT format{};
  SendMessageW(bounded, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  // The index just after the last character gives the place where the text ends, which must still
  // lie within the formatting rectangle.
  EXPECT_LE(GET_X_LPARAM(SendMessageW(bounded, EM_POSFROMCHAR, kept.size(), 0)), format.right);

  HWND scrolling = CreateEdit(ES_AUTOHSCROLL);
  Type(wide);
  EXPECT_EQ(TextOf(scrolling), wide);
  SetWindowTextW(bounded, wide.c_str());
  EXPECT_EQ(TextOf(bounded), wide) << "the program's own text is not cut";
}

TEST_F(EditTest, DefaultLimitAndLimitZero) {
  HWND edit = CreateEdit(ES_AUTOHSCROLL);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 32767);
  // Zero does not forbid input; it asks for the largest limit, which is above the default of
  // 32767.
  SendMessageW(edit, EM_LIMITTEXT, 0, 0);
  EXPECT_GT(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 32767);
}

TEST_F(EditTest, PasswordShowsItsCharacterAndRefusesCopy) {
  HWND edit = CreateEdit(ES_PASSWORD | ES_AUTOHSCROLL);
  EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), L'*');
  Type(L"secret");
  // A marker: if a copy or cut got through, the clipboard would hold something else afterwards.
  // Both the WM_COPY message and the Ctrl+C character are tried.
  SetClipboardText(L"before");
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, WM_COPY, 0, 0);
  Type(L"\x03");
  EXPECT_EQ(ClipboardText(), L"before");
  SendMessageW(edit, WM_CUT, 0, 0);
  EXPECT_EQ(TextOf(edit), L"secret");
  EXPECT_EQ(ClipboardText(), L"before");

  SendMessageW(edit, EM_SETPASSWORDCHAR, L'#', 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), L'#');
  // Character 0 turns the hiding off, and the ES_PASSWORD style bit goes with it.
  SendMessageW(edit, EM_SETPASSWORDCHAR, 0, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), 0);
  EXPECT_EQ(GetWindowLongW(edit, GWL_STYLE) & ES_PASSWORD, 0);
}

TEST_F(EditTest, ThePasswordCharacterTakesTheWidthOfTheShownText) {
  HWND plain = CreateEdit(ES_AUTOHSCROLL, L"iiii");
  HWND hidden = CreateEdit(ES_AUTOHSCROLL | ES_PASSWORD, L"iiii");
  // Both edits hold "iiii", but this one shows four times "W". Positions must be measured on what
  // is shown, or the caret would stand inside the drawn characters.
  SendMessageW(hidden, EM_SETPASSWORDCHAR, L'W', 0);
  const auto endX = [](HWND edit) { return GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, 4, 0)); };
  EXPECT_GT(endX(hidden), endX(plain));
}

TEST_F(EditTest, ClipboardCopyCutPasteAndClear) {
  HWND edit = CreateEdit(ES_AUTOHSCROLL, L"hello world");
  SendMessageW(edit, EM_SETSEL, 0, 5);
  // The characters 3, 22 and 24 used in this test are what Ctrl+C, Ctrl+V and Ctrl+X produce.
  Type(L"\x03");
  EXPECT_EQ(ClipboardText(), L"hello");

  SetClipboardText(L"bye");
  // "bye" replaces the selected "hello", and the caret ends up behind the pasted text, at 3.
  Type(L"\x16");
  EXPECT_EQ(TextOf(edit), L"bye world");
  EXPECT_EQ(Selection(edit), std::make_pair(3, 3));

  // In "bye world" the range 3 to 9 is " world", with its leading space.
  SendMessageW(edit, EM_SETSEL, 3, 9);
  Type(L"\x18");
  EXPECT_EQ(TextOf(edit), L"bye");
  EXPECT_EQ(ClipboardText(), L" world");

  SendMessageW(edit, EM_SETSEL, 0, 1);
  SendMessageW(edit, WM_CLEAR, 0, 0);
  EXPECT_EQ(TextOf(edit), L"ye");
}

TEST_F(EditTest, ASingleLinePasteStopsAtTheFirstLineBreak) {
  HWND edit = CreateEdit(ES_AUTOHSCROLL);
  SetClipboardText(L"first\r\nsecond");
  SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(edit), L"first");
}

TEST_F(EditTest, ReadOnlyRefusesPasteAndCutButCopies) {
  HWND edit = CreateEdit(ES_READONLY, L"fixed");
  // This selection of the whole text stays in place through the refused changes, which is why the
  // "x" typed at the end replaces everything.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SetClipboardText(L"other");
  SendMessageW(edit, WM_PASTE, 0, 0);
  SendMessageW(edit, WM_CUT, 0, 0);
  Press(VK_DELETE);
  EXPECT_EQ(TextOf(edit), L"fixed");
  SendMessageW(edit, WM_COPY, 0, 0);
  EXPECT_EQ(ClipboardText(), L"fixed");
  // Lifts the read-only state of the same edit, so the change below shows that it can be switched
  // after creation.
  SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
  Type(L"x");
  EXPECT_EQ(TextOf(edit), L"x");
}

TEST_F(EditTest, KeysMoveAndExtendTheSelection) {
  HWND edit = CreateEdit(ES_AUTOHSCROLL, L"one two three");
  struct Step {
    UINT modifier;  // 0: none
    UINT key;
    std::pair<int, int> selection;
  };
  SendMessageW(edit, EM_SETSEL, 13, 13);
  // The rows build on each other, starting with the caret at 13, the end of the text; the words
  // start at 0, 4 and 8. A plain arrow closes a selection at its near end: Left goes from 11-13 to
  // 11, Right from 0-13 to 13. In a single line Up acts like Left and Down like Right.
  const Step steps[] = {
      {VK_SHIFT, VK_LEFT, {12, 13}},
      {VK_SHIFT, VK_LEFT, {11, 13}},
      {0, VK_LEFT, {11, 11}},
      {0, VK_HOME, {0, 0}},
      {VK_SHIFT, VK_END, {0, 13}},
      {0, VK_RIGHT, {13, 13}},
      {VK_CONTROL, VK_LEFT, {8, 8}},
      {VK_CONTROL, VK_LEFT, {4, 4}},
      {VK_CONTROL, VK_RIGHT, {8, 8}},
      {0, VK_RIGHT, {9, 9}},
      {0, VK_UP, {8, 8}},
      {0, VK_DOWN, {9, 9}},
  };
  for (const Step& step : steps) {
    if (step.modifier) {
      PressWith(step.modifier, step.key);
    } else {
      Press(step.key);
    }
    EXPECT_EQ(Selection(edit), step.selection) << "key " << step.key << " with " << step.modifier;
  }
  // PressWith holds one modifier, so two are held by hand here. From 9 the caret goes back to the
  // start of the word at 8 and selects the "t", which the typed "X" then replaces.
  qw::InjectKey(VK_SHIFT, true);
  qw::InjectKey(VK_CONTROL, true);
  qt::PumpUntilIdle();
  Press(VK_LEFT);
  qw::InjectKey(VK_CONTROL, false);
  qw::InjectKey(VK_SHIFT, false);
  qt::PumpUntilIdle();
  EXPECT_EQ(Selection(edit), std::make_pair(8, 9));
  Type(L"X");
  EXPECT_EQ(TextOf(edit), L"one two Xhree");
}

TEST_F(EditTest, CtrlASelectsEverythingAndTypingReplacesIt) {
  HWND edit = CreateEdit(ES_AUTOHSCROLL, L"old text");
  Type(L"\x01");
  EXPECT_EQ(Selection(edit), std::make_pair(0, 8));
  Type(L"n");
  EXPECT_EQ(TextOf(edit), L"n");
}

TEST_F(EditTest, DeleteRemovesTheNextCharacterOrTheSelection) {
  HWND edit = CreateEdit(ES_AUTOHSCROLL, L"abcd");
  SendMessageW(edit, EM_SETSEL, 1, 1);
  Press(VK_DELETE);
  EXPECT_EQ(TextOf(edit), L"acd");
  SendMessageW(edit, EM_SETSEL, 1, 3);
  Press(VK_DELETE);
  EXPECT_EQ(TextOf(edit), L"a");
  // With the caret at the end there is nothing to its right, so the key leaves the text alone.
  SendMessageW(edit, EM_SETSEL, 1, 1);
  Press(VK_DELETE);
  EXPECT_EQ(TextOf(edit), L"a");
}

TEST_F(EditTest, UndoHasOneLevelAndUndoesItself) {
  HWND edit = CreateEdit(ES_AUTOHSCROLL, L"start");
  // The text given at creation is not something to undo.
  EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));
  SendMessageW(edit, EM_SETSEL, 5, 5);
  Type(L" more");
  EXPECT_TRUE(SendMessageW(edit, EM_CANUNDO, 0, 0));
  // Character 26 is what Ctrl+Z produces. The five characters typed in a row are taken back in one
  // go, and the next undo brings them back again.
  Type(L"\x1a");
  EXPECT_EQ(TextOf(edit), L"start");
  EXPECT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
  EXPECT_EQ(TextOf(edit), L"start more");

  SendMessageW(edit, EM_SETSEL, 0, 5);
  // TRUE makes the replacement undoable.
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"end"));
  EXPECT_EQ(TextOf(edit), L"end more");
  SendMessageW(edit, WM_UNDO, 0, 0);
  EXPECT_EQ(TextOf(edit), L"start more");

  // Text set by the program throws away the undo step and resets the modified flag.
  SetWindowTextW(edit, L"fresh");
  EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));
  EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
}

TEST_F(EditTest, ReplaceSelWithoutUndoKeepsThePreviousUndo) {
  HWND edit = CreateEdit(ES_AUTOHSCROLL);
  // FALSE records no undo step. The edit was new and had none before, so EM_CANUNDO stays false,
  // yet the parent is still told about the change.
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"abc"));
  EXPECT_EQ(TextOf(edit), L"abc");
  EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));
  EXPECT_EQ(CommandCodes(edit), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
}

TEST_F(EditTest, SetSelRules) {
  HWND edit = CreateEdit(ES_AUTOHSCROLL, L"abcdef");
  struct Case {
    WPARAM start;
    LPARAM end;
    std::pair<int, int> selection;
  };
  // An end of -1 means the end of the text, a reversed pair is put in order, and 100 is cut to the
  // length, 6. A start of -1 drops the selection; the caret is then at 6, where the selection of
  // the row before it ended, so the order of these rows matters.
  const Case cases[] = {
      {0, -1, {0, 6}}, {4, 2, {2, 4}}, {3, 100, {3, 6}}, {static_cast<WPARAM>(-1), 0, {6, 6}}, {1, 1, {1, 1}},
  };
  for (const Case& c : cases) {
    SendMessageW(edit, EM_SETSEL, c.start, c.end);
    EXPECT_EQ(Selection(edit), c.selection) << c.start << "," << c.end;
  }
  // The reversed range covers "cd", which the typed character replaces.
  SendMessageW(edit, EM_SETSEL, 4, 2);
  Type(L"X");
  EXPECT_EQ(TextOf(edit), L"abXef");
}

TEST_F(EditTest, CreationTextIsShownWithoutNotifying) {
  // Uses Create and not CreateEdit, which would clear the parent's record and so hide a
  // notification sent during creation.
  HWND edit = Create(L"EDIT", ES_AUTOHSCROLL, 10, 10, 200, 24, L"initial");
  EXPECT_EQ(TextOf(edit), L"initial");
  EXPECT_TRUE(CommandCodes(edit).empty());
  EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
}

TEST_F(EditTest, SetTextNotifiesAndPutsTheCaretAtTheStart) {
  HWND edit = CreateEdit(ES_AUTOHSCROLL, L"abc");
  SendMessageW(edit, EM_SETSEL, 3, 3);
  parent_.Clear();
  SetWindowTextW(edit, L"new text");
  EXPECT_EQ(CommandCodes(edit), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
  EXPECT_EQ(Selection(edit), std::make_pair(0, 0));
  EXPECT_EQ(GetWindowTextLengthW(edit), 8);
  wchar_t small[4] = {};
  // The size of 4 includes the terminator, so three characters are copied.
  EXPECT_EQ(GetWindowTextW(edit, small, 4), 3);
  EXPECT_STREQ(small, L"new");
}

TEST_F(EditTest, MultiLineLinesAndLineQueries) {
  // The lines start at 0, 5 and 10, since each break takes two characters; the whole text is 15
  // long.
  HWND edit = CreateEdit(ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL, L"one\r\ntwo\r\nthree", 200, 100);
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(Line(edit, 0), L"one");
  EXPECT_EQ(Line(edit, 1), L"two");
  EXPECT_EQ(Line(edit, 2), L"three");
  EXPECT_EQ(Line(edit, 3), L"");
  EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, 2, 0), 10);
  EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, 3, 0), -1);
  // EM_LINELENGTH takes a character index and not a line number: 11 lies in "three", which is 5
  // long.
  EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, 11, 0), 5);
  EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, 6, 0), 1);
  // The index just past the last character still belongs to the last line.
  EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, 15, 0), 2);

  SetWindowTextW(edit, L"a\r\n");
  // A break at the end opens an empty second line, and an empty text still counts as one line.
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 2);
  SetWindowTextW(edit, L"");
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(EditTest, GetLineCopiesAtMostTheBufferSize) {
  HWND edit = CreateEdit(ES_MULTILINE, L"abcdef", 200, 100);
  // Filled with a mark, so that a write beyond the allowed three characters would show. The first
  // element gives way to the size and is then overwritten by the copied text.
  wchar_t buffer[8] = {L'?', L'?', L'?', L'?', L'?', L'?', L'?', L'?'};
  const WORD size = 3;
  std::memcpy(buffer, &size, sizeof(size));
  EXPECT_EQ(SendMessageW(edit, EM_GETLINE, 0, reinterpret_cast<LPARAM>(buffer)), 3);
  EXPECT_EQ(std::wstring(buffer, 4), L"abc?");
}

TEST_F(EditTest, MultiLineKeysMoveBetweenLines) {
  HWND edit = CreateEdit(ES_MULTILINE | ES_AUTOHSCROLL, L"ab\r\ncd\r\nef", 200, 100);
  SendMessageW(edit, EM_SETSEL, 1, 1);
  Press(VK_DOWN);
  // The lines start at 0, 4 and 8. Down keeps the column, so column 1 of the first line becomes 4
  // + 1 = 5.
  EXPECT_EQ(Selection(edit), std::make_pair(5, 5));
  Press(VK_END);
  EXPECT_EQ(Selection(edit), std::make_pair(6, 6));
  Press(VK_RIGHT);
  // From 6, the end of "cd", Right steps over CR and LF together to 8. The backspace below
  // likewise removes both at once.
  EXPECT_EQ(Selection(edit), std::make_pair(8, 8));
  Type(L"\b");
  EXPECT_EQ(TextOf(edit), L"ab\r\ncdef");
  PressWith(VK_CONTROL, VK_HOME);
  EXPECT_EQ(Selection(edit), std::make_pair(0, 0));
}

TEST_F(EditTest, WordWrapWithoutAutoHScroll) {
  const wchar_t* text = L"alpha beta gamma delta epsilon zeta eta theta iota kappa";
  HWND wrapped = CreateEdit(ES_MULTILINE, text, 80, 200);
  HWND scrolled = CreateEdit(ES_MULTILINE | ES_AUTOHSCROLL, text, 80, 200);
  const auto lines = SendMessageW(wrapped, EM_GETLINECOUNT, 0, 0);
  EXPECT_GT(lines, 2);
  EXPECT_EQ(SendMessageW(scrolled, EM_GETLINECOUNT, 0, 0), 1);
  RECT format{};
  SendMessageW(wrapped, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  for (int line = 0; line < lines; ++line) {
    const auto start = SendMessageW(wrapped, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    const auto length = SendMessageW(wrapped, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
    std::wstring shown(text + start, static_cast<size_t>(length));
    while (!shown.empty() && shown.back() == L' ') shown.pop_back();
    // The width is checked for lines before the last one; the last is checked when it still holds
    // a space.
    if (shown.find(L' ') != std::wstring::npos || line + 1 < lines) {
      const auto end = SendMessageW(wrapped, EM_POSFROMCHAR, static_cast<WPARAM>(start + static_cast<LRESULT>(shown.size())), 0);
      EXPECT_LE(GET_X_LPARAM(end), format.right) << "line " << line;
    }
  }
  // Wrapping adds no characters to the text, so the pieces of the lines put together must give the
  // original, with nothing lost or counted twice.
  std::wstring joined;
  for (int line = 0; line < lines; ++line) {
    const auto start = SendMessageW(wrapped, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    joined.append(text + start, static_cast<size_t>(SendMessageW(wrapped, EM_LINELENGTH, static_cast<WPARAM>(start), 0)));
  }
  EXPECT_EQ(joined, text);
}

TEST_F(EditTest, ALongWordIsBrokenInsideTheWord) {
  // There is no space to wrap at, so a second line can come only from a break inside the word.
  HWND edit = CreateEdit(ES_MULTILINE, L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 40, 200);
  EXPECT_GT(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(EditTest, CharFromPosAndPosFromCharAgree) {
  HWND edit = CreateEdit(ES_MULTILINE | ES_AUTOHSCROLL, L"first\r\nsecond line", 200, 100);
  // The text is 18 long: 5 is the end of the first line, 7 the start of the second and 18 the end
  // of the text. Index 6, between CR and LF, is left out.
  for (int index : {0, 3, 5, 7, 10, 18}) {
    const auto position = SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(index), 0);
    // Two pixels down puts the point inside the line rather than on its upper edge. The answer
    // holds the character index in the low word and the line in the high word.
    const auto found = SendMessageW(edit, EM_CHARFROMPOS, 0, MAKELPARAM(GET_X_LPARAM(position), GET_Y_LPARAM(position) + 2));
    EXPECT_EQ(LOWORD(found), index);
    EXPECT_EQ(HIWORD(found), index >= 7 ? 1 : 0);
  }
  EXPECT_EQ(SendMessageW(edit, EM_POSFROMCHAR, 100, 0), -1);
}

TEST_F(EditTest, MouseClickDragAndDoubleClickSelect) {
  HWND edit = CreateEdit(ES_AUTOHSCROLL, L"hello brave world");
  // CreateEdit has set the focus; it is taken away so that the click has to bring it back.
  SetFocus(nullptr);
  // A client point at the left edge of character `index`, three pixels down into the line.
  const auto at = [edit](int index) {
    const auto position = SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(index), 0);
    return POINT{GET_X_LPARAM(position), GET_Y_LPARAM(position) + 3};
  };
  Click(edit, at(6).x, at(6).y);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(Selection(edit), std::make_pair(6, 6));

  const POINT from = ScreenPoint(edit, at(2).x, at(2).y);
  const POINT to = ScreenPoint(edit, at(9).x, at(9).y);
  // Enough time since the click above that this press starts a drag and is not taken as a double
  // click.
  clock_.Advance(1000);
  qw::InjectMouse(qw::MouseKind::LeftDown, from.x, from.y);
  qt::PumpUntilIdle();
  qw::InjectMouse(qw::MouseKind::Move, to.x, to.y, MK_LBUTTON);
  qt::PumpUntilIdle();
  qw::InjectMouse(qw::MouseKind::LeftUp, to.x, to.y);
  qt::PumpUntilIdle();
  EXPECT_EQ(Selection(edit), std::make_pair(2, 9));
  // The edit must let go of the mouse when the button comes up.
  EXPECT_EQ(GetCapture(), nullptr);

  clock_.Advance(1000);
  // Index 8 lies in "brave", which runs from 6 to 11. The two clicks follow with no time between
  // them, so they select the word.
  const POINT word = at(8);
  Click(edit, word.x, word.y);
  Click(edit, word.x, word.y);
  EXPECT_EQ(Selection(edit), std::make_pair(6, 11));
}

TEST_F(EditTest, FocusNotificationsAndCaret) {
  // Create leaves the focus alone, so the EN_SETFOCUS from the call below is recorded.
  HWND edit = Create(L"EDIT", ES_AUTOHSCROLL, 10, 10, 200, 24, L"abc");
  parent_.Clear();
  SetFocus(edit);
  qt::PumpUntilIdle();
  qw::CaretState caret{};
  ASSERT_TRUE(qw::CurrentCaret(&caret));
  EXPECT_EQ(caret.hwnd, edit);
  EXPECT_TRUE(caret.visible);
  // A font change while the edit has the focus must not cost it the caret.
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  ASSERT_TRUE(qw::CurrentCaret(&caret));
  EXPECT_EQ(caret.hwnd, edit);
  SetFocus(parent_.hwnd());
  qt::PumpUntilIdle();
  EXPECT_EQ(CommandCodes(edit), (std::vector<WORD>{EN_SETFOCUS, EN_KILLFOCUS}));
  // Passes when there is no caret at all and also when another window has one.
  EXPECT_FALSE(qw::CurrentCaret(&caret) && caret.hwnd == edit);
}

TEST_F(EditTest, DialogCodes) {
  struct Case {
    DWORD style;
    LRESULT code;
  };
  const LRESULT base = DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
  // ES_WANTRETURN adds DLGC_WANTALLKEYS for a multi-line edit and makes no difference for a
  // single-line one.
  const Case cases[] = {
      {0, base},
      {ES_MULTILINE, base},
      {ES_MULTILINE | ES_WANTRETURN, base | DLGC_WANTALLKEYS},
      {ES_WANTRETURN, base},
  };
  for (const Case& c : cases) {
    HWND edit = CreateEdit(c.style);
    EXPECT_EQ(SendMessageW(edit, WM_GETDLGCODE, 0, 0), c.code) << "style " << c.style;
    DestroyWindow(edit);
  }
}

TEST_F(EditTest, ColourMessageFollowsTheState) {
  struct Case {
    DWORD style;
    bool enabled;
    UINT expected;
  };
  // An edit that cannot be typed into, read-only or disabled, asks for its colours with
  // WM_CTLCOLORSTATIC, as a static does.
  const Case cases[] = {
      {0, true, WM_CTLCOLOREDIT},
      {ES_READONLY, true, WM_CTLCOLORSTATIC},
      {0, false, WM_CTLCOLORSTATIC},
  };
  for (const Case& c : cases) {
    HWND edit = CreateEdit(c.style);
    EnableWindow(edit, c.enabled);
    parent_.Clear();
    RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    qt::PumpUntilIdle();
    EXPECT_GE(parent_.Count(c.expected), 1u) << "style " << c.style;
    // The other of the two messages must not be sent, so an edit that asked with both would fail.
    EXPECT_EQ(parent_.Count(c.expected == WM_CTLCOLOREDIT ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT), 0u);
    DestroyWindow(edit);
  }
}

TEST_F(EditTest, ParentBrushFillsTheBackground) {
  HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
  parent_.SetHandler([brush](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_CTLCOLOREDIT) return reinterpret_cast<LRESULT>(brush);
    return std::nullopt;
  });
  HWND edit = CreateEdit(0, L"", 100, 24);
  RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = GetDC(edit);
  // The edit is empty and 100 by 24 in size, so this point near the lower right corner shows plain
  // background.
  EXPECT_EQ(GetPixel(dc, 90, 20), RGB(10, 200, 30));
  ReleaseDC(edit, dc);
  // The handler holds the brush, so it is taken away before the brush is deleted.
  parent_.SetHandler(nullptr);
  DeleteObject(brush);
}

TEST_F(EditTest, MultiLineScrollingAndFirstVisibleLine) {
  std::wstring text;
  // Each of the 30 lines ends in a break, which leaves an empty one at the end: 31 lines, with
  // indexes 0 to 30.
  for (int i = 0; i < 30; ++i) text += L"line " + std::to_wstring(i) + L"\r\n";
  HWND edit = CreateEdit(ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, text.c_str(), 150, 60);
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_TRUE(SendMessageW(edit, EM_LINESCROLL, 0, 5));
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 5);
  SendMessageW(edit, EM_LINESCROLL, 0, -100);
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);

  SendMessageW(edit, EM_SETSEL, text.size(), text.size());
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  // The view is 60 pixels high and shows fewer than 10 lines, as the page size below confirms, so
  // showing the last line puts the first visible one beyond 20.
  EXPECT_GT(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 20);

  parent_.Clear();
  SendMessageW(edit, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  SendMessageW(edit, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
  // Both codes come from the two WM_VSCROLL messages; the record was cleared after the scrolling
  // by EM_ messages.
  EXPECT_EQ(CommandCodes(edit), (std::vector<WORD>{EN_VSCROLL, EN_VSCROLL}));

  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(edit, SB_VERT, &info));
  // The range of the scroll bar counts lines, so its maximum is the index of the last line, 30.
  EXPECT_EQ(info.nMax, 30);
  EXPECT_EQ(info.nPos, 1);
  EXPECT_GT(info.nPage, 1u);
  EXPECT_LT(info.nPage, 10u);

  const POINT inside = ScreenPoint(edit, 20, 20);
  qw::InjectMouse(qw::MouseKind::Wheel, inside.x, inside.y, 0, -WHEEL_DELTA);
  qt::PumpUntilIdle();
  // One notch of the wheel towards the user scrolls three lines, from 1 to 4.
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 4);
}

TEST_F(EditTest, MarginsMoveTheText) {
  HWND edit = CreateEdit(ES_AUTOHSCROLL, L"abc");
  // The low word is the left margin and the high word the right one. The text then starts at x =
  // 7, the left margin.
  SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(7, 5));
  EXPECT_EQ(SendMessageW(edit, EM_GETMARGINS, 0, 0), MAKELRESULT(7, 5));
  EXPECT_EQ(GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, 0, 0)), 7);
}

TEST_F(EditTest, AlignmentPlacesTheText) {
  HWND left = CreateEdit(ES_LEFT, L"abc", 200);
  HWND center = CreateEdit(ES_CENTER, L"abc", 200);
  HWND right = CreateEdit(ES_RIGHT, L"abc", 200);
  const auto startX = [](HWND edit) { return GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, 0, 0)); };
  const auto endX = [](HWND edit) { return GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, 3, 0)); };
  EXPECT_LT(startX(left), startX(center));
  EXPECT_LT(startX(center), startX(right));
  RECT client{};
  GetClientRect(right, &client);
  // Right-aligned text ends at the last pixel column of the client area, give or take one.
  EXPECT_NEAR(endX(right), client.right - 1, 1);
}

TEST_F(EditTest, CueBannerIsKeptForSingleLineOnly) {
  HWND edit = CreateEdit(ES_AUTOHSCROLL);
  EXPECT_TRUE(SendMessageW(edit, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(L"Search")));
  wchar_t buffer[16] = {};
  EXPECT_TRUE(SendMessageW(edit, EM_GETCUEBANNER, reinterpret_cast<WPARAM>(buffer), 16));
  EXPECT_STREQ(buffer, L"Search");
  // The cue is kept apart from the text, so the edit still counts as empty.
  EXPECT_EQ(TextOf(edit), L"");
  HWND multi = CreateEdit(ES_MULTILINE);
  EXPECT_FALSE(SendMessageW(multi, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(L"Search")));
}

TEST_F(EditTest, FontIsKept) {
  HFONT font = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  HWND edit = CreateEdit(ES_AUTOHSCROLL, L"abc");
  // 0 means that no font has been set and the system font is used.
  EXPECT_EQ(SendMessageW(edit, WM_GETFONT, 0, 0), 0);
  const auto before = GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, 3, 0));
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)), font);
  // At 20 pixels the new font is larger, so the end of the same three characters has to move
  // right.
  EXPECT_GT(GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, 3, 0)), before);
  // The edit is destroyed first because it still uses the font.
  DestroyWindow(edit);
  DeleteObject(font);
}

}  // namespace
