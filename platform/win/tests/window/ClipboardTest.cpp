#include <cstring>
#include <string>

#include "WindowFixture.h"

namespace {

using ClipboardTest = WindowFixture;

HGLOBAL WideBlock(const std::wstring& text) {
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(GlobalLock(block), text.c_str(), bytes);
  GlobalUnlock(block);
  return block;
}

TEST_F(ClipboardTest, UnicodeTextRoundTripsAndConvertsToTheAnsiCodePage) {
  const std::wstring text = L"\u8f66\u8f86 A1";  // two Chinese characters
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_NE(SetClipboardData(CF_UNICODETEXT, WideBlock(text)), nullptr);
  ASSERT_TRUE(CloseClipboard());

  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);  // not open

  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE wide = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(wide))), text);
  GlobalUnlock(wide);
  HANDLE narrow = GetClipboardData(CF_TEXT);
  ASSERT_NE(narrow, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(narrow))), "\xb3\xb5\xc1\xbe A1");  // GBK
  GlobalUnlock(narrow);
  EXPECT_EQ(CountClipboardFormats(), 2);
  EXPECT_EQ(EnumClipboardFormats(0), static_cast<UINT>(CF_UNICODETEXT));
  EXPECT_EQ(EnumClipboardFormats(CF_UNICODETEXT), static_cast<UINT>(CF_TEXT));
  EXPECT_EQ(EnumClipboardFormats(CF_TEXT), 0u);
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_EQ(CountClipboardFormats(), 0);
  EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, RegisteredFormatsAndNarrowTextBecomingWide) {
  const UINT custom = RegisterClipboardFormatW(L"Qorvi Vehicle List");
  ASSERT_GE(custom, 0xC000u);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const char narrowText[] = "\xb3\xb5";
  HGLOBAL narrow = GlobalAlloc(GMEM_MOVEABLE, sizeof(narrowText));
  std::memcpy(GlobalLock(narrow), narrowText, sizeof(narrowText));
  GlobalUnlock(narrow);
  SetClipboardData(CF_TEXT, narrow);
  SetClipboardData(custom, WideBlock(L"7"));
  HANDLE wide = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(wide))), L"\u8f66");
  GlobalUnlock(wide);
  EXPECT_TRUE(IsClipboardFormatAvailable(custom));
  EmptyClipboard();
  CloseClipboard();
}

}  // namespace
