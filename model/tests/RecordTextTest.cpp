#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RecordText.h"

namespace {

// A record field of `width` bytes holding `text` (cut at the width, no terminator then).
std::string Field(const std::string& text, size_t width) {
  std::string field(width, '\0');
  memcpy(field.data(), text.data(), std::min(text.size(), width));
  return field;
}

TEST(RecordTextTest, Utf8FieldsDecodeWithinTheirLimit) {
  struct Case {
    const char* what;
    std::string text;
    size_t width;
    int maxChars;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {"ascii", "Bus 12", 32, 32, L"Bus 12"},
      {"ascii filling the field", "ABCDEFGH", 8, 32, L"ABCDEFGH"},
      {"ascii one short of the limit", "ABCD", 32, 5, L"ABCD"},
      {"ascii at the limit does not fit", "ABCDE", 32, 5, L""},
      {"empty", "", 32, 32, L""},
      {"chinese", "粤B 12345", 32, 32, L"粤B 12345"},
      {"chinese at the limit does not fit", "粤B123", 32, 5, L""},
      {"ascii after a non-ascii byte is not cut short", "A\xc3\xa9Z", 32, 32, L"A\u00e9Z"},
      {"control and top ascii characters", "\x01~\x7f", 32, 32, L"\x01~\x7f"},
  };
  for (const Case& c : cases) {
    const std::string field = Field(c.text, c.width);
    EXPECT_STREQ(DecodeUtf8Text(field.data(), c.width, c.maxChars).GetString(), c.expected) << c.what;
  }
}

TEST(RecordTextTest, AnsiFieldsDecodeWholeToTheirWidth) {
  const std::string ascii = Field("CH1 front", 16);
  EXPECT_STREQ(DecodeAnsiText(ascii.data(), 16).GetString(), L"CH1 front");
  const std::string full = Field("0123456789ABCDEF", 16);
  EXPECT_STREQ(DecodeAnsiText(full.data(), 16).GetString(), L"0123456789ABCDEF");
}

}  // namespace
