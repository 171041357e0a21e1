#include "afx.h"
#include "afxcoll.h"
#include "afxtempl.h"
#include "qw/Platform.h"

#include <gtest/gtest.h>

namespace {

TEST(CStringTest, FormatFollowsWindowsRules) {
  CString text;
  text.Format(L"%s-%d", L"ab", 5);
  EXPECT_STREQ(text, L"ab-5");
  text.Format(L"%S|%I64d|%d", "n", INT64_C(1) << 40, 3);
  EXPECT_STREQ(text, L"n|1099511627776|3");
  text.AppendFormat(L"+%05.1f", 2.25);
  EXPECT_STREQ(text, L"n|1099511627776|3+002.2");
  CStringA narrow;
  narrow.Format("%s=%S", "k", L"v");
  EXPECT_STREQ(narrow, "k=v");
}

TEST(CStringTest, PartsAndSearches) {
  CString s(L"abcdef");
  EXPECT_STREQ(s.Mid(2, 10), L"cdef");
  EXPECT_STREQ(s.Mid(10), L"");
  EXPECT_STREQ(s.Mid(-3, 2), L"ab");
  EXPECT_STREQ(s.Left(-1), L"");
  EXPECT_STREQ(s.Left(99), L"abcdef");
  EXPECT_STREQ(s.Right(2), L"ef");
  EXPECT_STREQ(s.Right(99), L"abcdef");
  CString path(L"a\\b\\c.txt");
  EXPECT_EQ(path.Find(L'\\'), 1);
  EXPECT_EQ(path.Find(L'\\', 2), 3);
  EXPECT_EQ(path.Find(L"c.t"), 4);
  EXPECT_EQ(path.Find(L"z"), -1);
  EXPECT_EQ(path.Find(L"t", 99), -1);
  EXPECT_EQ(path.ReverseFind(L'\\'), 3);
  EXPECT_EQ(path.FindOneOf(L".\\"), 1);
  EXPECT_STREQ(CString(L"123abc").SpanIncluding(L"0123456789"), L"123");
  EXPECT_STREQ(CString(L"key=value").SpanExcluding(L"="), L"key");
}

TEST(CStringTest, EditsReportCounts) {
  CString s(L"aaa");
  EXPECT_EQ(s.Replace(L"a", L"aa"), 3);
  EXPECT_STREQ(s, L"aaaaaa");
  EXPECT_EQ(s.Replace(L'a', L'b'), 6);
  EXPECT_EQ(s.Remove(L'b'), 6);
  EXPECT_TRUE(s.IsEmpty());
  CString t(L"ac");
  EXPECT_EQ(t.Insert(1, L'b'), 3);
  EXPECT_EQ(t.Insert(99, L"de"), 5);
  EXPECT_EQ(t.Delete(1, 2), 3);
  EXPECT_STREQ(t, L"ade");
  EXPECT_STREQ(CString(L"AbC").MakeLower(), L"abc");
  EXPECT_STREQ(CString(L"abc").MakeReverse(), L"cba");
  EXPECT_STREQ(CString(L'x', 3), L"xxx");
}

TEST(CStringTest, TokenizeSkipsEmptyTokens) {
  CString s(L"a,,b,");
  int position = 0;
  std::vector<std::wstring> tokens;
  for (CString token = s.Tokenize(L",", position); position != -1; token = s.Tokenize(L",", position)) {
    tokens.push_back(token.GetString());
  }
  EXPECT_EQ(tokens, (std::vector<std::wstring>{L"a", L"b"}));
}

TEST(CStringTest, TrimWithSets) {
  EXPECT_STREQ(CString(L"  x y \t").Trim(), L"x y");
  EXPECT_STREQ(CString(L"--x--").TrimLeft(L'-'), L"x--");
  EXPECT_STREQ(CString(L"x.;.;").TrimRight(L";."), L"x");
  EXPECT_STREQ(CString(L"   ").TrimLeft(), L"");
}

TEST(CStringTest, BufferAndComparison) {
  CString s;
  wchar_t* buffer = s.GetBuffer(10);
  wcscpy_s(buffer, 11, L"hello");
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 5);
  s.GetBuffer(10);
  s.ReleaseBuffer(2);
  EXPECT_STREQ(s, L"he");
  EXPECT_EQ(CString(L"Hello").CompareNoCase(L"hELLO"), 0);
  EXPECT_LT(CString(L"abc").Compare(L"abd"), 0);
  EXPECT_TRUE(CString(L"a") + L"b" + L'c' == L"abc");
  EXPECT_TRUE(CString(L"a") < CString(L"b"));
  EXPECT_THROW(s.GetAt(5), std::out_of_range);
}

TEST(CStringTest, ConvertsThroughTheAnsiCodePage) {
  qw::SetAnsiCodePage(936);
  const char gbk[] = "\xD6\xD0\xCE\xC4";
  CString wide(gbk);
  EXPECT_STREQ(wide, L"\u4E2D\u6587");
  CStringA back(wide);
  EXPECT_STREQ(back, gbk);
  EXPECT_STREQ(CW2A(L"\u4E2D", CP_UTF8), "\xE4\xB8\xAD");
  EXPECT_STREQ(CA2W("\xE4\xB8\xAD", CP_UTF8), L"\u4E2D");
  USES_CONVERSION;
  const char* kept = T2A(L"\u6587");
  const wchar_t* keptWide = A2T("abc");
  EXPECT_STREQ(kept, "\xCE\xC4");
  EXPECT_STREQ(keptWide, L"abc");
}

TEST(Collections, ArrayListAndMap) {
  CArray<int, int> numbers;
  for (int i = 0; i < 5; ++i) numbers.Add(i);
  numbers.InsertAt(1, 9, 2);
  numbers.RemoveAt(0);
  EXPECT_EQ(numbers.GetSize(), 6);
  EXPECT_EQ(numbers[0], 9);
  EXPECT_EQ(numbers.GetAt(2), 1);
  numbers.SetAtGrow(9, 7);
  EXPECT_EQ(numbers.GetCount(), 10);
  EXPECT_THROW(numbers.GetAt(10), std::out_of_range);
  CStringArray names;
  names.Add(L"x");
  names.Append(names);
  EXPECT_EQ(names.GetSize(), 2);

  CStringList list;
  list.AddTail(L"b");
  list.AddHead(L"a");
  list.AddTail(L"c");
  POSITION found = list.Find(L"b");
  ASSERT_NE(found, nullptr);
  list.InsertAfter(found, L"b2");
  list.RemoveAt(found);
  std::vector<std::wstring> walked;
  for (POSITION p = list.GetHeadPosition(); p;) walked.push_back(list.GetNext(p).GetString());
  EXPECT_EQ(walked, (std::vector<std::wstring>{L"a", L"b2", L"c"}));
  EXPECT_STREQ(list.RemoveHead(), L"a");
  EXPECT_STREQ(list.GetAt(list.FindIndex(1)), L"c");

  CMapStringToPtr map;
  int values[100];
  for (int i = 0; i < 100; ++i) {
    CString key;
    key.Format(L"k%d", i);
    map.SetAt(key, &values[i]);
  }
  void* value = nullptr;
  EXPECT_TRUE(map.Lookup(L"k42", value));
  EXPECT_EQ(value, &values[42]);
  EXPECT_TRUE(map.RemoveKey(L"k42"));
  EXPECT_FALSE(map.Lookup(L"k42", value));
  int walkedCount = 0;
  for (POSITION p = map.GetStartPosition(); p;) {
    CString key;
    map.GetNextAssoc(p, key, value);
    map.RemoveKey(key);
    ++walkedCount;
  }
  EXPECT_EQ(walkedCount, 99);
  EXPECT_TRUE(map.IsEmpty());
  CMap<int, int, CString, const CString&> byNumber;
  byNumber[3] = L"three";
  EXPECT_STREQ(byNumber[3], L"three");
}

}  // namespace

TEST(CStringLoad, ReadsTheResourceScriptStringTable) {
  qw::RegisterString(64100, L"Vehicle offline");
  CString text;
  EXPECT_TRUE(text.LoadString(64100));
  EXPECT_EQ(text, L"Vehicle offline");
  EXPECT_FALSE(text.LoadString(64101));
}
