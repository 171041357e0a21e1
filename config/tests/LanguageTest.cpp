#include "Language.h"

#include <gtest/gtest.h>

#include "LangFormat.h"
#include "LanguageTestFolder.h"

namespace {

class LanguageTest : public ::testing::Test {
 protected:
  LanguageTestFolder m_folder;
  CLanguage m_language;
};

TEST_F(LanguageTest, MissingNumberIsEmptyAndReadOnce) {
  m_folder.Write("Language/english", "[STRING]\n100=Hello\n");
  ASSERT_TRUE(m_language.SetLangFile(m_folder.File(L"Language\\english").c_str()));
  CString text = L"stale";
  EXPECT_EQ(m_language.GetText(text, 200), CString());
  m_folder.Write("Language/english", "[STRING]\n100=Hello\n200=Added later\n");
  EXPECT_EQ(m_language.GetText(text, 200), CString());
  EXPECT_EQ(m_language.GetText(text, 100), CString(L"Hello"));
}

TEST_F(LanguageTest, LongTextIsCutTo258Characters) {
  m_folder.Write("english", "[STRING]\n7=" + std::string(300, 'x') + "\n");
  ASSERT_TRUE(m_language.SetLangFile(m_folder.File(L"english").c_str()));
  CString text;
  EXPECT_EQ(m_language.GetText(text, 7).GetLength(), 258);
}

TEST_F(LanguageTest, SwitchingFilesEmptiesTheCacheOnlyForANewReadableFile) {
  m_folder.Write("english", "[STRING]\n1=One\n");
  m_folder.Write("chinese", "[STRING]\n1=Yi\n");
  const CString english = m_folder.File(L"english").c_str();
  ASSERT_TRUE(m_language.SetLangFile(english));
  CString text;
  m_language.GetText(text, 1);
  m_folder.Write("english", "[STRING]\n1=Changed\n");
  EXPECT_FALSE(m_language.SetLangFile(english));
  EXPECT_FALSE(m_language.SetLangFile(m_folder.File(L"missing").c_str()));
  EXPECT_EQ(m_language.GetText(text, 1), CString(L"One"));
  EXPECT_TRUE(m_language.SetLangFile(m_folder.File(L"chinese").c_str()));
  EXPECT_EQ(m_language.GetText(text, 1), CString(L"Yi"));
}

TEST_F(LanguageTest, FormatThatDoesNotFitFallsBackToEnglish) {
  m_folder.Write("english", "[STRING]\n5=%s of %d\n6=%d items\n");
  m_folder.Write("chinese", "[STRING]\n5=%d / %s\n6=%s\n");
  ASSERT_TRUE(m_language.SetLangFile(m_folder.File(L"chinese").c_str()));
  CString text;
  EXPECT_EQ(m_language.GetFormat(text, 5, L"sd"), CString(L"%s of %d"));
  EXPECT_EQ(m_language.GetFormat(text, 6, L"s"), CString(L"%s"));
  EXPECT_EQ(m_language.GetFormat(text, 6, L"f"), CString());
}

TEST(LangFormatTest, ConversionsOfFormats) {
  struct Case {
    const wchar_t* format;
    bool valid;
    const wchar_t* conversions;
  };
  const Case cases[] = {
      {L"plain 100%%", true, L""},       {L"%0.2f %s", true, L"fs"},   {L"%-5d|%I64d|%S", true, L"dDS"},
      {L"%*d", false, L""},              {L"%n", false, L""},          {L"ends %", false, L""},
      {L"%02u:%lx %c", true, L"ddc"},
  };
  for (const Case& c : cases) {
    CString found;
    EXPECT_EQ(GetFormatConversions(c.format, found), c.valid) << c.format;
    if (c.valid) {
      EXPECT_EQ(found, CString(c.conversions)) << c.format;
    }
  }
}

}  // namespace
