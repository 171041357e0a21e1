#include <gtest/gtest.h>

#include <cstdint>

#include "TreeFixture.h"
#include "XListCtrl.h"

namespace {

TEST(XListCompare, TheFirstTextDecidesBetweenNumbersDateTimesAndText) {
  const struct {
    const wchar_t* a;
    const wchar_t* b;
    int ascending;
  } cases[] = {
      {L"12.5", L"9", 1},                                  // numbers, not text
      {L"9", L"10", -1},
      {L"", L"3", -1},                                     // the empty text is a number
      {L"Bob", L"Alice", -1},                              // the shorter text first
      {L"Carl", L"Bob1", 1},                               // equal lengths: code units
      {L"24-05-13 08:07:06", L"23-12-31 23:59:59", 1},     // field by field
      {L"24-05-13 08:07:06", L"24-05-13 08:07:06", 0},
      {L"2024-05-13 08:07:06", L"2023-12-31 23:59:59", 1}, // 19 characters: text
      {L"1.2.3", L"1.2", 1},                                // two dots: text, longer last
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CXListCtrl::CompareTexts(c.a, c.b, TRUE), c.ascending) << CString(c.a).GetString();
    EXPECT_EQ(CXListCtrl::CompareTexts(c.a, c.b, FALSE), -c.ascending) << CString(c.a).GetString();
  }
}

class StatusListTest : public TreeFixture {
 protected:
  void SetUp() override {
    TreeFixture::SetUp();
    ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent_, 1500));
    list_.InsertColumn(0, L"Vehicle", LVCFMT_LEFT, 120);
    list_.InsertColumn(1, L"Speed", LVCFMT_RIGHT, 80);
    list_.InsertColumn(2, L"Relation", LVCFMT_LEFT, 0);
    list_.InsertColumn(3, L"Status", LVCFMT_LEFT, 0);
    list_.SetKeyStatusColumns(2, 3);
  }
  void TearDown() override {
    list_.DestroyWindow();
    TreeFixture::TearDown();
  }
  CXListCtrl list_;
};

TEST_F(StatusListTest, KeysSurviveTheRoundTripAndFollowTheirRowsThroughASort) {
  const intptr_t keys[] = {0, 1, -1, 0x7FFFFFFF, static_cast<intptr_t>(0x80000000u), INT32_MIN,
                           reinterpret_cast<intptr_t>(&list_)};
  const wchar_t* speeds[] = {L"80", L"9", L"100", L"12.5", L"0", L"60", L"7"};
  for (int i = 0; i < 7; ++i) {
    list_.InsertItem(i, L"vehicle");
    list_.SetItemText(i, 1, speeds[i]);
    list_.SetItemKey(i, keys[i]);
    EXPECT_EQ(list_.GetItemKey(i), keys[i]);
  }
  list_.SortColumn(1, TRUE);
  const int order[] = {4, 6, 1, 3, 5, 0, 2};
  for (int row = 0; row < 7; ++row) {
    EXPECT_EQ(list_.GetItemText(row, 1), speeds[order[row]]) << row;
    EXPECT_EQ(list_.GetItemKey(row), keys[order[row]]) << row;
  }
}

TEST_F(StatusListTest, RowsTakeTheColourOfTheirStatusWord) {
  list_.InsertItem(0, L"a");
  const struct {
    int code;
    const wchar_t* word;
    COLORREF color;
  } cases[] = {{1, L"Online", 0x009900}, {3, L"Warning", 0x0000FF}, {4, L"ConfirmedWarning", 0xEB23ED},
               {5, L"Idling", 0x800000}, {9, L"Normal", 0x000000}};
  for (const auto& c : cases) {
    list_.SetItemStatus(0, c.code);
    EXPECT_EQ(list_.GetItemText(0, 3), c.word);
    EXPECT_EQ(list_.GetRowTextColor(0), c.color) << c.word;
  }
  list_.SetItemText(0, 3, L"ACC_On");
  EXPECT_EQ(list_.GetRowTextColor(0), 0x000000u) << "a word not in the map";
  list_.SetStatusColor(L"ACC_On", 0x00AA00);
  EXPECT_EQ(list_.GetRowTextColor(0), 0x00AA00u);
}

TEST_F(StatusListTest, ResortBeforeAnySortDoesNothingAndASecondClickReverses) {
  list_.InsertItem(0, L"b");
  list_.InsertItem(1, L"a");
  list_.Resort();
  EXPECT_EQ(list_.GetItemText(0, 0), L"b");
  NMLISTVIEW click{};
  click.hdr = {list_.m_hWnd, 1500, static_cast<UINT>(LVN_COLUMNCLICK)};
  click.iSubItem = 0;
  parent_.SendMessage(WM_NOTIFY, 1500, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(list_.GetItemText(0, 0), L"a");
  EXPECT_TRUE(list_.IsSortAscending());
  parent_.SendMessage(WM_NOTIFY, 1500, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(list_.GetItemText(0, 0), L"b");
  EXPECT_FALSE(list_.IsSortAscending());
  EXPECT_EQ(list_.GetSortHeader().GetSortedItem(), 0);
}

TEST_F(StatusListTest, TheCellThePointerRestsOnShowsItsWholeTextAsATip) {
  const wchar_t* company = L"Northstar Freight Company, the second fleet of refrigerated trucks";
  list_.InsertItem(0, L"Company");
  list_.SetItemText(0, 1, company);
  list_.InsertItem(1, L"Speed");
  list_.SetItemText(1, 1, L"60");
  parent_.SetActiveWindow();
  auto cellCentre = [this](int row, int column) {
    CRect cell;
    list_.GetSubItemRect(row, column, LVIR_LABEL, cell);
    return cell.CenterPoint();
  };
  RestOn(list_, cellCentre(1, 0));
  EXPECT_EQ(ShownTip(), L"Speed");
  RestOn(list_, cellCentre(0, 1));
  EXPECT_EQ(ShownTip(), CString(company)) << "a cut cell is read whole from its tip";
  RestOn(list_, cellCentre(1, 1));
  EXPECT_EQ(ShownTip(), L"60");
}

}  // namespace
