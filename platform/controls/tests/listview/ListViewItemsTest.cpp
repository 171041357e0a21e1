// Items, columns, states and queries of the list view, driven by messages.
#include "ListViewFixture.h"

namespace {

class ListViewItems : public ListViewFixture {
 protected:
  // The base SetUp comes first because MakeList needs the parent window. Tests here start with two
  // columns, so valid sub-items are 0 and 1 until one adds or deletes a column.
  void SetUp() override {
    ListViewFixture::SetUp();
    MakeList();
    AddColumn(L"Name", 100);
    AddColumn(L"Size", 80, LVCFMT_RIGHT);
  }
};

// Gets the items' data, not their positions; the last argument is the value handed to the sort
// call. Comparing instead of subtracting avoids squeezing a 64-bit difference into the int result.
int CALLBACK ByData(LPARAM a, LPARAM b, LPARAM descending) {
  const int order = a < b ? -1 : (a > b ? 1 : 0);
  return descending ? -order : order;
}

// Compares by the text a list holds at the given positions (LVM_SORTITEMSEX).
int CALLBACK ByTextAt(LPARAM a, LPARAM b, LPARAM list) {
  wchar_t left[32] = {};
  wchar_t right[32] = {};
  // Reads from the list while it is being sorted, so the result is right only if the list leaves
  // the items at their old positions until the sort has finished.
  ListView_GetItemText(reinterpret_cast<HWND>(list), static_cast<int>(a), 0, left, 32);
  ListView_GetItemText(reinterpret_cast<HWND>(list), static_cast<int>(b), 0, right, 32);
  return lstrcmpW(left, right);
}

// Says "less" for every pair, which no ordering can satisfy.
int CALLBACK Inconsistent(LPARAM, LPARAM, LPARAM) { return -1; }

TEST_F(ListViewItems, InsertKeepsTextsDataAndSubItems) {
  EXPECT_EQ(AddItem(L"alpha", 10), 0);
  EXPECT_EQ(AddItem(L"beta", 20), 1);
  LVITEMW front{};
  front.mask = LVIF_TEXT;
  front.iItem = 0;
  front.pszText = const_cast<LPWSTR>(L"first");
  // Inserting at 0 pushes alpha and beta to 1 and 2. The next item asks for index 99 and lands at
  // 3, so the final order is first, alpha, beta, last.
  EXPECT_EQ(ListView_InsertItem(list_, &front), 0);
  LVITEMW far{};
  far.mask = LVIF_TEXT;
  far.iItem = 99;
  far.pszText = const_cast<LPWSTR>(L"last");
  EXPECT_EQ(ListView_InsertItem(list_, &far), 3) << "an index past the end appends";
  ListView_SetItemText(list_, 1, 1, const_cast<LPWSTR>(L"12 KB"));

  EXPECT_EQ(ListView_GetItemCount(list_), 4);
  EXPECT_EQ(TextOf(0), L"first");
  EXPECT_EQ(TextOf(1), L"alpha");
  EXPECT_EQ(TextOf(1, 1), L"12 KB");
  EXPECT_EQ(TextOf(2, 1), L"");
  LVITEMW data{};
  data.mask = LVIF_PARAM;
  // Beta was added at index 1 with data 20 and now sits at 2; its data must have moved with it.
  data.iItem = 2;
  ASSERT_TRUE(ListView_GetItem(list_, &data));
  EXPECT_EQ(data.lParam, 20);
  EXPECT_EQ(NoticesOf(LVN_INSERTITEM).size(), 4u);
}

TEST_F(ListViewItems, CallbackTextsAreAskedOfTheParent) {
  std::vector<std::pair<int, int>> asked;
  // Holds a reference to the local vector, which is gone when TearDown destroys the list; TearDown
  // takes the parent's handler off before that.
  answer_ = [&asked](NMHDR* header) -> LRESULT {
    if (header->code != LVN_GETDISPINFOW) return 0;
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
    asked.emplace_back(info->item.iItem, info->item.iSubItem);
    // The list lends its own buffer and states its size; lstrcpynW stays within it and counts the
    // ending null as part of the size.
    lstrcpynW(info->item.pszText, info->item.iSubItem ? L"sub" : L"main", info->item.cchTextMax);
    return 0;
  };
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.pszText = LPSTR_TEXTCALLBACKW;
  ASSERT_EQ(ListView_InsertItem(list_, &item), 0);
  AddItem(L"stored");
  LVITEMW sub{};
  sub.iSubItem = 1;
  sub.pszText = LPSTR_TEXTCALLBACKW;
  // For this message the row goes in wParam and the column in the structure, so this makes row 1,
  // sub-item 1 a callback text while its main text stays stored.
  SendMessageW(list_, LVM_SETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&sub));
  // Drops questions the list may have asked during the inserts, so that just the three reads below
  // count.
  asked.clear();
  EXPECT_EQ(TextOf(0), L"main");
  EXPECT_EQ(TextOf(1), L"stored");
  EXPECT_EQ(TextOf(1, 1), L"sub");
  // Three reads but two questions: the text "stored" is held by the list and needs no answer from
  // the parent.
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}}));
}

TEST_F(ListViewItems, BadIndexesFailWithoutChange) {
  AddItem(L"only");
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = 5;
  item.pszText = const_cast<LPWSTR>(L"x");
  // Setting needs an existing row, so index 5 in a list of one fails, unlike an insert past the
  // end, which appends.
  EXPECT_FALSE(ListView_SetItem(list_, &item));
  item.iItem = 0;
  item.iSubItem = 7;  // no such column
  EXPECT_FALSE(ListView_SetItem(list_, &item));
  item.iItem = -1;
  item.iSubItem = 0;
  // A negative index is not taken as "append"; the insert fails and returns -1.
  EXPECT_EQ(ListView_InsertItem(list_, &item), -1);
  // Row 1 and column 2 are each the first index past the end, which catches a bound that is off by
  // one.
  EXPECT_FALSE(ListView_DeleteItem(list_, 1));
  EXPECT_FALSE(ListView_DeleteColumn(list_, 2));
  RECT rect{};
  EXPECT_FALSE(ListView_GetItemRect(list_, 3, &rect, LVIR_BOUNDS));
  EXPECT_EQ(ListView_GetItemCount(list_), 1);
  EXPECT_EQ(TextOf(0), L"only");
}

TEST_F(ListViewItems, LongTextIsCutToTheCallersBuffer) {
  AddItem(L"abcdefghij");
  wchar_t small[5] = {L'#', L'#', L'#', L'#', L'#'};
  LVITEMW request{};
  request.pszText = small;
  // The size counts the ending null, so 4 leaves room for "abc". The buffer has a fifth element
  // that still holds '#' afterwards if nothing was written past the stated size.
  request.cchTextMax = 4;
  // Sent directly because the ListView_GetItemText macro gives no result, and the returned length,
  // 3 without the null, is checked here.
  EXPECT_EQ(SendMessageW(list_, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&request)), 3);
  EXPECT_STREQ(small, L"abc");
  EXPECT_EQ(small[4], L'#');
}

TEST_F(ListViewItems, DeleteNotifiesAndShiftsTheSelectionMark) {
  for (int i = 0; i < 4; ++i) AddItem(L"row" + std::to_wstring(i), i);
  // The mark is on row 3. Deleting row 1 moves the later rows up by one, so the mark has to become
  // 2 to stay on the same item.
  ListView_SetSelectionMark(list_, 3);
  notices_.clear();
  EXPECT_TRUE(ListView_DeleteItem(list_, 1));
  ASSERT_EQ(NoticesOf(LVN_DELETEITEM).size(), 1u);
  EXPECT_EQ(NoticesOf(LVN_DELETEITEM)[0].item, 1);
  EXPECT_EQ(ListView_GetSelectionMark(list_), 2);
  EXPECT_EQ(TextOf(1), L"row2");

  notices_.clear();
  EXPECT_TRUE(ListView_DeleteAllItems(list_));
  EXPECT_EQ(NoticesOf(LVN_DELETEALLITEMS).size(), 1u);
  // Three rows are left after the single delete, so the parent hears of the three of them as well
  // as one notice for the whole operation. The mark then has no row to stand on and becomes -1.
  EXPECT_EQ(NoticesOf(LVN_DELETEITEM).size(), 3u) << "the parent did not ask to skip the per-item notices";
  EXPECT_EQ(ListView_GetItemCount(list_), 0);
  EXPECT_EQ(ListView_GetSelectionMark(list_), -1);
}

TEST_F(ListViewItems, DeleteAllAnsweredTrueSkipsPerItemNotices) {
  for (int i = 0; i < 3; ++i) AddItem(L"row");
  // A non-zero answer to LVN_DELETEALLITEMS tells the list to leave out the notice for each item.
  answer_ = [](NMHDR* header) -> LRESULT { return header->code == LVN_DELETEALLITEMS; };
  notices_.clear();
  ListView_DeleteAllItems(list_);
  EXPECT_TRUE(NoticesOf(LVN_DELETEITEM).empty());
}

TEST_F(ListViewItems, StateChangesNotifyWithOldAndNewState) {
  AddItem(L"a");
  AddItem(L"b");
  notices_.clear();
  // Two state bits set in one call must arrive as one notice holding both, not as one notice for
  // each bit.
  ListView_SetItemState(list_, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  const auto changed = NoticesOf(LVN_ITEMCHANGED);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].item, 1);
  EXPECT_EQ(changed[0].oldState, 0u);
  EXPECT_EQ(changed[0].newState, static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
  EXPECT_EQ(changed[0].changed, static_cast<UINT>(LVIF_STATE));
  EXPECT_EQ(ListView_GetItemState(list_, 1, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));

  // Giving row 0 the focus has to take it from row 1 without a call that clears it there.
  ListView_SetItemState(list_, 0, LVIS_FOCUSED, LVIS_FOCUSED);
  EXPECT_EQ(ListView_GetItemState(list_, 1, LVIS_FOCUSED), 0u) << "one item holds the focus";
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_FOCUSED), 0);
}

TEST_F(ListViewItems, ItemChangingAnsweredNonZeroPreventsTheChange) {
  AddItem(L"a");
  // Installed after the row is added, so it meets just the changes made below. The refused attempt
  // is still recorded as LVN_ITEMCHANGING, because the fixture stores a notice before it answers.
  answer_ = [](NMHDR* header) -> LRESULT { return header->code == LVN_ITEMCHANGING; };
  notices_.clear();
  ListView_SetItemState(list_, 0, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(ListView_GetItemState(list_, 0, LVIS_SELECTED), 0u);
  EXPECT_EQ(NoticesOf(LVN_ITEMCHANGING).size(), 1u);
  EXPECT_TRUE(NoticesOf(LVN_ITEMCHANGED).empty());

  LVITEMW text{};
  text.mask = LVIF_TEXT;
  text.pszText = const_cast<LPWSTR>(L"changed");
  // The refusal holds for text as well as state: the call reports failure and the old text stays.
  EXPECT_FALSE(ListView_SetItem(list_, &text));
  EXPECT_EQ(TextOf(0), L"a");
}

TEST_F(ListViewItems, SingleSelectionKeepsOneSelectedItem) {
  // SetUp has already made the list, so the style is changed on the live window. The old bits are
  // read back and kept, since the call overwrites the whole style.
  SetWindowLongW(list_, GWL_STYLE, GetWindowLongW(list_, GWL_STYLE) | LVS_SINGLESEL);
  for (int i = 0; i < 3; ++i) AddItem(L"row");
  ListView_SetItemState(list_, 0, LVIS_SELECTED, LVIS_SELECTED);
  ListView_SetItemState(list_, 2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(ListView_GetSelectedCount(list_), 1u);
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_SELECTED), 2);
}

TEST_F(ListViewItems, NextItemAndFindFollowTheirFlags) {
  // The item data is the text's length: 5, 6, 7 and 6. Banana and cherry share the 6, so the
  // search by data below also shows that the first match wins.
  for (const wchar_t* text : {L"Apple", L"banana", L"Apricot", L"cherry"}) AddItem(text, wcslen(text));
  ListView_SetItemState(list_, 1, LVIS_SELECTED, LVIS_SELECTED);
  ListView_SetItemState(list_, 3, LVIS_SELECTED, LVIS_SELECTED);
  struct Next {
    int start;
    UINT flags;
    int expected;
  };
  // The start row itself is not considered, and -1 stands for the place before row 0. So from row
  // 1 the next selected row is 3, and from row 3 there is none.
  for (const Next& c : std::vector<Next>{{-1, LVNI_SELECTED, 1},
                                         {1, LVNI_SELECTED, 3},
                                         {3, LVNI_SELECTED, -1},
                                         {-1, LVNI_ALL, 0},
                                         {2, LVNI_ALL, 3},
                                         {3, LVNI_ALL, -1},
                                         {2, LVNI_ABOVE, 1},
                                         {2, LVNI_BELOW, 3},
                                         {0, LVNI_ABOVE, -1}}) {
    EXPECT_EQ(ListView_GetNextItem(list_, c.start, c.flags), c.expected) << c.start << " flags " << c.flags;
  }
  struct Find {
    UINT flags;
    const wchar_t* text;
    LPARAM data;
    int start;
    int expected;
  };
  // Matching ignores case. A whole-string search for "Apr" fails where the partial one for "ap"
  // finds rows 0 and 2. Starting after row 2 finds nothing, unless LVFI_WRAP lets the search go on
  // from the top, where it meets row 0.
  for (const Find& c : std::vector<Find>{{LVFI_STRING, L"apricot", 0, -1, 2},
                                         {LVFI_STRING, L"Apr", 0, -1, -1},
                                         {LVFI_PARTIAL | LVFI_STRING, L"ap", 0, -1, 0},
                                         {LVFI_PARTIAL | LVFI_STRING, L"ap", 0, 0, 2},
                                         {LVFI_PARTIAL | LVFI_STRING, L"ap", 0, 2, -1},
                                         {LVFI_PARTIAL | LVFI_STRING | LVFI_WRAP, L"ap", 0, 2, 0},
                                         {LVFI_PARAM, nullptr, 6, -1, 1},
                                         {LVFI_PARAM, nullptr, 99, -1, -1}}) {
    LVFINDINFOW find{};
    find.flags = c.flags;
    find.psz = c.text;
    find.lParam = c.data;
    EXPECT_EQ(ListView_FindItem(list_, c.start, &find), c.expected)
        << (c.text ? c.text : L"(data)") << " from " << c.start;
  }
}

TEST_F(ListViewItems, SortOrdersByTheComparerOverItemData) {
  const std::vector<std::pair<const wchar_t*, LPARAM>> rows{{L"c", 30}, {L"a", 10}, {L"d", 40}, {L"b", 20}};
  for (const auto& [text, data] : rows) AddItem(text, data);
  ListView_SetItemState(list_, 0, LVIS_SELECTED, LVIS_SELECTED);  // "c"
  // The data 30, 10, 40, 20 sorts to a, b, c, d, which takes the selected "c" from row 0 to row 2.
  ASSERT_TRUE(ListView_SortItems(list_, ByData, 0));
  EXPECT_EQ(TextOf(0) + TextOf(1) + TextOf(2) + TextOf(3), L"abcd");
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_SELECTED), 2) << "the state moves with its item";

  ASSERT_TRUE(ListView_SortItems(list_, ByData, 1));
  EXPECT_EQ(TextOf(0) + TextOf(1) + TextOf(2) + TextOf(3), L"dcba");
}

TEST_F(ListViewItems, SortByPositionSeesTheItemsUnmoved) {
  for (const wchar_t* text : {L"pear", L"fig", L"kiwi"}) AddItem(text);
  // The comparer needs the list's handle to look up texts, so it travels as the sort argument.
  ASSERT_TRUE(ListView_SortItemsEx(list_, ByTextAt, reinterpret_cast<LPARAM>(list_)));
  EXPECT_EQ(TextOf(0) + L"," + TextOf(1) + L"," + TextOf(2), L"fig,kiwi,pear");
}

TEST_F(ListViewItems, InconsistentComparerKeepsEveryItem) {
  for (int i = 0; i < 40; ++i) AddItem(std::to_wstring(i), i);
  // No order is checked, as this comparer defines none. What counts is that the sort ends and
  // loses or repeats no item.
  ASSERT_TRUE(ListView_SortItems(list_, Inconsistent, 0));
  std::vector<bool> seen(40, false);
  for (int i = 0; i < 40; ++i) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = i;
    ListView_GetItem(list_, &item);
    // The data is used as an index into seen, so its range is asserted first. Forty rows can give
    // forty marks only if each value from 0 to 39 turned up once; a repeated item would leave a
    // gap.
    ASSERT_GE(item.lParam, 0);
    ASSERT_LT(item.lParam, 40);
    seen[item.lParam] = true;
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 40);
}

TEST_F(ListViewItems, ColumnsReadBackWhatWasSet) {
  wchar_t title[16] = {};
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
  column.pszText = title;
  column.cchTextMax = 16;
  ASSERT_TRUE(ListView_GetColumn(list_, 1, &column));
  EXPECT_STREQ(title, L"Size");
  EXPECT_EQ(column.cx, 80);
  // The format can hold other bits besides the alignment, so they are masked off before comparing.
  EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
  // AddColumn does not set LVCF_SUBITEM, so the list must have given the column its own index as
  // sub-item.
  EXPECT_EQ(column.iSubItem, 1);

  EXPECT_TRUE(ListView_SetColumnWidth(list_, 1, 55));
  EXPECT_EQ(ListView_GetColumnWidth(list_, 1), 55);
  HDITEMW item{};
  item.mask = HDI_WIDTH;
  Header_GetItem(ListView_GetHeader(list_), 1, &item);
  EXPECT_EQ(item.cxy, 55) << "the header holds the column widths";
  EXPECT_FALSE(ListView_GetColumn(list_, 5, &column));
}

TEST_F(ListViewItems, DeletingAColumnDropsItsSubItems) {
  AddColumn(L"Kind", 60);
  AddItem(L"file");
  ListView_SetItemText(list_, 0, 1, const_cast<LPWSTR>(L"12"));
  ListView_SetItemText(list_, 0, 2, const_cast<LPWSTR>(L"text"));
  // Removes Size, so Kind moves from index 2 to 1 and its text must move with it. Reading "12" at
  // sub-item 1 would mean the rows had not followed the columns.
  ASSERT_TRUE(ListView_DeleteColumn(list_, 1));
  EXPECT_EQ(Header_GetItemCount(ListView_GetHeader(list_)), 2);
  EXPECT_EQ(TextOf(0, 1), L"text");
}

TEST_F(ListViewItems, AutoSizeFitsTheWidestText) {
  AddItem(L"x");
  AddItem(L"a considerably longer label");
  ListView_SetItemText(list_, 0, 1, const_cast<LPWSTR>(L"1"));
  const int widest = ListView_GetStringWidth(list_, L"a considerably longer label");
  ASSERT_GT(widest, 0);
  ListView_SetColumnWidth(list_, 0, LVSCW_AUTOSIZE);
  const int width = ListView_GetColumnWidth(list_, 0);
  EXPECT_GE(width, widest);
  // Allows up to 16 pixels of padding beside the text, so the test depends on neither the font nor
  // an exact margin.
  EXPECT_LE(width, widest + 16);
  const RECT label = ItemRect(1, LVIR_LABEL);
  EXPECT_GE(label.right - label.left, widest) << "the label rectangle holds the text";

  // Done after the first column has its final width, because for the last column this option takes
  // up what the other one leaves of the client width.
  ListView_SetColumnWidth(list_, 1, LVSCW_AUTOSIZE_USEHEADER);
  RECT client{};
  GetClientRect(list_, &client);
  EXPECT_EQ(ListView_GetColumnWidth(list_, 0) + ListView_GetColumnWidth(list_, 1), client.right)
      << "the last column fills the rest of the list";
}

TEST_F(ListViewItems, CheckBoxStateFollowsTheStateImage) {
  AddItem(L"before");
  ListView_SetExtendedListViewStyle(list_, LVS_EX_CHECKBOXES);
  AddItem(L"after");
  // ListView_GetCheckState takes the state image index minus one. A row without a box has index 0
  // and would give the largest UINT, so 0 here proves that the box exists and is empty.
  EXPECT_EQ(ListView_GetCheckState(list_, 0), 0u) << "turning check boxes on gives every item an empty box";
  EXPECT_EQ(ListView_GetCheckState(list_, 1), 0u);
  ListView_SetCheckState(list_, 1, TRUE);
  EXPECT_EQ(ListView_GetCheckState(list_, 1), 1u);
  // Checked is state image 2, stored as 2 << 12, or 0x2000; the check box has no separate flag of
  // its own.
  EXPECT_EQ(ListView_GetItemState(list_, 1, LVIS_STATEIMAGEMASK), static_cast<UINT>(INDEXTOSTATEIMAGEMASK(2)));
}

}  // namespace
