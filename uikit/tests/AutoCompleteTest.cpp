#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AutoCompleteComboBox.h"
#include "TreeFixture.h"

namespace {

std::vector<std::wstring> Shown(const CAutoCompleteComboBox& combo) {
  std::vector<std::wstring> texts;
  for (int row = 0; row < combo.GetShownCount(); ++row) texts.emplace_back(combo.GetShownText(row).GetString());
  return texts;
}

TEST(AutoCompleteFind, FoldsOnlyTheLettersAToZ) {
  const struct {
    const wchar_t* haystack;
    const wchar_t* needle;
    int position;
  } cases[] = {{L"ABC", L"bC", 1}, {L"abc", L"", 0}, {L"", L"", -1},  {L"ab", L"abc", -1},
               {L"\u00C9t\u00E9", L"\u00E9t", -1}, {L"x\u00E9t", L"\u00E9T", 1}, {L"aab", L"AB", 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(CAutoCompleteComboBox::FindNoCase(c.haystack, c.needle), c.position) << c.haystack << "/" << c.needle;
  }
}

class AutoCompleteTest : public TreeFixture {
 protected:
  void SetUp() override {
    TreeFixture::SetUp();
    const HWND combo = ::CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_SORT, 10, 10,
                                         160, 300, parent_.m_hWnd, reinterpret_cast<HMENU>(1538), nullptr, nullptr);
    ASSERT_TRUE(combo_.SubclassWindow(combo));
    ASSERT_NE(combo_.GetListWindow(), nullptr);
  }
  void TearDown() override {
    combo_.DestroyWindow();
    TreeFixture::TearDown();
  }
  CAutoCompleteComboBox combo_;
};

TEST_F(AutoCompleteTest, TypingNarrowsTheShownListAndChangingEarlierTextRebuildsIt) {
  const wchar_t* items[] = {L"cab", L"Bad", L"abba", L"ABC", L"xyz", L"Abe"};
  for (int i = 0; i < 6; ++i) combo_.AddItem(items[i], 100 + i);
  combo_.AddItem(L"abba", 999);
  combo_.FilterItems(L"");
  EXPECT_EQ(Shown(combo_), (std::vector<std::wstring>{L"ABC", L"Abe", L"Bad", L"abba", L"cab", L"xyz"}));
  combo_.FilterItems(L"a");
  EXPECT_EQ(Shown(combo_), (std::vector<std::wstring>{L"ABC", L"Abe", L"Bad", L"abba", L"cab"}));
  combo_.FilterItems(L"ab");
  EXPECT_EQ(Shown(combo_), (std::vector<std::wstring>{L"ABC", L"Abe", L"abba", L"cab"}));
  EXPECT_EQ(combo_.GetLongestMatch(), L"abba");
  combo_.FilterItems(L"b");
  EXPECT_EQ(Shown(combo_), (std::vector<std::wstring>{L"ABC", L"Abe", L"Bad", L"abba", L"cab"}));

  // Item data comes from the shown row's item; of two items with one text the first stays.
  combo_.FilterItems(L"abb");
  EXPECT_EQ(combo_.SendMessage(CB_GETCOUNT), 1);
  EXPECT_EQ(combo_.SendMessage(CB_GETITEMDATA, 0), 102);
}

TEST_F(AutoCompleteTest, SeventeenMatchesShowSixteenRowsWithAScrollRange) {
  for (int i = 0; i < 17; ++i) combo_.AddItem((L"Vehicle " + std::to_wstring(100 + i)).c_str(), i);
  combo_.SetWindowText(L"veh");
  combo_.SendMessage(CB_SHOWDROPDOWN, TRUE);
  qt::PumpUntilIdle();
  CAutoCompleteComboBox::ListBox* list = combo_.GetListWindow();
  EXPECT_EQ(list->GetShownCount(), 17);
  CRect window;
  list->GetWindowRect(&window);
  const int borders = (list->GetStyle() & WS_BORDER) ? 2 * ::GetSystemMetrics(SM_CXBORDER) : 0;
  EXPECT_EQ(window.Height(), 16 * list->GetRowHeight() + borders);
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  ::GetScrollInfo(list->m_hWnd, SB_VERT, &info);
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, 16);
  EXPECT_EQ(info.nPage, 16u);

  wchar_t text[256] = {};
  EXPECT_EQ(combo_.SendMessage(CB_GETLBTEXT, 16, reinterpret_cast<LPARAM>(text)), 11);
  EXPECT_STREQ(text, L"Vehicle 116");
  EXPECT_EQ(combo_.SendMessage(CB_GETLBTEXT, 17, reinterpret_cast<LPARAM>(text)), 0);
  EXPECT_STREQ(text, L"Vehicle 116") << "an index past the rows leaves the buffer alone";
  combo_.SendMessage(CB_SHOWDROPDOWN, FALSE);
}

}  // namespace
