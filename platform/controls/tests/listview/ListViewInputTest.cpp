// Mouse and keyboard on the list view: selection, focus, check boxes, hit
// tests, scrolling and the click notifications.
#include "ListViewFixture.h"

namespace {

class ListViewInput : public ListViewFixture {
 protected:
  // The columns add up to 200, which leaves a blank strip on the right of a list of the default
  // width 300. Each row's item data equals its first index, and its second column holds "v".
  void Fill(int rows) {
    AddColumn(L"Name", 120);
    AddColumn(L"Value", 80);
    for (int i = 0; i < rows; ++i) {
      AddItem(L"row " + std::to_wstring(i), i);
      ListView_SetItemText(list_, i, 1, const_cast<LPWSTR>(L"v"));
    }
    qt::PumpUntilIdle();
  }

  // Takes client coordinates of the list, the same space ItemRect and Middle work in.
  void ClickAt(POINT point, qt::Modifiers modifiers = 0) {
    qt::Click(list_, point.x, point.y, modifiers);
    clock_.Advance(2000);  // the next click is not a double click
    qt::PumpUntilIdle();
  }

  // The search begins after the given index, so -1 starts at row 0 and passing each hit back in
  // goes on from there. The result is in ascending order and ends when the list answers -1.
  std::vector<int> Selected() {
    std::vector<int> rows;
    for (int i = ListView_GetNextItem(list_, -1, LVNI_SELECTED); i >= 0;
         i = ListView_GetNextItem(list_, i, LVNI_SELECTED)) {
      rows.push_back(i);
    }
    return rows;
  }
};

TEST_F(ListViewInput, ClickOnTheCheckBoxTogglesItAndReportsBothStates) {
  MakeList(0, LVS_EX_CHECKBOXES);
  Fill(3);
  LVHITTESTINFO probe{};
  const RECT bounds = ItemRect(1, LVIR_BOUNDS);
  // Eight pixels in from the row's left edge should land on the check box. The two assertions
  // below prove it first, so a changed layout fails there and not as a puzzling click result.
  probe.pt = POINT{bounds.left + 8, (bounds.top + bounds.bottom) / 2};
  ASSERT_EQ(ListView_HitTest(list_, &probe), 1);
  ASSERT_EQ(probe.flags, static_cast<UINT>(LVHT_ONITEMSTATEICON));
  // Filling the list has already sent notices; the counts below must come from the click alone.
  notices_.clear();

  ClickAt(probe.pt);
  EXPECT_EQ(ListView_GetCheckState(list_, 1), 1u);
  const auto changed = NoticesOf(LVN_ITEMCHANGED);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].item, 1);
  // The state image index sits in bits 12 to 15 of the item state. Index 1 (0x1000) is the empty
  // box and index 2 (0x2000) the checked one, so the notice has to show the move from 1 to 2.
  EXPECT_EQ(changed[0].oldState & LVIS_STATEIMAGEMASK, static_cast<UINT>(INDEXTOSTATEIMAGEMASK(1)));
  EXPECT_EQ(changed[0].newState & LVIS_STATEIMAGEMASK, static_cast<UINT>(INDEXTOSTATEIMAGEMASK(2)));
  EXPECT_EQ(NoticesOf(NM_CLICK).size(), 1u);

  ClickAt(probe.pt);
  EXPECT_EQ(ListView_GetCheckState(list_, 1), 0u);
}

TEST_F(ListViewInput, RefusedCheckChangeKeepsTheBox) {
  MakeList(0, LVS_EX_CHECKBOXES);
  Fill(2);
  // Set after Fill, so that the refusal meets the click and not the building of the rows. The
  // comparison yields 1 for LVN_ITEMCHANGING, which refuses the change, and 0 for the rest.
  answer_ = [](NMHDR* header) -> LRESULT { return header->code == LVN_ITEMCHANGING; };
  const RECT bounds = ItemRect(0, LVIR_BOUNDS);
  ClickAt(POINT{bounds.left + 8, (bounds.top + bounds.bottom) / 2});
  EXPECT_EQ(ListView_GetCheckState(list_, 0), 0u);
  // The notices were not cleared after Fill, so this also expects that inserting the rows sends no
  // LVN_ITEMCHANGED.
  EXPECT_TRUE(NoticesOf(LVN_ITEMCHANGED).empty());
}

TEST_F(ListViewInput, SpaceTogglesTheFocusedCheckBox) {
  MakeList(0, LVS_EX_CHECKBOXES);
  Fill(3);
  SetFocus(list_);
  // Row 2 gets the focus without being selected, which shows that the space key acts on the
  // focused row. Row 0 is checked afterwards to catch a toggle of the wrong one.
  ListView_SetItemState(list_, 2, LVIS_FOCUSED, LVIS_FOCUSED);
  qt::Key(VK_SPACE);
  EXPECT_EQ(ListView_GetCheckState(list_, 2), 1u);
  EXPECT_EQ(ListView_GetCheckState(list_, 0), 0u);
}

TEST_F(ListViewInput, HitTestNamesThePartUnderThePoint) {
  // No picture is added; the list is there for its 16 by 16 size, which gives each row an icon
  // area to hit.
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 2, 0);
  MakeList(0, LVS_EX_CHECKBOXES);
  ListView_SetImageList(list_, images, LVSIL_SMALL);
  Fill(2);
  // No LVIR_ code is used for the state icon, so its area is worked out as the strip between the
  // row's left edge and the left edge of the icon.
  const RECT state = [&] {
    RECT icon = ItemRect(0, LVIR_ICON);
    return RECT{ItemRect(0, LVIR_BOUNDS).left, icon.top, icon.left, icon.bottom};
  }();
  const RECT icon = ItemRect(0, LVIR_ICON);
  const RECT label = ItemRect(0, LVIR_LABEL);
  ASSERT_EQ(icon.right - icon.left, 16);
  RECT value{};
  ListView_GetSubItemRect(list_, 0, 1, LVIR_BOUNDS, &value);
  const RECT lastRow = ItemRect(1, LVIR_BOUNDS);
  struct Case {
    const char* name;
    POINT point;
    int item;
    UINT flags;
    int subItem;  // from the sub-item hit test
  };
  // These cases run without full-row select. The last two points miss on different sides, one
  // under row 1 and one past the second column, and both must give -1 with LVHT_NOWHERE.
  for (const Case& c : std::vector<Case>{
           {"state icon", Middle(state), 0, LVHT_ONITEMSTATEICON, 0},
           {"icon", Middle(icon), 0, LVHT_ONITEMICON, 0},
           {"label", Middle(label), 0, LVHT_ONITEMLABEL, 0},
           {"below the rows", POINT{label.left + 2, lastRow.bottom + 5}, -1, LVHT_NOWHERE, -1},
           {"right of the columns", POINT{value.right + 10, label.top + 2}, -1, LVHT_NOWHERE, -1},
       }) {
    LVHITTESTINFO hit{};
    hit.pt = c.point;
    EXPECT_EQ(ListView_HitTest(list_, &hit), c.item) << c.name;
    EXPECT_EQ(hit.flags, c.flags) << c.name;
  }
  // The same point in the second column is put to both hit tests: the plain one sees no item
  // there, the sub-item one finds row 0, sub-item 1.
  LVHITTESTINFO cell{};
  cell.pt = Middle(value);
  EXPECT_EQ(ListView_HitTest(list_, &cell), -1) << "without full-row select a sub-item is not the item";
  EXPECT_EQ(ListView_SubItemHitTest(list_, &cell), 0);
  EXPECT_EQ(cell.iSubItem, 1);
  EXPECT_EQ(cell.flags, static_cast<UINT>(LVHT_ONITEMLABEL));

  // This call replaces the whole set of extended styles, so LVS_EX_CHECKBOXES is repeated to keep
  // the boxes while full-row select is added.
  ListView_SetExtendedListViewStyle(list_, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  cell.pt = Middle(value);
  EXPECT_EQ(ListView_HitTest(list_, &cell), 0);
  EXPECT_EQ(cell.flags, static_cast<UINT>(LVHT_ONITEMLABEL));

  LVHITTESTINFO outside{};
  // The point is left of the client area and under its height of 200, so the two direction flags
  // must come combined.
  outside.pt = POINT{-3, 400};
  EXPECT_EQ(ListView_HitTest(list_, &outside), -1);
  EXPECT_EQ(outside.flags, static_cast<UINT>(LVHT_TOLEFT | LVHT_BELOW));
  ImageList_Destroy(images);
}

TEST_F(ListViewInput, SubItemZeroBoundsCoverTheWholeRow) {
  MakeList();
  Fill(1);
  RECT whole{};
  ListView_GetSubItemRect(list_, 0, 0, LVIR_BOUNDS, &whole);
  // 120 + 80: bounds asked for sub-item 0 mean the whole row, not the first cell, whereas sub-item
  // 1 gives just its own column.
  EXPECT_EQ(whole.right - whole.left, 200);
  RECT second{};
  ListView_GetSubItemRect(list_, 0, 1, LVIR_BOUNDS, &second);
  EXPECT_EQ(second.left, whole.left + 120);
  EXPECT_EQ(second.right, whole.right);
}

TEST_F(ListViewInput, ClicksSelectWithControlAndShift) {
  MakeList();
  Fill(6);
  struct Step {
    int row;
    qt::Modifiers modifiers;
    std::vector<int> selected;
  };
  // The steps build on each other, so their order matters. Row 1 is selected, Ctrl adds row 3, and
  // Ctrl on row 1 takes it out again but leaves the mark there. Shift on row 5 then selects 1 to
  // 5, and the plain click on row 0 drops the rest.
  for (const Step& s : std::vector<Step>{{1, 0, {1}},
                                         {3, MOD_CONTROL, {1, 3}},
                                         {1, MOD_CONTROL, {3}},
                                         {5, MOD_SHIFT, {1, 2, 3, 4, 5}},  // from the mark the last Ctrl click left
                                         {0, 0, {0}}}) {
    ClickAt(Middle(ItemRect(s.row, LVIR_LABEL)), s.modifiers);
    EXPECT_EQ(Selected(), s.selected) << "click on " << s.row << " with " << s.modifiers;
    // The focus goes to the clicked row even in the step where the Ctrl click deselects it.
    EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_FOCUSED), s.row);
  }
  EXPECT_EQ(ListView_GetSelectionMark(list_), 0);
  EXPECT_EQ(GetFocus(), list_);

  const RECT last = ItemRect(5, LVIR_BOUNDS);
  ClickAt(POINT{last.left + 10, last.bottom + 10});
  EXPECT_TRUE(Selected().empty()) << "a click on no item clears the selection";
}

TEST_F(ListViewInput, ClickReportsItemSubItemAndPoint) {
  MakeList();
  Fill(3);
  RECT cell{};
  ListView_GetSubItemRect(list_, 2, 1, LVIR_BOUNDS, &cell);
  notices_.clear();
  // The click falls in the second column without full-row select, where the plain hit test finds
  // no item; the notification still has to name row 2 and sub-item 1.
  ClickAt(Middle(cell));
  const auto clicks = NoticesOf(NM_CLICK);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].item, 2);
  EXPECT_EQ(clicks[0].subItem, 1);
  EXPECT_EQ(clicks[0].point.x, Middle(cell).x);
  EXPECT_EQ(clicks[0].point.y, Middle(cell).y);

  const POINT label = Middle(ItemRect(0, LVIR_LABEL));
  // ClickAt has moved the clock on, so the earlier click cannot pair with the first press of this
  // double click.
  qt::DoubleClick(list_, label.x, label.y);
  qt::PumpUntilIdle();
  ASSERT_EQ(NoticesOf(NM_DBLCLK).size(), 1u);
  EXPECT_EQ(NoticesOf(NM_DBLCLK)[0].item, 0);

  qt::RightClick(list_, label.x, label.y);
  qt::PumpUntilIdle();
  ASSERT_EQ(NoticesOf(NM_RCLICK).size(), 1u);
  EXPECT_EQ(NoticesOf(NM_RCLICK)[0].item, 0);
  // Not taken: the context menu is asked for and goes up to the parent.
  ASSERT_EQ(parent_->Count(WM_CONTEXTMENU), 1u);
  EXPECT_EQ(reinterpret_cast<HWND>(parent_->MessagesOf(WM_CONTEXTMENU)[0].wParam), list_);
  // Answering 1 to NM_RCLICK takes the click. The message count runs over the whole test, so an
  // unchanged 1 after the second right click means that no new WM_CONTEXTMENU came.
  answer_ = [](NMHDR* header) -> LRESULT { return header->code == NM_RCLICK ? 1 : 0; };
  qt::RightClick(list_, label.x, label.y);
  qt::PumpUntilIdle();
  EXPECT_EQ(parent_->Count(WM_CONTEXTMENU), 1u) << "a taken right click asks for no menu";
}

TEST_F(ListViewInput, DraggingAnItemStartsADrag) {
  MakeList();
  Fill(3);
  const POINT from = Middle(ItemRect(0, LVIR_LABEL));
  notices_.clear();
  // Moves 30 pixels each way, well past the few pixels a press may wander and still be a click.
  qt::Drag(list_, from, POINT{from.x + 30, from.y + 30});
  qt::PumpUntilIdle();
  ASSERT_EQ(NoticesOf(LVN_BEGINDRAG).size(), 1u);
  EXPECT_EQ(NoticesOf(LVN_BEGINDRAG)[0].item, 0);
  EXPECT_TRUE(NoticesOf(NM_CLICK).empty()) << "a drag is not a click";
}

TEST_F(ListViewInput, KeysMoveSelectionAndFocusAndScrollToThem) {
  // The low height makes 30 rows overflow, and the two assertions on perPage confirm it. Without
  // overflow, the scroll positions expected below could not arise.
  MakeList(0, 0, 300, 120);
  Fill(30);
  const int perPage = ListView_GetCountPerPage(list_);
  ASSERT_GT(perPage, 1);
  ASSERT_LT(perPage, 30);
  SetFocus(list_);
  ListView_SetItemState(list_, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // From row 0, perPage steps end one row past the visible ones. With 5 rows to a page, rows 0 to
  // 4 show, the focus reaches row 5, and the list scrolls by one so that row 1 is on top.
  for (int i = 0; i < perPage; ++i) qt::Key(VK_DOWN);
  EXPECT_EQ(Selected(), std::vector<int>{perPage});
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_FOCUSED), perPage);
  EXPECT_EQ(ListView_GetTopIndex(list_), 1) << "the new row is scrolled into view";
  SCROLLINFO bar{};
  bar.cbSize = sizeof(bar);
  bar.fMask = SIF_POS;
  GetScrollInfo(list_, SB_VERT, &bar);
  EXPECT_EQ(bar.nPos, 1);

  struct Press {
    UINT key;
    qt::Modifiers modifiers;
    int focused;
  };
  // Each press starts where the previous one ended. Up on row 0 has nowhere to go and stays, and
  // Page Down from row 0 goes to the last row of the visible page, perPage - 1, not a full page
  // further.
  for (const Press& p : std::vector<Press>{{VK_END, 0, 29}, {VK_HOME, 0, 0}, {VK_UP, 0, 0}, {VK_NEXT, 0, perPage - 1}}) {
    qt::Key(p.key, p.modifiers);
    EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_FOCUSED), p.focused) << "key " << p.key;
    const int top = ListView_GetTopIndex(list_);
    EXPECT_TRUE(p.focused >= top && p.focused < top + perPage) << "key " << p.key;
  }
  // The range grows from the row Page Down selected, perPage - 1, so two steps with Shift give
  // three rows.
  qt::Key(VK_DOWN, MOD_SHIFT);
  qt::Key(VK_DOWN, MOD_SHIFT);
  EXPECT_EQ(Selected(), (std::vector<int>{perPage - 1, perPage, perPage + 1}));
  EXPECT_FALSE(NoticesOf(LVN_KEYDOWN).empty());
}

TEST_F(ListViewInput, ScrollMessagesAndEnsureVisibleMoveTheTopRow) {
  MakeList(0, 0, 300, 120);
  Fill(30);
  const int perPage = ListView_GetCountPerPage(list_);
  ListView_EnsureVisible(list_, 20, FALSE);
  // The list scrolls just far enough, which makes row 20 the last visible one. With 5 rows to a
  // page the top is 16. Row 3 then lies above the view, so it becomes the top row itself.
  EXPECT_EQ(ListView_GetTopIndex(list_), 20 - perPage + 1);
  ListView_EnsureVisible(list_, 3, FALSE);
  EXPECT_EQ(ListView_GetTopIndex(list_), 3);
  SendMessageW(list_, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(ListView_GetTopIndex(list_), 4);
  SendMessageW(list_, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(ListView_GetTopIndex(list_), 30 - perPage);
  const RECT row = ItemRect(0, LVIR_BOUNDS);
  // The distance is in pixels, so three rows are three times a measured row height; a negative
  // value scrolls towards the start. With 5 rows to a page the top goes from 25 to 22.
  ListView_Scroll(list_, 0, -3 * (row.bottom - row.top));
  EXPECT_EQ(ListView_GetTopIndex(list_), 30 - perPage - 3);
  const RECT top = ItemRect(ListView_GetTopIndex(list_), LVIR_BOUNDS);
  RECT headerRect{};
  GetWindowRect(ListView_GetHeader(list_), &headerRect);
  EXPECT_EQ(top.top, headerRect.bottom - headerRect.top) << "the top row starts under the header";
}

TEST_F(ListViewInput, HorizontalScrollMovesRowsAndHeaderTogether) {
  MakeList(0, 0, 200, 150);
  // Two columns of 180 make 360 in a list 200 wide, so there is something to scroll sideways.
  // Fill's columns would fit.
  AddColumn(L"Wide", 180);
  AddColumn(L"Wider", 180);
  AddItem(L"row");
  const HWND header = ListView_GetHeader(list_);
  SendMessageW(list_, WM_HSCROLL, SB_LINERIGHT, 0);
  RECT cell{};
  ListView_GetSubItemRect(list_, 0, 1, LVIR_BOUNDS, &cell);
  RECT headerItem{};
  Header_GetItemRect(header, 1, &headerItem);
  POINT headerOrigin{0, 0};
  // Brings the header's origin into list coordinates, so the comparison holds whether the header
  // scrolls by moving its window or by shifting its items.
  MapWindowPoints(header, list_, &headerOrigin, 1);
  EXPECT_LT(cell.left, 180);
  EXPECT_EQ(headerOrigin.x + headerItem.left, cell.left) << "the header scrolls with the rows";

  SendMessageW(list_, WM_HSCROLL, SB_RIGHT, 0);
  RECT client{};
  GetClientRect(list_, &client);
  ListView_GetSubItemRect(list_, 0, 1, LVIR_BOUNDS, &cell);
  EXPECT_EQ(cell.right, client.right) << "scrolled no further than the last column";
  // Far more than the list can be scrolled, so the position must stop at 0 and the second column
  // return to its unscrolled left edge of 180.
  ListView_Scroll(list_, -1000, 0);
  ListView_GetSubItemRect(list_, 0, 1, LVIR_BOUNDS, &cell);
  EXPECT_EQ(cell.left, 180);
}

TEST_F(ListViewInput, OneClickActivateReportsTheClickedItem) {
  MakeList(0, LVS_EX_ONECLICKACTIVATE);
  Fill(2);
  ClickAt(Middle(ItemRect(1, LVIR_LABEL)));
  ASSERT_EQ(NoticesOf(LVN_ITEMACTIVATE).size(), 1u);
  // Hits the blank area under the last row. The notices are not cleared in between, so the count
  // must still be the 1 from the first click.
  ClickAt(POINT{Middle(ItemRect(1, LVIR_LABEL)).x, ItemRect(1, LVIR_BOUNDS).bottom + 40});
  EXPECT_EQ(NoticesOf(LVN_ITEMACTIVATE).size(), 1u) << "no item, no activation";
}

TEST_F(ListViewInput, DeletingRowsAtTheEndPullsTheTopBack) {
  MakeList(0, 0, 300, 120);
  Fill(30);
  SendMessageW(list_, WM_VSCROLL, SB_BOTTOM, 0);
  // Runs from the end so that the indexes still to be deleted do not shift. Rows 0 to 4 remain,
  // and the list must not keep a top row that is gone.
  for (int i = 29; i >= 5; --i) ListView_DeleteItem(list_, i);
  EXPECT_EQ(ListView_GetTopIndex(list_), 0);
}

}  // namespace
