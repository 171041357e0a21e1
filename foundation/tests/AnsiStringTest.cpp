#include "AnsiString.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST(AnsiStringTest, FormatLongTextUsesWholeLength) {
  CAnsiString text;
  const std::string long300(300, 'x');
  EXPECT_EQ(text.Format("%s", long300.c_str()), 300);
  EXPECT_EQ(text.GetLength(), 300);
  EXPECT_EQ(std::string(text.GetString()), long300);
  EXPECT_EQ(text.GetData(), text.GetString());
  EXPECT_EQ(text.Format(nullptr), -1);
  EXPECT_EQ(text.GetLength(), 300);
}

TEST(AnsiStringTest, EditsAndParts) {
  CAnsiString aab("aab");
  EXPECT_EQ(aab.Remove('a'), 2);
  EXPECT_EQ(aab, "b");

  CAnsiString abb("abb");
  abb.Replace("ab", "a");
  EXPECT_EQ(abb, "ab");

  CAnsiString blanks("   ");
  blanks.TrimLeft();
  EXPECT_TRUE(blanks.IsEmpty());
  CAnsiString blanks2("   ");
  blanks2.TrimRight();
  EXPECT_TRUE(blanks2.IsEmpty());

  const CAnsiString abcdef("abcdef");
  EXPECT_EQ(abcdef.Mid(2, 10), "cdef");
  EXPECT_EQ(abcdef.Right(10), "abcdef");
  EXPECT_EQ(abcdef.Left(0), "");
  EXPECT_EQ(abcdef.Mid(-3), "abcdef");
  EXPECT_EQ(abcdef.Mid(6), "");
  EXPECT_EQ(abcdef.Find("cd"), 2);
  EXPECT_EQ(abcdef.Find('a', 6), -1);
  EXPECT_EQ(abcdef.FindOneOf(""), -1);
}

TEST(AnsiStringTest, ReplaceDoesNotRescanInsertedText) {
  CAnsiString text("aaa");
  text.Replace("a", "aa");
  EXPECT_EQ(text, "aaaaaa");
}

TEST(AnsiStringTest, PositionErrorsThrow) {
  CAnsiString text("ab");
  EXPECT_THROW(text.GetAt(2), std::out_of_range);
  EXPECT_THROW(text.SetAt(5, 'x'), std::out_of_range);
  EXPECT_THROW(text.Insert(3, 'x'), std::out_of_range);
  EXPECT_EQ(text.Insert(2, "cd"), 4);
  EXPECT_EQ(text.Delete(10, 1), 4);
}

TEST(AnsiStringTest, CompareUsesUnsignedBytesAndPrefixFirst) {
  EXPECT_LT(CAnsiString("ab"), CAnsiString("abc"));
  EXPECT_GT(CAnsiString("\xC3"), "z");
  EXPECT_EQ(CAnsiString("ABC").CompareNoCase("abc"), 0);
  EXPECT_TRUE("abc" == CAnsiString("abc"));
  EXPECT_EQ(CAnsiString(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(CAnsiString("x") + static_cast<const char*>(nullptr), "x");
}
