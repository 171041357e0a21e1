#include "LangMgr.h"

#include <gtest/gtest.h>

#include <vector>

#include "LanguageTestFolder.h"

namespace {

struct FakeComboBox {
  void ResetContent() { items.clear(); }
  int AddString(const CString& text) {
    items.push_back(text);
    return static_cast<int>(items.size()) - 1;
  }
  int SetCurSel(int index) { return selected = index; }
  std::vector<CString> items{L"old"};
  int selected = -1;
};

class LangMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder.Write("Lang.ini",
                   "[LANGUAGE]\nCUR_LANG=2\nCOUNT=3\n[LANG0]\nNAME0=a0\n[LANG2]\nNAME0=English\nNAME1=Chinese\n"
                   "NAME2=Third\n[FILE_NAME]\nFILE0=english\nFILE2=third\n");
    m_mgr.SetFolder(m_folder.Windows().c_str(), m_folder.Windows().c_str());
  }
  LanguageTestFolder m_folder;
  CLangMgr m_mgr;
};

TEST_F(LangMgrTest, ComboListsNamesInTheChosenLanguageAndSelectsIt) {
  FakeComboBox combo;
  m_mgr.FillLangCombo(combo);
  ASSERT_EQ(combo.items.size(), 3u);
  EXPECT_EQ(combo.items[0], CString(L"English"));
  EXPECT_EQ(combo.items[2], CString(L"Third"));
  EXPECT_EQ(combo.selected, 2);
}

TEST_F(LangMgrTest, LanguageFileFollowsTheChoice) {
  CString path;
  m_mgr.GetLangFilePath(path);
  EXPECT_EQ(path, CString(m_folder.Windows().c_str()) + L"Language\\third");
  EXPECT_EQ(m_mgr.GetCurLangName(), CString(L"third"));
  m_mgr.SetCurLang(1);
  m_mgr.GetLangFilePath(path);
  EXPECT_EQ(m_mgr.GetCurLangName(), CString(L"english"));
}

TEST_F(LangMgrTest, CurrentLanguageKeepsItsFirstValue) {
  EXPECT_EQ(m_mgr.GetCurLang(), 2);
  m_mgr.SetCurLang(0);
  EXPECT_EQ(m_mgr.GetCurLang(), 2);
}

TEST_F(LangMgrTest, AppendLangNameAddsOneSeparator) {
  CString path;
  m_mgr.GetLangFilePath(path);
  CString withSlash;
  CString withoutSlash;
  EXPECT_EQ(m_mgr.AppendLangName(withSlash, L"C:\\res\\"), CString(L"C:\\res\\third"));
  EXPECT_EQ(m_mgr.AppendLangName(withoutSlash, L"C:\\res"), CString(L"C:\\res\\third"));
}

TEST(LangMgrMissingIniTest, DefaultsToEnglishWithOneUnnamedLanguage) {
  LanguageTestFolder folder;
  CLangMgr mgr;
  mgr.SetFolder(folder.Windows().c_str(), folder.Windows().c_str());
  std::vector<CString> names;
  EXPECT_EQ(mgr.GetLangNames(names), 0);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(names[0].IsEmpty());
  CString path;
  EXPECT_EQ(mgr.GetLangFilePath(path), CString(folder.Windows().c_str()) + L"Language\\english");
}

}  // namespace
