#include <richedit.h>

#include <cstring>

#include "ControlFixture.h"

namespace {

class RichEditTest : public ControlFixture {
 protected:
  HWND CreateRichEdit(DWORD style = ES_MULTILINE | ES_AUTOVSCROLL, const wchar_t* text = L"") {
    HWND edit = Create(RICHEDIT_CLASS, style, 10, 10, 200, 100, text);
    parent_.Clear();
    return edit;
  }

  struct Source {
    std::string bytes;
    size_t offset = 0;
  };

  static DWORD CALLBACK Read(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* read) {
    auto* source = reinterpret_cast<Source*>(cookie);
    const size_t count = std::min(static_cast<size_t>(size), source->bytes.size() - source->offset);
    std::memcpy(buffer, source->bytes.data() + source->offset, count);
    source->offset += count;
    *read = static_cast<LONG>(count);
    return 0;
  }
};

TEST_F(RichEditTest, BothClassNamesMakeAnEditWithLines) {
  for (const wchar_t* className : {RICHEDIT_CLASS, MSFTEDIT_CLASS}) {
    HWND edit = Create(className, ES_MULTILINE | ES_READONLY, 10, 10, 200, 100, L"a:1\r\nb:2\r\nc:3\r\n");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 4);
    EXPECT_EQ(TextOf(edit), L"a:1\r\nb:2\r\nc:3\r\n");
  }
}

TEST_F(RichEditTest, ChangeNotificationsFollowTheEventMask) {
  HWND edit = CreateRichEdit();
  SetWindowTextW(edit, L"quiet");
  EXPECT_TRUE(CommandCodes(edit).empty());
  EXPECT_EQ(SendMessageW(edit, EM_SETEVENTMASK, 0, ENM_CHANGE), ENM_NONE);
  SetWindowTextW(edit, L"heard");
  EXPECT_EQ(CommandCodes(edit), (std::vector<WORD>{EN_CHANGE}));
  EXPECT_EQ(SendMessageW(edit, EM_GETEVENTMASK, 0, 0), ENM_CHANGE);
}

TEST_F(RichEditTest, CharRangeSelections) {
  HWND edit = CreateRichEdit(ES_MULTILINE, L"0123456789");
  struct Case {
    CHARRANGE set;
    CHARRANGE expected;
  };
  const Case cases[] = {{{2, 5}, {2, 5}}, {{0, -1}, {0, 10}}, {{7, 3}, {3, 7}}, {{4, 99}, {4, 10}}};
  for (const Case& c : cases) {
    SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&c.set));
    CHARRANGE got{};
    SendMessageW(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.cpMin, c.expected.cpMin);
    EXPECT_EQ(got.cpMax, c.expected.cpMax);
  }
  wchar_t buffer[16] = {};
  CHARRANGE range{2, 5};
  SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(SendMessageW(edit, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 3);
  EXPECT_STREQ(buffer, L"234");
}

TEST_F(RichEditTest, ExLimitTextStopsTyping) {
  HWND edit = CreateRichEdit();
  SendMessageW(edit, EM_EXLIMITTEXT, 0, 4);
  SetFocus(edit);
  Type(L"abcdef");
  EXPECT_EQ(TextOf(edit), L"abcd");
  SendMessageW(edit, EM_EXLIMITTEXT, 0, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 64000);
}

TEST_F(RichEditTest, BackgroundColourFillsAndReturnsThePrevious) {
  HWND edit = CreateRichEdit();
  EXPECT_EQ(static_cast<COLORREF>(SendMessageW(edit, EM_SETBKGNDCOLOR, FALSE, RGB(1, 2, 3))), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(static_cast<COLORREF>(SendMessageW(edit, EM_SETBKGNDCOLOR, FALSE, RGB(0, 128, 255))), RGB(1, 2, 3));
  RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = GetDC(edit);
  EXPECT_EQ(GetPixel(dc, 150, 80), RGB(0, 128, 255));
  ReleaseDC(edit, dc);
}

TEST_F(RichEditTest, CharFormatIsKeptForTheWholeText) {
  HWND edit = CreateRichEdit(ES_MULTILINE, L"text");
  const auto widthBefore = GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, 4, 0));
  CHARFORMATW format{};
  format.cbSize = sizeof(format);
  format.dwMask = CFM_COLOR | CFM_SIZE | CFM_BOLD;
  format.dwEffects = CFE_BOLD;
  format.crTextColor = RGB(255, 0, 0);
  format.yHeight = 24 * 20;
  EXPECT_TRUE(SendMessageW(edit, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format)));
  CHARFORMATW got{};
  got.cbSize = sizeof(got);
  SendMessageW(edit, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(got.crTextColor, RGB(255, 0, 0));
  EXPECT_EQ(got.yHeight, 24 * 20);
  EXPECT_TRUE(got.dwEffects & CFE_BOLD);
  EXPECT_FALSE(got.dwEffects & CFE_AUTOCOLOR);
  EXPECT_GT(GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, 4, 0)), widthBefore);
}

TEST_F(RichEditTest, StreamInReadsPlainText) {
  struct Case {
    WPARAM format;
    std::string bytes;
    std::wstring expected;
  };
  const Case cases[] = {
      {SF_TEXT, "line one\r\nline two", L"line one\r\nline two"},
      {SF_TEXT | SF_UNICODE, std::string("h\0i\0", 4), L"hi"},
      {SF_RTF, "{\\rtf1 x}", L"keep"},
  };
  for (const Case& c : cases) {
    HWND edit = CreateRichEdit(ES_MULTILINE, L"keep");
    Source source{c.bytes};
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, &Read};
    SendMessageW(edit, EM_STREAMIN, c.format, reinterpret_cast<LPARAM>(&stream));
    EXPECT_EQ(TextOf(edit), c.expected) << c.format;
    DestroyWindow(edit);
  }
}

TEST_F(RichEditTest, ParagraphAlignmentMovesTheText) {
  HWND edit = CreateRichEdit(ES_MULTILINE, L"abc");
  const auto leftX = GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, 0, 0));
  PARAFORMAT format{};
  format.cbSize = sizeof(format);
  format.dwMask = PFM_ALIGNMENT;
  format.wAlignment = PFA_RIGHT;
  EXPECT_TRUE(SendMessageW(edit, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format)));
  EXPECT_GT(GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, 0, 0)), leftX + 100);
}

}  // namespace
