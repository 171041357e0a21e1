#include "xtTable.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>

namespace {

std::unique_ptr<xtTable> TableOf(const char* xml) {
  TiXmlDocument document;
  document.Parse(xml);
  return std::make_unique<xtTable>(document.RootElement());
}

}  // namespace

TEST(xtTableTest, FieldsWithEmptyNamesAndCellsByPosition) {
  auto table = TableOf(
      "<RS0><info><fields>a,,b,</fields><fieldtypes>1,x,3,12abc</fieldtypes></info>"
      "<rows><r><c>1</c><c>2</c><c/></r><r><c>\xE4\xB8\xAD</c></r></rows></RS0>");
  EXPECT_EQ(table->FieldNames(), (std::vector<std::wstring>{L"a", L"", L"b", L""}));
  EXPECT_EQ(table->FieldTypes(), (std::vector<int>{1, 0, 3, 12}));
  ASSERT_FALSE(table->IsEof());
  EXPECT_EQ(table->GetFieldValue(L"", L"def"), L"2");
  EXPECT_EQ(table->GetFieldValue(L"b", L"def"), L"");
  EXPECT_EQ(table->GetFieldInt(L"a", -1), 1);
  EXPECT_EQ(table->GetFieldValue(L"zz", L"def"), L"def");
  table->MoveNext();
  EXPECT_EQ(table->GetFieldValue(L"a", L"def"), L"\x4E2D");
  EXPECT_EQ(table->GetFieldValue(L"b", L"def"), L"def");
  table->MoveNext();
  EXPECT_TRUE(table->IsEof());
  EXPECT_EQ(table->GetFieldValue(L"a", L"def"), L"def");
  table->MoveNext();
  EXPECT_TRUE(table->IsEof());
}

TEST(xtTableTest, MissingPartsLeaveTheTableEmptier) {
  struct Case {
    const char* xml;
    size_t names;
    bool eof;
  } cases[] = {
      {"<RS0/>", 0, true},
      {"<RS0><info/><rows><r><c>1</c></r></rows></RS0>", 0, true},
      {"<RS0><info><fields>a</fields></info></RS0>", 1, true},
      {"<RS0><info><fields/></info><rows><r><c>1</c></r></rows></RS0>", 0, false},
      {"<RS0><info><fields>IDNO, DriverName</fields></info><rows><r><c>1</c><c>2</c></r></rows></RS0>", 2, false},
  };
  for (const Case& c : cases) {
    auto table = TableOf(c.xml);
    EXPECT_EQ(table->FieldNames().size(), c.names) << c.xml;
    EXPECT_EQ(table->IsEof(), c.eof) << c.xml;
    EXPECT_EQ(table->GetFieldValue(L"DriverName", L"def"), L"def") << c.xml;
  }
}

TEST(xtTableTest, ElementWhoseFirstChildIsAnElementHasEmptyText) {
  auto table = TableOf("<RS0><info><fields>a,a</fields></info><rows><r><c><x>1</x></c><c>2</c></r></rows></RS0>");
  EXPECT_EQ(table->GetFieldValue(L"a", L"def"), L"");
}

TEST(xtTableTest, MalformedXmlDoesNotCrash) {
  const char* inputs[] = {"", "<", "<RS0><info><fields>a</info>", "<RS0><rows><r><c>&bad;</c></r></rows>",
                          "\xFF\xFE<x>"};
  for (const char* input : inputs) {
    TiXmlDocument document;
    document.Parse(input);
    xtTable table(document.RootElement());
    EXPECT_TRUE(table.IsEof()) << input;
  }
}
