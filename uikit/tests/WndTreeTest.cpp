/*
 * Checks a tree control attached to a window that the fixture makes: inserting, deleting,
 * selecting, sorting, hit testing, scrolling, check boxes, dragging and tips. Make comes first in
 * a test, then Add and AddMany fill the tree, and RowPoint turns a row number into a mouse
 * position. Tests act through direct calls or through input messages, and compare the tree's state
 * with the notifications its parent recorded. The parent's answers set its reply to a
 * notification, and its codes are cleared before a step whose traffic is counted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TreeFixture.h"
#include "WndTree.h"

namespace {

constexpr int kRowHeight = 16;
constexpr int kRows = 10;

class WndTreeTest : public TreeFixture {
 protected:
  // The window is ten whole rows high, 160 pixels; extraPixels adds a strip in which an eleventh
  // row shows only in part.
  void Make(DWORD style, int extraPixels = 0) {
    ASSERT_TRUE(tree_.SubclassWindow(MakeTreeView(style, kRows * kRowHeight + extraPixels)));
  }
  void TearDown() override {
    // A failed Make leaves no window attached, so the handle is checked before it is destroyed.
    if (tree_.GetSafeHwnd()) tree_.DestroyWindow();
    TreeFixture::TearDown();
  }
  HTREEITEM Add(const wchar_t* text, HTREEITEM parent = TVI_ROOT, LPARAM data = 0) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    // The structure's text pointer is not const although callers pass literals, so the tree may
    // read the text but must not write to it.
    insert.item.pszText = const_cast<LPWSTR>(text);
    insert.item.lParam = data;
    return tree_.InsertItem(&insert);
  }
  std::vector<HTREEITEM> AddMany(int count, HTREEITEM parent = TVI_ROOT) {
    std::vector<HTREEITEM> items;
    // The temporary string ends with this statement, so its pointer is good only during the Add
    // call.
    for (int i = 0; i < count; ++i) items.push_back(Add((L"item " + std::to_wstring(i)).c_str(), parent));
    return items;
  }
  // Aims at the middle of a row: row 5 gives y 5 * 16 + 8 = 88. This holds for rows counted from
  // the top of the view, not from the start of the tree.
  CPoint RowPoint(int row, int x = 30) const { return CPoint(x, row * kRowHeight + kRowHeight / 2); }

  CWndTree tree_;
};

TEST_F(WndTreeTest, ItemsOfACheckBoxTreeStartUncheckedWhateverTheRecordSays) {
  Make(TVS_CHECKBOXES);
  TVINSERTSTRUCTW insert{};
  insert.hParent = TVI_ROOT;
  insert.item.mask = TVIF_TEXT | TVIF_STATE;
  insert.item.pszText = const_cast<LPWSTR>(L"vehicle");
  // The state image number sits in bits 12 to 15, so 0x2000 asks for image 2, the checked box. The
  // item must come out as 0x1000, image 1, with the bold and expanded bits dropped as well.
  insert.item.state = TVIS_BOLD | TVIS_EXPANDED | 0x2000;
  insert.item.stateMask = 0xFFFF;
  const HTREEITEM item = tree_.InsertItem(&insert);
  EXPECT_EQ(tree_.GetItemState(item, 0xFFFFFFFF), 0x1000u);
  EXPECT_FALSE(tree_.GetCheck(item));
}

TEST_F(WndTreeTest, DeletingTheFirstTopLevelItemClearsTheWholeTree) {
  Make(TVS_HASBUTTONS);
  const HTREEITEM first = Add(L"company");
  Add(L"vehicle", first);
  Add(L"group two");
  Add(L"group three");
  ASSERT_EQ(tree_.GetCount(), 4u);
  parent_.codes.clear();
  // Unlike a standard tree view, this one empties itself when its first top-level item is deleted:
  // the child and both other groups go too. The parent still hears of one deletion, so code that
  // frees data for each item cannot count on a notification for each.
  EXPECT_TRUE(tree_.DeleteItem(first));
  EXPECT_EQ(tree_.GetCount(), 0u);
  EXPECT_EQ(tree_.GetRootItem(), nullptr);
  EXPECT_EQ(tree_.GetFirstVisibleItem(), nullptr);
  EXPECT_EQ(parent_.CodesOf({TVN_DELETEITEMW}).size(), 1u);
}

TEST_F(WndTreeTest, DeletingAnExpandedItemAtTheTopShowsTheItemAfterItsSubtree) {
  Make(TVS_HASBUTTONS);
  Add(L"first");
  const HTREEITEM group = Add(L"group");
  AddMany(3, group);
  const HTREEITEM after = Add(L"after");
  // Ten rows fit, so enough items must follow for the view to start at "after"; with too few, the
  // end of the tree would pull the view back up.
  AddMany(20);
  tree_.Expand(group, TVE_EXPAND);
  tree_.SetFirstVisible(group);
  // The three shown children go with the group, so the new top row is the next sibling and not the
  // next row.
  tree_.DeleteItem(group);
  EXPECT_EQ(tree_.GetFirstVisibleItem(), after);
}

TEST_F(WndTreeTest, SelectionSendsItsNotificationsInOrderAndARefusalKeepsTheOldItem) {
  Make(TVS_HASBUTTONS);
  const HTREEITEM a = Add(L"a");
  const HTREEITEM b = Add(L"b");
  tree_.SelectItem(a);
  parent_.codes.clear();
  ASSERT_TRUE(tree_.SelectItem(b));
  // The selection pair encloses two item pairs, one for each item whose selected state changes.
  // Handlers may rely on this order, so a change to it must be deliberate.
  const std::vector<UINT> expected = {TVN_SELCHANGINGW,  TVN_ITEMCHANGINGW, TVN_ITEMCHANGEDW,
                                     TVN_ITEMCHANGINGW, TVN_ITEMCHANGEDW,  TVN_SELCHANGEDW};
  EXPECT_EQ(parent_.CodesOf({TVN_SELCHANGINGW, TVN_SELCHANGEDW, TVN_ITEMCHANGINGW, TVN_ITEMCHANGEDW}), expected);
  EXPECT_EQ(tree_.GetItemState(a, TVIS_SELECTED), 0u);
  EXPECT_EQ(tree_.GetItemState(b, TVIS_SELECTED), static_cast<UINT>(TVIS_SELECTED));

  parent_.codes.clear();
  // Selecting the current item counts as success but sends nothing, so a handler that selects
  // again does not set off a new round.
  EXPECT_TRUE(tree_.SelectItem(b)) << "the selected item again";
  EXPECT_TRUE(parent_.codes.empty());

  // A nonzero answer to TVN_SELCHANGINGW refuses the change. The question has to come before any
  // item is touched, which is why no TVN_ITEMCHANGINGW may follow.
  parent_.answers[TVN_SELCHANGINGW] = 1;
  EXPECT_FALSE(tree_.SelectItem(a));
  EXPECT_EQ(tree_.GetSelectedItem(), b);
  EXPECT_EQ(parent_.CodesOf({TVN_SELCHANGEDW, TVN_ITEMCHANGINGW}).size(), 0u);
}

TEST_F(WndTreeTest, SortChildrenOrdersByItemDataAndKeepsEqualDataInOrder) {
  Make(TVS_HASBUTTONS);
  const HTREEITEM group = Add(L"group");
  const struct {
    const wchar_t* text;
    LPARAM data;
  } children[] = {{L"a", 3}, {L"b", 1}, {L"c", 3}, {L"d", 2}, {L"e", 1}, {L"f", -1}};
  for (const auto& child : children) Add(child.text, group, child.data);
  // Data 1 belongs to b and e, 2 to d, 3 to a and c; equal values keep the order of insertion. The
  // -1 of f becomes the largest value when read as unsigned, so f comes last and the result is b,
  // e, d, a, c, f.
  ASSERT_TRUE(tree_.SortChildren(group));
  std::wstring order;
  for (HTREEITEM item = tree_.GetChildItem(group); item; item = tree_.GetNextSiblingItem(item)) {
    order += tree_.GetItemText(item).GetString();
  }
  EXPECT_EQ(order, L"bedacf") << "item data compared as unsigned values";
  EXPECT_FALSE(tree_.SortChildren(tree_.GetChildItem(group))) << "no children";
}

TEST_F(WndTreeTest, TheExtraImageSitsEighteenPixelsFromTheRightEdge) {
  Make(TVS_HASBUTTONS);
  CImageList images;
  ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 2, 2));
  CBitmap bitmap;
  CClientDC dc(&tree_);
  bitmap.CreateCompatibleBitmap(&dc, 16, 16);
  images.Add(static_cast<HBITMAP>(bitmap.GetSafeHandle()), static_cast<HBITMAP>(nullptr));
  tree_.SetImageList(&images, 1);
  const HTREEITEM item = Add(L"vehicle");
  CRect extra;
  // Having the image list is not enough: the rectangle is refused until the item has an image
  // index of its own.
  EXPECT_FALSE(tree_.GetItemExtraImageRect(item, &extra)) << "no extra image index yet";
  tree_.SetItemExtraImage(item, 0);
  ASSERT_TRUE(tree_.GetItemExtraImageRect(item, &extra));
  CRect client;
  tree_.GetClientRect(&client);
  // A 16-pixel image that starts 18 pixels from the edge leaves a gap of two pixels on its right.
  EXPECT_EQ(client.right - extra.left, 18);
  EXPECT_EQ(extra.Width(), 16);
  // The image list is a local that is destroyed with this test body, while the tree lives on until
  // TearDown, so the tree has to let go of it first.
  tree_.SetImageList(nullptr, 1);
}

TEST_F(WndTreeTest, HitFlagsFollowTheirOrderAcrossTheRow) {
  Make(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES);
  CImageList images;
  ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 1, 1));
  tree_.SetImageList(&images, 0);
  const HTREEITEM group = Add(L"group");
  // An item without children has no expand button, so the child is what makes the button cases
  // below possible.
  Add(L"child", group);
  CRect label;
  ASSERT_TRUE(tree_.GetItemRect(group, &label, TRUE));
  // The icon starts at 38 and is 16 wide, so it ends at 54, and the gap of 4 puts the label at 58.
  EXPECT_EQ(label.left, 58) << "button 8, check box 24, icon 38, label 4 after the icon";
  // The points run along one row, two measured from the label and the rest fixed. At 7 the button
  // is already hit although it starts at 8, so its hit area is wider than the button itself; at 3
  // only the indent is left.
  const struct {
    int x;
    UINT flags;
  } cases[] = {{label.left + 1, TVHT_ONITEMLABEL}, {label.right + 5, TVHT_ONITEMRIGHT}, {45, TVHT_ONITEMICON},
               {30, TVHT_ONITEMSTATEICON},         {12, TVHT_ONITEMBUTTON},            {7, TVHT_ONITEMBUTTON},
               {3, TVHT_ONITEMINDENT}};
  for (const auto& c : cases) {
    UINT flags = 0;
    EXPECT_EQ(tree_.HitTest(RowPoint(0, c.x), &flags), group) << c.x;
    EXPECT_EQ(flags, c.flags) << c.x;
  }
  UINT flags = 0;
  // The group is collapsed, so the tree has a single row and row 5 is empty space.
  EXPECT_EQ(tree_.HitTest(RowPoint(5), &flags), nullptr) << "below the last row";
  EXPECT_EQ(flags, static_cast<UINT>(TVHT_NOWHERE));
  tree_.SetImageList(nullptr, 0);
}

TEST_F(WndTreeTest, APartlyShownBottomRowCannotBeHitAndClicksThereSendNothing) {
  Make(TVS_HASBUTTONS, kRowHeight / 2);
  // Thirteen items make sure that an item really lies in the cut-off strip; otherwise the misses
  // below would prove nothing.
  const std::vector<HTREEITEM> items = AddMany(kRows + 3);
  ASSERT_EQ(tree_.GetVisibleCount(), kRows);
  EXPECT_EQ(tree_.HitTest(RowPoint(kRows - 1), nullptr), items[kRows - 1]);
  // Row 10 gives y 168, and 4 less is 164, inside the visible strip from 160 to 167. The row is
  // drawn there but does not count as visible or clickable.
  EXPECT_EQ(tree_.HitTest(RowPoint(kRows, 30) - CPoint(0, 4), nullptr), nullptr);
  parent_.codes.clear();
  tree_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, kRows * kRowHeight + 2));
  EXPECT_EQ(parent_.CodesOf({NM_CLICK, TVN_SELCHANGINGW}).size(), 0u);
  EXPECT_EQ(tree_.GetSelectedItem(), nullptr);
}

TEST_F(WndTreeTest, EveryWheelMessageScrollsExactlyOneRow) {
  Make(TVS_HASBUTTONS | WS_VSCROLL);
  const std::vector<HTREEITEM> items = AddMany(40);
  // The cases build on each other, so their order matters. Only the sign of the delta counts:
  // -1200 and -1 both move one row down, while 0 moves one row up like a positive value. The last
  // case stays at row 0 because the top is reached.
  const struct {
    short delta;
    int firstRow;
  } cases[] = {{-120, 1}, {-1200, 2}, {-1, 3}, {120, 2}, {0, 1}, {960, 0}, {120, 0}};
  for (const auto& c : cases) {
    // The delta travels in the high word of wParam.
    tree_.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, c.delta), 0);
    EXPECT_EQ(tree_.GetFirstVisibleItem(), items[c.firstRow]) << c.delta;
    EXPECT_EQ(tree_.GetScrollPos(SB_VERT), c.firstRow);
  }
}

TEST_F(WndTreeTest, ArrowKeysWithNothingSelectedStartFromTheFirstItem) {
  Make(TVS_HASBUTTONS);
  const std::vector<HTREEITEM> items = AddMany(4);
  MSG up{};
  up.hwnd = tree_.m_hWnd;
  up.message = WM_KEYDOWN;
  up.wParam = VK_UP;
  // The key goes straight to PreTranslateMessage, because the message loop calls that method and
  // SendMessage would bypass it. TRUE means the tree has used up the key, even though nothing
  // became selected.
  EXPECT_TRUE(tree_.PreTranslateMessage(&up));
  EXPECT_EQ(tree_.GetSelectedItem(), nullptr);
  MSG down{};
  down.hwnd = tree_.m_hWnd;
  down.message = WM_KEYDOWN;
  down.wParam = VK_DOWN;
  EXPECT_TRUE(tree_.PreTranslateMessage(&down));
  // With no selection the first item counts as the current one, so Down lands on the second.
  EXPECT_EQ(tree_.GetSelectedItem(), items[1]);
  EXPECT_EQ(tree_.GetActionCode(), TVC_BYKEYBOARD);
}

TEST_F(WndTreeTest, ACheckChangeCarriesToTheDescendantsWithTheExtendedStyle) {
  Make(TVS_CHECKBOXES);
  tree_.SetExtendedStyle(TVS_EX_CHECKDESCENDANTS, TVS_EX_CHECKDESCENDANTS);
  const HTREEITEM group = Add(L"group");
  const HTREEITEM vehicle = Add(L"vehicle", group);
  const HTREEITEM channel = Add(L"channel", vehicle);
  const HTREEITEM boxless = Add(L"no box", group);
  // State image 0 means that the item has no box; a check passed down from the group must not give
  // it one.
  tree_.SetItemState(boxless, 0, TVIS_STATEIMAGEMASK);
  // The group has not been expanded, so the check has to follow the tree's items and not its
  // visible rows.
  tree_.SetCheck(group, TRUE);
  EXPECT_TRUE(tree_.GetCheck(vehicle));
  EXPECT_TRUE(tree_.GetCheck(channel));
  EXPECT_EQ(tree_.GetItemState(boxless, TVIS_STATEIMAGEMASK), 0u);
  // A click on the box flips it without selecting or telling the parent of a click.
  parent_.codes.clear();
  tree_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(28, kRowHeight / 2));
  EXPECT_FALSE(tree_.GetCheck(group));
  EXPECT_FALSE(tree_.GetCheck(channel));
  EXPECT_EQ(tree_.GetSelectedItem(), nullptr);
  EXPECT_EQ(parent_.CodesOf({NM_CLICK}).size(), 0u);
}

TEST_F(WndTreeTest, DoubleClickingALabelTogglesExpansionUnlessTheParentAnswers) {
  Make(TVS_HASBUTTONS | TVS_LINESATROOT);
  const HTREEITEM group = Add(L"group");
  Add(L"vehicle", group);
  CRect label;
  tree_.GetItemRect(group, &label, TRUE);
  const LPARAM point = MAKELPARAM(label.left + 2, kRowHeight / 2);
  tree_.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, point);
  EXPECT_TRUE(tree_.GetItemState(group, TVIS_EXPANDED));
  // A nonzero answer to NM_DBLCLK means that the parent has dealt with the click, so the group
  // stays open instead of toggling.
  parent_.answers[NM_DBLCLK] = 1;
  tree_.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, point);
  EXPECT_TRUE(tree_.GetItemState(group, TVIS_EXPANDED));
  parent_.answers.erase(NM_DBLCLK);
  // With the answer removed, a double click of the right button toggles too and closes the group.
  tree_.SendMessage(WM_RBUTTONDBLCLK, 0, point);
  EXPECT_FALSE(tree_.GetItemState(group, TVIS_EXPANDED));
  EXPECT_EQ(tree_.GetSelectedItem(), group);
}

// A left press on an item's icon or label that moves past the drag distance
// with the button held asks the parent, once, to begin dragging that item.
TEST_F(WndTreeTest, APressMovedPastTheDragDistanceBeginsADragOfThePressedItem) {
  Make(TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES);
  const HTREEITEM group = Add(L"group");
  const HTREEITEM vehicle = Add(L"vehicle", group, 77);
  // The child needs a visible row before its label and check box rectangles can be asked for.
  tree_.Expand(group, TVE_EXPAND);
  CRect label, box, button;
  ASSERT_TRUE(tree_.GetItemRect(vehicle, &label, TRUE));
  ASSERT_TRUE(tree_.GetItemCheckBoxRect(vehicle, &box));
  ASSERT_TRUE(tree_.GetItemButtonRect(group, &button));
  const CPoint onLabel(label.left + 2, label.CenterPoint().y);
  struct Step {
    UINT message;
    WPARAM keys;
    CPoint point;
  };
  // A move of 5 pixels starts a drag and one of 4 does not. The second move of the first case must
  // not start another. In "button up while away" a move without MK_LBUTTON shows that the release
  // was missed, so the press is forgotten and the next move cannot revive it.
  const struct {
    const char* name;
    CPoint press;
    std::vector<Step> then;
    HTREEITEM dragged;
  } cases[] = {
      {"past the distance", onLabel,
       {{WM_MOUSEMOVE, MK_LBUTTON, onLabel + CPoint(5, 0)}, {WM_MOUSEMOVE, MK_LBUTTON, onLabel + CPoint(40, 30)}},
       vehicle},
      {"within the distance", onLabel, {{WM_MOUSEMOVE, MK_LBUTTON, onLabel + CPoint(4, -4)}}, nullptr},
      {"let go first", onLabel,
       {{WM_LBUTTONUP, 0, onLabel}, {WM_MOUSEMOVE, MK_LBUTTON, onLabel + CPoint(20, 0)}}, nullptr},
      {"button up while away", onLabel,
       {{WM_MOUSEMOVE, 0, onLabel + CPoint(1, 0)}, {WM_MOUSEMOVE, MK_LBUTTON, onLabel + CPoint(20, 0)}}, nullptr},
      {"on the check box", box.CenterPoint(), {{WM_MOUSEMOVE, MK_LBUTTON, box.CenterPoint() + CPoint(20, 0)}},
       nullptr},
      {"on the expand button", button.CenterPoint(),
       {{WM_MOUSEMOVE, MK_LBUTTON, button.CenterPoint() + CPoint(20, 0)}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    parent_.codes.clear();
    tree_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.press.x, c.press.y));
    for (const Step& step : c.then) tree_.SendMessage(step.message, step.keys, MAKELPARAM(step.point.x, step.point.y));
    const size_t drags = parent_.CodesOf({TVN_BEGINDRAGW}).size();
    EXPECT_EQ(drags, c.dragged ? 1u : 0u);
    // The drag record is read only when this case has produced one; otherwise it could still hold
    // an earlier case's data.
    if (c.dragged && drags == 1) {
      EXPECT_EQ(parent_.beginDrag.itemNew.hItem, c.dragged);
      EXPECT_EQ(parent_.beginDrag.itemNew.lParam, 77);
      // The point reported is where the button went down, not where the pointer was when the
      // distance was passed.
      EXPECT_EQ(CPoint(parent_.beginDrag.ptDrag), c.press);
      EXPECT_NE(::GetCapture(), tree_.m_hWnd) << "the drag owns the mouse from here";
    }
    // Ends the press, so that no pending drag or mouse capture runs into the next case.
    tree_.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.press.x, c.press.y));
  }
  // The expand button case comes last because its press can close the group. It is opened again
  // here so that onLabel lies on the vehicle once more.
  tree_.Expand(group, TVE_EXPAND);
  parent_.codes.clear();
  tree_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(onLabel.x, onLabel.y));
  // Deletion falls between press and move, so the tree must drop its pending item; otherwise the
  // notification would carry a handle that no longer exists.
  tree_.DeleteItem(vehicle);
  tree_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(onLabel.x + 20, onLabel.y));
  EXPECT_TRUE(parent_.CodesOf({TVN_BEGINDRAGW}).empty()) << "a deleted item is not dragged";
  EXPECT_NE(::GetCapture(), tree_.m_hWnd);
}

TEST_F(WndTreeTest, ACutOffRowShowsItsTextAsATipAlsoAfterTheTreeWasEnteredOnAWholeRow) {
  Make(TVS_HASBUTTONS);
  const wchar_t* longText = L"Northstar Freight Company, the second fleet of refrigerated trucks";
  Add(L"short");
  Add(longText);
  // Tooltips are normally shown only for an active window, so the parent is activated before the
  // pointer rests.
  parent_.SetActiveWindow();
  // Entering on a row that needs no tip comes first on purpose: that must not keep the tip from
  // appearing once the pointer reaches the cut-off row.
  RestOn(tree_, RowPoint(0));
  EXPECT_EQ(ShownTip(), CString());
  RestOn(tree_, RowPoint(1));
  EXPECT_EQ(ShownTip(), CString(longText));
  RestOn(tree_, RowPoint(0));
  EXPECT_EQ(ShownTip(), CString());
}

TEST_F(WndTreeTest, ARowWhoseTextGrowsPastTheEdgeUnderTheRestingPointerShowsItWholeAsATip) {
  Make(TVS_HASBUTTONS | TVS_TRACKSELECT);
  const HTREEITEM root = Add(L"Vehicle groups(185/200)");
  parent_.SetActiveWindow();
  RestOn(tree_, RowPoint(0));
  EXPECT_EQ(ShownTip(), CString());
  const wchar_t* lost = L"[Disconnected from the server] Vehicle groups(185/200)";
  // The pointer does not move after this, so the tip has to follow from the change of text alone.
  // The shorter text below must take it away in the same manner.
  tree_.SetItemText(root, lost);
  qt::PumpFor(1500);
  EXPECT_EQ(ShownTip(), CString(lost));
  tree_.SetItemText(root, L"Vehicle groups(185/200)");
  qt::PumpFor(1500);
  EXPECT_EQ(ShownTip(), CString());
}

TEST_F(WndTreeTest, ScrollingAndEnsureVisibleWorkOnRowPositionsOfDeepTrees) {
  Make(TVS_HASBUTTONS | WS_VSCROLL);
  std::vector<HTREEITEM> groups;
  std::vector<HTREEITEM> vehicles;
  tree_.SetRedraw(FALSE);
  // This builds 5 groups, 30 vehicles and 60 channels, of which only the 5 collapsed groups take
  // up rows.
  for (int g = 0; g < 5; ++g) {
    groups.push_back(Add(L"group"));
    for (const HTREEITEM vehicle : AddMany(6, groups.back())) {
      vehicles.push_back(vehicle);
      AddMany(2, vehicle);
    }
  }
  tree_.SetRedraw(TRUE);
  SCROLLINFO info{};
  info.cbSize = sizeof(SCROLLINFO);
  info.fMask = SIF_ALL;
  tree_.GetScrollInfo(SB_VERT, &info);
  // With five rows in a view of ten there is nothing to scroll, and the page size is reported as
  // 0.
  EXPECT_EQ(info.nPage, 0u) << "all five groups fit";

  // Showing the last channel expands its ancestors and puts it in the last row.
  const HTREEITEM lastVehicle = vehicles.back();
  const HTREEITEM lastChannel = tree_.GetNextSiblingItem(tree_.GetChildItem(lastVehicle));
  EXPECT_TRUE(tree_.EnsureVisible(lastChannel));
  EXPECT_TRUE(tree_.GetItemState(lastVehicle, TVIS_EXPANDED));
  CRect row;
  ASSERT_TRUE(tree_.GetItemRect(lastChannel, &row, FALSE));
  EXPECT_EQ(row.top, (kRows - 1) * kRowHeight);
  tree_.GetScrollInfo(SB_VERT, &info);
  const int total = 5 + 6 + 2;  // groups, the last group's vehicles, the last vehicle's channels
  EXPECT_EQ(info.nMax, total - 1);
  // Thirteen rows with ten in view leave 3 as the first row, and the range ends at row index 12.
  EXPECT_EQ(info.nPos, total - kRows);
  EXPECT_EQ(tree_.GetLastVisibleItem(), lastChannel);

  // Collapsing the group above the view keeps the first row inside the tree.
  tree_.Expand(groups.back(), TVE_COLLAPSE);
  // Five rows are left, fewer than the ten that fit, so the old position 3 has to fall back to 0.
  EXPECT_EQ(tree_.GetFirstVisibleItem(), groups.front());
  EXPECT_FALSE(tree_.GetItemRect(lastChannel, &row, FALSE)) << "inside a collapsed parent";
}

}  // namespace
