#include <algorithm>
#include <string>
#include <tuple>

#include "TreeFixture.h"

namespace {

constexpr int kTreeId = 7;

class TreeViewTest : public TreeFixture {
 protected:
  void TearDown() override {
    if (IsWindow(tree_)) DestroyWindow(tree_);
    TreeFixture::TearDown();
  }

  HWND MakeTree(DWORD style, int width = 200, int height = 160) {
    tree_ = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | style, 10, 10, width, height, parent_.hwnd(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTreeId)), nullptr, nullptr);
    EXPECT_NE(tree_, nullptr);
    qt::PumpUntilIdle();
    return tree_;
  }

  HTREEITEM Insert(const wchar_t* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST, LPARAM data = 0) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<LPWSTR>(text);
    insert.item.lParam = data;
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  }

  std::wstring Text(HTREEITEM item) {
    wchar_t buffer[64] = {};
    TVITEMW record{};
    record.mask = TVIF_TEXT;
    record.hItem = item;
    record.pszText = buffer;
    record.cchTextMax = 64;
    if (!SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record))) return L"<none>";
    return buffer;
  }

  std::vector<std::wstring> ChildTexts(HTREEITEM parent) {
    std::vector<std::wstring> texts;
    for (HTREEITEM item = TreeView_GetChild(tree_, parent); item; item = TreeView_GetNextSibling(tree_, item)) {
      texts.push_back(Text(item));
    }
    return texts;
  }

  UINT State(HTREEITEM item, UINT mask = 0xFFFF) { return TreeView_GetItemState(tree_, item, mask); }

  RECT LabelRect(HTREEITEM item) {
    RECT rect{};
    EXPECT_TRUE(TreeView_GetItemRect(tree_, item, &rect, TRUE));
    return rect;
  }

  POINT LabelCentre(HTREEITEM item) {
    const RECT r = LabelRect(item);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  // A parent "A" with children A1, A2 (A1 with child A1a), then "B" and "C".
  void BuildSample() {
    a_ = Insert(L"A");
    a1_ = Insert(L"A1", a_);
    a1a_ = Insert(L"A1a", a1_);
    a2_ = Insert(L"A2", a_);
    b_ = Insert(L"B");
    c_ = Insert(L"C");
  }

  HWND tree_ = nullptr;
  HTREEITEM a_ = nullptr, a1_ = nullptr, a1a_ = nullptr, a2_ = nullptr, b_ = nullptr, c_ = nullptr;
};

TEST_F(TreeViewTest, CheckBoxItemsStartUncheckedAndAClickOnTheBoxTogglesUnlessTheParentTakesTheClick) {
  struct Case {
    LRESULT clickAnswer;
    UINT expected;
  };
  for (const Case& c : {Case{0, 0x2000u}, Case{1, 0x1000u}}) {
    SCOPED_TRACE(c.clickAnswer);
    MakeTree(TVS_CHECKBOXES | TVS_HASBUTTONS | TVS_LINESATROOT);
    answers_[NM_CLICK] = c.clickAnswer;
    HTREEITEM item = Insert(L"checked thing");
    EXPECT_EQ(State(item, TVIS_STATEIMAGEMASK), 0x1000u);
    EXPECT_NE(TreeView_GetImageList(tree_, TVSIL_STATE), nullptr);
    const RECT label = LabelRect(item);
    Click(POINT{label.left - 8, (label.top + label.bottom) / 2}, tree_);
    EXPECT_EQ(State(item, TVIS_STATEIMAGEMASK), c.expected);
    EXPECT_EQ(NotificationsOf(NM_CLICK).size(), 1u);
    EXPECT_EQ(TreeView_GetSelection(tree_), nullptr) << "a click on the box does not select";
    DestroyWindow(tree_);
    notifications_.clear();
  }
}

TEST_F(TreeViewTest, SpaceTogglesTheCheckBoxOfTheCaretItem) {
  MakeTree(TVS_CHECKBOXES);
  HTREEITEM item = Insert(L"one");
  TreeView_SelectItem(tree_, item);
  SetFocus(tree_);
  Key(VK_SPACE);
  EXPECT_EQ(State(item, TVIS_STATEIMAGEMASK), 0x2000u);
  Key(VK_SPACE);
  EXPECT_EQ(State(item, TVIS_STATEIMAGEMASK), 0x1000u);
}

TEST_F(TreeViewTest, SelectionChangingAnsweredNonZeroKeepsTheOldSelection) {
  MakeTree(TVS_HASBUTTONS);
  BuildSample();
  ASSERT_TRUE(TreeView_SelectItem(tree_, b_));
  notifications_.clear();
  answers_[TVN_SELCHANGINGW] = 1;
  EXPECT_FALSE(TreeView_SelectItem(tree_, c_));
  EXPECT_EQ(TreeView_GetSelection(tree_), b_);
  EXPECT_EQ(State(b_, TVIS_SELECTED), static_cast<UINT>(TVIS_SELECTED));
  EXPECT_EQ(State(c_, TVIS_SELECTED), 0u);
  EXPECT_EQ(Codes(), std::vector<UINT>{TVN_SELCHANGINGW});

  answers_.clear();
  notifications_.clear();
  EXPECT_TRUE(TreeView_SelectItem(tree_, c_));
  EXPECT_EQ(TreeView_GetSelection(tree_), c_);
  EXPECT_EQ(State(b_, TVIS_SELECTED), 0u);
  const auto changed = NotificationsOf(TVN_SELCHANGEDW);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].tree.itemOld.hItem, b_);
  EXPECT_EQ(changed[0].tree.itemNew.hItem, c_);
  EXPECT_EQ(changed[0].id, static_cast<UINT_PTR>(kTreeId));
}

TEST_F(TreeViewTest, ClickOnALabelSelectsByMouseAndNotifiesClick) {
  MakeTree(TVS_HASBUTTONS);
  BuildSample();
  Click(LabelCentre(b_), tree_);
  EXPECT_EQ(TreeView_GetSelection(tree_), b_);
  const auto changed = NotificationsOf(TVN_SELCHANGEDW);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].tree.action, static_cast<UINT>(TVC_BYMOUSE));
  EXPECT_EQ(NotificationsOf(NM_CLICK).size(), 1u);
  EXPECT_EQ(GetFocus(), tree_);
}

TEST_F(TreeViewTest, DeletingTheFirstTopLevelItemKeepsTheRestAndReportsChildrenFirst) {
  MakeTree(TVS_HASBUTTONS);
  BuildSample();
  ASSERT_TRUE(TreeView_DeleteItem(tree_, a_));
  EXPECT_EQ(ChildTexts(TVI_ROOT), (std::vector<std::wstring>{L"B", L"C"}));
  EXPECT_EQ(TreeView_GetCount(tree_), 2u);
  std::vector<HTREEITEM> deleted;
  for (const Notification& n : NotificationsOf(TVN_DELETEITEMW)) deleted.push_back(n.tree.itemOld.hItem);
  EXPECT_EQ(deleted, (std::vector<HTREEITEM>{a1a_, a1_, a2_, a_}));
}

TEST_F(TreeViewTest, DeletingEverythingEmptiesTheTree) {
  MakeTree(0);
  BuildSample();
  TreeView_SelectItem(tree_, b_);
  EXPECT_TRUE(TreeView_DeleteAllItems(tree_));
  EXPECT_EQ(TreeView_GetCount(tree_), 0u);
  EXPECT_EQ(TreeView_GetRoot(tree_), nullptr);
  EXPECT_EQ(TreeView_GetSelection(tree_), nullptr);
  EXPECT_EQ(NotificationsOf(TVN_DELETEITEMW).size(), 6u);
}

TEST_F(TreeViewTest, DeletingTheSelectedItemMovesTheSelectionToANeighbour) {
  MakeTree(0);
  BuildSample();
  TreeView_SelectItem(tree_, b_);
  TreeView_DeleteItem(tree_, b_);
  EXPECT_EQ(TreeView_GetSelection(tree_), c_);
  EXPECT_EQ(State(c_, TVIS_SELECTED), static_cast<UINT>(TVIS_SELECTED));
}

TEST_F(TreeViewTest, HandlesOfDeletedItemsAreRefusedAndNeverReused) {
  MakeTree(0);
  BuildSample();
  TreeView_DeleteItem(tree_, a_);
  for (HTREEITEM gone : {a_, a1_, a1a_}) {
    TVITEMW record{};
    record.mask = TVIF_PARAM;
    record.hItem = gone;
    EXPECT_FALSE(SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record)));
    EXPECT_FALSE(SendMessageW(tree_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&record)));
    EXPECT_FALSE(TreeView_DeleteItem(tree_, gone));
    EXPECT_FALSE(TreeView_Expand(tree_, gone, TVE_EXPAND));
    EXPECT_FALSE(TreeView_SelectItem(tree_, gone));
    EXPECT_EQ(TreeView_GetNextSibling(tree_, gone), nullptr);
    EXPECT_EQ(TreeView_GetChild(tree_, gone), nullptr);
    RECT rect{};
    EXPECT_FALSE(TreeView_GetItemRect(tree_, gone, &rect, FALSE));
    EXPECT_EQ(TreeView_GetItemState(tree_, gone, 0xFFFF), 0u);
    EXPECT_EQ(Insert(L"orphan", gone), nullptr);
  }
  EXPECT_EQ(TreeView_GetSelection(tree_), nullptr);
  for (int i = 0; i < 20; ++i) {
    HTREEITEM fresh = Insert(L"new");
    EXPECT_TRUE(fresh != a_ && fresh != a1_ && fresh != a1a_);
  }
  TVITEMW forged{};
  forged.mask = TVIF_PARAM;
  forged.hItem = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(0x1234));
  EXPECT_FALSE(SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&forged)));
}

TEST_F(TreeViewTest, KeyboardMovesThroughVisibleItemsOnly) {
  MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT);
  BuildSample();
  TreeView_Expand(tree_, a_, TVE_EXPAND);  // A1 stays collapsed, A1a hidden
  TreeView_SelectItem(tree_, a_);
  SetFocus(tree_);
  notifications_.clear();
  struct Step {
    UINT key;
    HTREEITEM* expected;
  };
  const Step steps[] = {{VK_DOWN, &a1_}, {VK_DOWN, &a2_}, {VK_DOWN, &b_}, {VK_DOWN, &c_}, {VK_DOWN, &c_},
                        {VK_UP, &b_},    {VK_HOME, &a_},  {VK_END, &c_},  {VK_PRIOR, &a_}};
  for (const Step& step : steps) {
    Key(step.key);
    EXPECT_EQ(TreeView_GetSelection(tree_), *step.expected) << "key " << step.key;
  }
  for (const Notification& n : NotificationsOf(TVN_SELCHANGEDW)) {
    EXPECT_EQ(n.tree.action, static_cast<UINT>(TVC_BYKEYBOARD));
  }
  const auto keys = NotificationsOf(TVN_KEYDOWN);
  ASSERT_EQ(keys.size(), std::size(steps));
  EXPECT_EQ(keys[0].key, VK_DOWN);
}

TEST_F(TreeViewTest, LeftAndRightCollapseExpandAndWalkTheHierarchy) {
  MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT);
  BuildSample();
  TreeView_SelectItem(tree_, a_);
  SetFocus(tree_);
  Key(VK_RIGHT);
  EXPECT_TRUE(State(a_, TVIS_EXPANDED));
  EXPECT_EQ(TreeView_GetSelection(tree_), a_);
  Key(VK_RIGHT);
  EXPECT_EQ(TreeView_GetSelection(tree_), a1_);
  Key(VK_BACK);
  EXPECT_EQ(TreeView_GetSelection(tree_), a_);
  TreeView_SelectItem(tree_, a1_);
  Key(VK_LEFT);
  EXPECT_EQ(TreeView_GetSelection(tree_), a_);
  Key(VK_LEFT);
  EXPECT_FALSE(State(a_, TVIS_EXPANDED));
  Key(VK_MULTIPLY);
  EXPECT_TRUE(State(a_, TVIS_EXPANDED));
  EXPECT_TRUE(State(a1_, TVIS_EXPANDED));
  Key(VK_SUBTRACT);
  EXPECT_FALSE(State(a_, TVIS_EXPANDED));
  Key(VK_ADD);
  EXPECT_TRUE(State(a_, TVIS_EXPANDED));
}

TEST_F(TreeViewTest, HitTestNamesThePartUnderThePoint) {
  MakeTree(TVS_CHECKBOXES | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
  TreeView_SetImageList(tree_, images, TVSIL_NORMAL);
  BuildSample();
  const RECT label = LabelRect(a_);
  const int y = (label.top + label.bottom) / 2;
  const int indent = static_cast<int>(TreeView_GetIndent(tree_));
  const int iconLeft = label.left - 18;  // a 16-pixel image and its gap
  const int stateLeft = iconLeft - 16;
  RECT client;
  GetClientRect(tree_, &client);
  struct Case {
    const char* name;
    POINT point;
    UINT flags;
    HTREEITEM item;
  };
  const Case cases[] = {
      {"button", {stateLeft - indent / 2, y}, TVHT_ONITEMBUTTON, a_},
      {"state icon", {stateLeft + 8, y}, TVHT_ONITEMSTATEICON, a_},
      {"icon", {iconLeft + 8, y}, TVHT_ONITEMICON, a_},
      {"label", {label.left + 3, y}, TVHT_ONITEMLABEL, a_},
      {"right", {label.right + 5, y}, TVHT_ONITEMRIGHT, a_},
      {"indent of a leaf", {stateLeft - indent / 2, y + (label.bottom - label.top) * 2}, TVHT_ONITEMINDENT, c_},
      {"below the items", {20, client.bottom - 2}, TVHT_NOWHERE, nullptr},
      {"above", {20, -3}, TVHT_ABOVE, nullptr},
      {"below", {20, client.bottom + 3}, TVHT_BELOW, nullptr},
      {"left", {-3, y}, TVHT_TOLEFT, nullptr},
      {"right of the window", {client.right + 3, y}, TVHT_TORIGHT, nullptr},
  };
  for (const Case& c : cases) {
    TVHITTESTINFO hit{};
    hit.pt = c.point;
    const HTREEITEM found = TreeView_HitTest(tree_, &hit);
    EXPECT_EQ(hit.flags, c.flags) << c.name;
    EXPECT_EQ(found, c.item) << c.name;
    EXPECT_EQ(hit.hItem, c.item) << c.name;
  }
  DestroyWindow(tree_);
  ImageList_Destroy(images);
}

TEST_F(TreeViewTest, SortedInsertionPlacesItemsInCaseInsensitiveOrder) {
  MakeTree(0);
  for (const wchar_t* text : {L"delta", L"Alpha", L"charlie", L"Bravo", L"echo", L"alpha2"}) Insert(text, TVI_ROOT, TVI_SORT);
  EXPECT_EQ(ChildTexts(TVI_ROOT),
            (std::vector<std::wstring>{L"Alpha", L"alpha2", L"Bravo", L"charlie", L"delta", L"echo"}));
}

TEST_F(TreeViewTest, InsertPositionsFirstLastAndAfterASibling) {
  MakeTree(0);
  HTREEITEM middle = Insert(L"middle");
  Insert(L"first", TVI_ROOT, TVI_FIRST);
  Insert(L"last", TVI_ROOT, TVI_LAST);
  Insert(L"after middle", TVI_ROOT, middle);
  EXPECT_EQ(ChildTexts(TVI_ROOT), (std::vector<std::wstring>{L"first", L"middle", L"after middle", L"last"}));
  HTREEITEM other = Insert(L"child", middle);
  EXPECT_EQ(Insert(L"bad", TVI_ROOT, other), nullptr) << "an insert-after item of another parent is refused";
}

TEST_F(TreeViewTest, SortChildrenByTextAndByCallbackOverItemData) {
  MakeTree(0);
  HTREEITEM parent = Insert(L"parent");
  Insert(L"b", parent, TVI_LAST, 2);
  Insert(L"c", parent, TVI_LAST, 1);
  Insert(L"a", parent, TVI_LAST, 3);
  EXPECT_TRUE(TreeView_SortChildren(tree_, parent, FALSE));
  EXPECT_EQ(ChildTexts(parent), (std::vector<std::wstring>{L"a", L"b", L"c"}));
  TVSORTCB sort{};
  sort.hParent = parent;
  sort.lpfnCompare = [](LPARAM a, LPARAM b, LPARAM descending) -> int {
    const int order = a < b ? -1 : (a > b ? 1 : 0);
    return descending ? -order : order;
  };
  sort.lParam = 1;
  EXPECT_TRUE(TreeView_SortChildrenCB(tree_, &sort, FALSE));
  EXPECT_EQ(ChildTexts(parent), (std::vector<std::wstring>{L"a", L"b", L"c"}));
  sort.lParam = 0;
  EXPECT_TRUE(TreeView_SortChildrenCB(tree_, &sort, FALSE));
  EXPECT_EQ(ChildTexts(parent), (std::vector<std::wstring>{L"c", L"b", L"a"}));
  sort.lpfnCompare = nullptr;
  EXPECT_FALSE(TreeView_SortChildrenCB(tree_, &sort, FALSE));
}

TEST_F(TreeViewTest, ExpandingCanBeRefusedByTheParent) {
  MakeTree(TVS_HASBUTTONS);
  BuildSample();
  answers_[TVN_ITEMEXPANDINGW] = 1;
  EXPECT_FALSE(TreeView_Expand(tree_, a_, TVE_EXPAND));
  EXPECT_FALSE(State(a_, TVIS_EXPANDED));
  EXPECT_EQ(TreeView_GetNextVisible(tree_, a_), b_);
  EXPECT_EQ(NotificationsOf(TVN_ITEMEXPANDEDW).size(), 0u);

  answers_.clear();
  notifications_.clear();
  EXPECT_TRUE(TreeView_Expand(tree_, a_, TVE_EXPAND));
  EXPECT_EQ(State(a_, TVIS_EXPANDED | TVIS_EXPANDEDONCE), static_cast<UINT>(TVIS_EXPANDED | TVIS_EXPANDEDONCE));
  EXPECT_EQ(Codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
  EXPECT_EQ(NotificationsOf(TVN_ITEMEXPANDINGW)[0].tree.action, static_cast<UINT>(TVE_EXPAND));
  EXPECT_EQ(NotificationsOf(TVN_ITEMEXPANDINGW)[0].tree.itemNew.hItem, a_);
  EXPECT_EQ(TreeView_GetNextVisible(tree_, a_), a1_);
}

TEST_F(TreeViewTest, ExpandCodesOnItemsWithAndWithoutChildren) {
  MakeTree(TVS_HASBUTTONS);
  BuildSample();
  EXPECT_FALSE(TreeView_Expand(tree_, b_, TVE_EXPAND)) << "nothing to expand";
  EXPECT_TRUE(TreeView_Expand(tree_, a_, TVE_TOGGLE));
  EXPECT_TRUE(State(a_, TVIS_EXPANDED));
  EXPECT_TRUE(TreeView_Expand(tree_, a_, TVE_TOGGLE));
  EXPECT_FALSE(State(a_, TVIS_EXPANDED));
  notifications_.clear();
  EXPECT_TRUE(TreeView_Expand(tree_, a_, TVE_COLLAPSE | TVE_COLLAPSERESET));
  EXPECT_EQ(TreeView_GetChild(tree_, a_), nullptr);
  EXPECT_EQ(NotificationsOf(TVN_DELETEITEMW).size(), 3u);
  EXPECT_EQ(State(a_, TVIS_EXPANDEDONCE), 0u);
}

TEST_F(TreeViewTest, CollapsingMovesTheSelectionOutOfTheHiddenBranch) {
  MakeTree(TVS_HASBUTTONS);
  BuildSample();
  TreeView_SelectItem(tree_, a1a_);  // expands A and A1 to show it
  EXPECT_TRUE(State(a_, TVIS_EXPANDED));
  EXPECT_TRUE(State(a1_, TVIS_EXPANDED));
  TreeView_Expand(tree_, a_, TVE_COLLAPSE);
  EXPECT_EQ(TreeView_GetSelection(tree_), a_);
}

TEST_F(TreeViewTest, NextItemWalksEveryRelation) {
  MakeTree(TVS_HASBUTTONS);
  BuildSample();
  TreeView_Expand(tree_, a_, TVE_EXPAND);
  TreeView_SelectItem(tree_, a2_);
  TreeView_SelectDropTarget(tree_, b_);
  struct Case {
    UINT code;
    HTREEITEM from;
    HTREEITEM expected;
  };
  const Case cases[] = {
      {TVGN_ROOT, nullptr, a_},         {TVGN_NEXT, a_, b_},
      {TVGN_NEXT, c_, nullptr},         {TVGN_PREVIOUS, b_, a_},
      {TVGN_PREVIOUS, a_, nullptr},     {TVGN_PARENT, a1a_, a1_},
      {TVGN_PARENT, a_, nullptr},       {TVGN_CHILD, a_, a1_},
      {TVGN_CHILD, TVI_ROOT, a_},       {TVGN_CHILD, b_, nullptr},
      {TVGN_FIRSTVISIBLE, nullptr, a_}, {TVGN_NEXTVISIBLE, a1_, a2_},
      {TVGN_NEXTVISIBLE, a_, a1_},      {TVGN_NEXTVISIBLE, c_, nullptr},
      {TVGN_PREVIOUSVISIBLE, b_, a2_},  {TVGN_PREVIOUSVISIBLE, a_, nullptr},
      {TVGN_NEXTVISIBLE, a1a_, nullptr}, {TVGN_LASTVISIBLE, nullptr, c_},
      {TVGN_CARET, nullptr, a2_},       {TVGN_DROPHILITE, nullptr, b_},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TreeView_GetNextItem(tree_, c.from, c.code), c.expected) << "code " << c.code;
  }
  EXPECT_EQ(State(b_, TVIS_DROPHILITED), static_cast<UINT>(TVIS_DROPHILITED));
}

TEST_F(TreeViewTest, ItemFieldsRoundTripAndCallbacksAskTheParent) {
  MakeTree(0);
  TVINSERTSTRUCTW insert{};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
  insert.item.pszText = LPSTR_TEXTCALLBACKW;
  insert.item.iImage = 3;
  insert.item.iSelectedImage = 4;
  insert.item.lParam = static_cast<LPARAM>(0x7FFF12345678LL);
  insert.item.state = TVIS_BOLD;
  insert.item.stateMask = TVIS_BOLD;
  insert.item.cChildren = 1;
  HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  ASSERT_NE(item, nullptr);
  parent_.SetHandler([](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_NOTIFY) return std::nullopt;
    auto* info = reinterpret_cast<NMTVDISPINFOW*>(lParam);
    if (info->hdr.code == TVN_GETDISPINFOW && (info->item.mask & TVIF_TEXT)) {
      wcsncpy(info->item.pszText, L"from the owner", info->item.cchTextMax);
    }
    return 0;
  });
  wchar_t buffer[8] = {};
  TVITEMW record{};
  record.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
  record.hItem = item;
  record.pszText = buffer;
  record.cchTextMax = 8;
  record.stateMask = 0xFFFF;
  ASSERT_TRUE(SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record)));
  EXPECT_EQ(std::wstring(buffer), L"from th") << "cut to the caller's buffer";
  EXPECT_EQ(record.iImage, 3);
  EXPECT_EQ(record.iSelectedImage, 4);
  EXPECT_EQ(record.lParam, static_cast<LPARAM>(0x7FFF12345678LL));
  EXPECT_EQ(record.state, static_cast<UINT>(TVIS_BOLD));
  EXPECT_EQ(record.cChildren, 1);
  EXPECT_TRUE(TreeView_Expand(tree_, item, TVE_EXPAND)) << "an item that says it has children expands";
}

TEST_F(TreeViewTest, DoubleClickOnALabelTogglesUnlessTheParentAnswers) {
  for (LRESULT answer : {LRESULT{0}, LRESULT{1}}) {
    SCOPED_TRACE(answer);
    MakeTree(TVS_HASBUTTONS);
    BuildSample();
    answers_[NM_DBLCLK] = answer;
    Park();
    Click(LabelCentre(a_), tree_);
    Click(LabelCentre(a_), tree_, qw::MouseKind::LeftDown, qw::MouseKind::LeftUp);
    EXPECT_EQ(NotificationsOf(NM_DBLCLK).size(), 1u);
    EXPECT_EQ(State(a_, TVIS_EXPANDED) != 0, answer == 0);
    DestroyWindow(tree_);
    notifications_.clear();
  }
}

TEST_F(TreeViewTest, AClickOnTheButtonTogglesWithoutSelecting) {
  MakeTree(TVS_HASBUTTONS | TVS_LINESATROOT);
  BuildSample();
  const RECT label = LabelRect(a_);
  const POINT button{label.left - static_cast<int>(TreeView_GetIndent(tree_)) / 2, (label.top + label.bottom) / 2};
  Click(button, tree_);
  EXPECT_TRUE(State(a_, TVIS_EXPANDED));
  EXPECT_EQ(TreeView_GetSelection(tree_), nullptr);
  Park();
  Click(button, tree_);
  EXPECT_FALSE(State(a_, TVIS_EXPANDED));
}

TEST_F(TreeViewTest, EnsureVisibleExpandsAncestorsAndScrolls) {
  MakeTree(TVS_HASBUTTONS, 200, 100);
  const int rows = static_cast<int>(TreeView_GetVisibleCount(tree_));
  ASSERT_GT(rows, 1);
  HTREEITEM parent = nullptr;
  for (int i = 0; i < rows * 3; ++i) parent = Insert(L"row");
  HTREEITEM deep = Insert(L"deep", parent);
  EXPECT_TRUE(TreeView_EnsureVisible(tree_, deep));
  EXPECT_TRUE(State(parent, TVIS_EXPANDED));
  qt::PumpUntilIdle();
  HTREEITEM first = TreeView_GetFirstVisible(tree_);
  EXPECT_NE(first, TreeView_GetRoot(tree_));
  RECT rect{};
  ASSERT_TRUE(TreeView_GetItemRect(tree_, deep, &rect, FALSE));
  RECT client;
  GetClientRect(tree_, &client);
  EXPECT_GE(rect.top, 0);
  EXPECT_LE(rect.bottom, client.bottom);
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(tree_, SB_VERT, &info));
  EXPECT_EQ(info.nMax, rows * 3);  // rows*3 top-level items and one child
  EXPECT_EQ(static_cast<int>(info.nPage), rows);
  EXPECT_EQ(info.nPos, rows * 3 + 1 - rows);

  SendMessageW(tree_, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(TreeView_GetFirstVisible(tree_), TreeView_GetRoot(tree_));
  SendMessageW(tree_, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(TreeView_GetFirstVisible(tree_), TreeView_GetNextSibling(tree_, TreeView_GetRoot(tree_)));
  TreeView_Select(tree_, deep, TVGN_FIRSTVISIBLE);
  EXPECT_EQ(TreeView_GetFirstVisible(tree_), TreeView_GetNextVisible(tree_, TreeView_GetPrevVisible(tree_, first)));
}

TEST_F(TreeViewTest, CustomDrawAsksForEveryPaintedRow) {
  struct Drawn {
    DWORD stage;
    DWORD_PTR item;
    int level;
  };
  std::vector<Drawn> drawn;
  MakeTree(TVS_HASBUTTONS);
  BuildSample();
  TreeView_Expand(tree_, a_, TVE_EXPAND);
  parent_.SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_NOTIFY) return std::nullopt;
    auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(lParam);
    if (draw->nmcd.hdr.code != NM_CUSTOMDRAW) return 0;
    drawn.push_back({draw->nmcd.dwDrawStage, draw->nmcd.dwItemSpec, draw->iLevel});
    return draw->nmcd.dwDrawStage == CDDS_PREPAINT ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
  });
  InvalidateRect(tree_, nullptr, TRUE);
  qt::PumpUntilIdle();
  ASSERT_EQ(drawn.size(), 6u);  // pre-paint and five rows (A1a stays hidden)
  EXPECT_EQ(drawn[0].stage, static_cast<DWORD>(CDDS_PREPAINT));
  EXPECT_EQ(drawn[1].stage, static_cast<DWORD>(CDDS_ITEMPREPAINT));
  EXPECT_EQ(drawn[1].item, reinterpret_cast<DWORD_PTR>(a_));
  EXPECT_EQ(drawn[2].item, reinterpret_cast<DWORD_PTR>(a1_));
  EXPECT_EQ(drawn[2].level, 1);
  EXPECT_EQ(drawn[4].level, 0);
}

TEST_F(TreeViewTest, ColoursIndentAndItemHeightAreKept) {
  MakeTree(0);
  TreeView_SetBkColor(tree_, RGB(1, 2, 3));
  EXPECT_EQ(TreeView_GetBkColor(tree_), RGB(1, 2, 3));
  TreeView_SetTextColor(tree_, RGB(4, 5, 6));
  EXPECT_EQ(TreeView_GetTextColor(tree_), RGB(4, 5, 6));
  TreeView_SetLineColor(tree_, RGB(7, 8, 9));
  EXPECT_EQ(TreeView_GetLineColor(tree_), RGB(7, 8, 9));
  TreeView_SetIndent(tree_, 25);
  EXPECT_EQ(TreeView_GetIndent(tree_), 25u);
  TreeView_SetItemHeight(tree_, 31);
  EXPECT_EQ(TreeView_GetItemHeight(tree_), 30) << "odd heights round down to even";
  HTREEITEM item = Insert(L"tall");
  RECT row{};
  TreeView_GetItemRect(tree_, item, &row, FALSE);
  EXPECT_EQ(row.bottom - row.top, 30);
  TreeView_SetBkColor(tree_, RGB(0, 0xFF, 0));
  qt::PumpUntilIdle();
}

TEST_F(TreeViewTest, ATooltipIsMadeUnlessTheStyleSaysNo) {
  MakeTree(0);
  HWND tip = TreeView_GetToolTips(tree_);
  ASSERT_NE(tip, nullptr);
  wchar_t className[64] = {};
  GetClassNameW(tip, className, 64);
  EXPECT_EQ(std::wstring(className), TOOLTIPS_CLASSW);
  DestroyWindow(tree_);
  EXPECT_FALSE(IsWindow(tip));
  MakeTree(TVS_NOTOOLTIPS);
  EXPECT_EQ(TreeView_GetToolTips(tree_), nullptr);
}

TEST_F(TreeViewTest, DraggingAnItemAsksTheParentToBeginADrag) {
  MakeTree(TVS_HASBUTTONS);
  BuildSample();
  POINT start = LabelCentre(b_);
  ClientToScreen(tree_, &start);
  qw::InjectMouse(qw::MouseKind::LeftDown, start.x, start.y);
  qw::InjectMouse(qw::MouseKind::Move, start.x + 20, start.y + 20, MK_LBUTTON);
  qw::InjectMouse(qw::MouseKind::LeftUp, start.x + 20, start.y + 20);
  qt::PumpUntilIdle();
  const auto drags = NotificationsOf(TVN_BEGINDRAGW);
  ASSERT_EQ(drags.size(), 1u);
  EXPECT_EQ(drags[0].tree.itemNew.hItem, b_);
  EXPECT_EQ(NotificationsOf(NM_CLICK).size(), 0u);
}

TEST_F(TreeViewTest, RightClickNotifiesWithoutSelecting) {
  MakeTree(0);
  BuildSample();
  Click(LabelCentre(b_), tree_, qw::MouseKind::RightDown, qw::MouseKind::RightUp);
  EXPECT_EQ(NotificationsOf(NM_RCLICK).size(), 1u);
  EXPECT_EQ(TreeView_GetSelection(tree_), nullptr);
}

}  // namespace

namespace {

TEST_F(TreeViewTest, ALabelCutOffByTheWindowShowsWholeInTheTooltip) {
  MakeTree(0, 80, 100);
  HTREEITEM shortItem = Insert(L"ok");
  HTREEITEM longItem = Insert(L"a label far too long for this narrow tree");
  HWND tip = TreeView_GetToolTips(tree_);
  ASSERT_NE(tip, nullptr);
  auto hover = [&](HTREEITEM item) {
    POINT at = LabelCentre(item);
    at.x = std::min<LONG>(at.x, 40);
    ClientToScreen(tree_, &at);
    qw::InjectMouse(qw::MouseKind::Move, at.x, at.y);
    qt::PumpFor(1000);
  };
  hover(shortItem);
  EXPECT_FALSE(IsWindowVisible(tip)) << "a label that fits needs no tip";
  hover(longItem);
  ASSERT_TRUE(IsWindowVisible(tip));
  wchar_t shown[128] = {};
  GetWindowTextW(tip, shown, 128);
  EXPECT_EQ(std::wstring(shown), L"a label far too long for this narrow tree");
  Park();
  qt::PumpFor(200);
  EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(TreeViewTest, TheWheelScrollsThreeRowsPerNotch) {
  MakeTree(0, 200, 100);
  std::vector<HTREEITEM> items;
  for (int i = 0; i < 30; ++i) items.push_back(Insert(L"row"));
  qt::PumpUntilIdle();
  SendMessageW(tree_, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(TreeView_GetFirstVisible(tree_), items[3]);
  SendMessageW(tree_, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), 0);
  EXPECT_EQ(TreeView_GetFirstVisible(tree_), items[3]) << "half a notch waits for the other half";
  SendMessageW(tree_, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), 0);
  EXPECT_EQ(TreeView_GetFirstVisible(tree_), items[0]);
}

}  // namespace

namespace {

TEST_F(TreeViewTest, BackgroundAndSelectionColoursArePainted) {
  MakeTree(TVS_SHOWSELALWAYS);
  HTREEITEM plain = Insert(L"plain");
  HTREEITEM chosen = Insert(L"chosen");
  TreeView_SetBkColor(tree_, RGB(0, 200, 0));
  TreeView_SelectItem(tree_, chosen);
  struct Case {
    const char* name;
    bool focused;
    COLORREF selectedBack;
  };
  for (const Case& c : {Case{"focused", true, GetSysColor(COLOR_HIGHLIGHT)},
                        Case{"unfocused", false, GetSysColor(COLOR_BTNFACE)}}) {
    SetFocus(c.focused ? tree_ : parent_.hwnd());
    InvalidateRect(tree_, nullptr, TRUE);
    qt::PumpUntilIdle();
    HDC dc = GetDC(tree_);
    const RECT plainLabel = LabelRect(plain);
    const RECT chosenLabel = LabelRect(chosen);
    EXPECT_EQ(GetPixel(dc, plainLabel.right + 10, (plainLabel.top + plainLabel.bottom) / 2), RGB(0, 200, 0)) << c.name;
    EXPECT_EQ(GetPixel(dc, chosenLabel.left + 1, (chosenLabel.top + chosenLabel.bottom) / 2), c.selectedBack) << c.name;
    ReleaseDC(tree_, dc);
  }
}

}  // namespace

namespace {

TEST_F(TreeViewTest, SingleExpandOpensTheClickedBranchAndClosesThePreviousOne) {
  MakeTree(TVS_HASBUTTONS | TVS_SINGLEEXPAND);
  BuildSample();
  HTREEITEM b1 = Insert(L"B1", b_);
  Click(LabelCentre(a_), tree_);
  EXPECT_TRUE(State(a_, TVIS_EXPANDED));
  Park();
  Click(LabelCentre(b_), tree_);
  EXPECT_EQ(TreeView_GetSelection(tree_), b_);
  EXPECT_TRUE(State(b_, TVIS_EXPANDED));
  EXPECT_FALSE(State(a_, TVIS_EXPANDED));
  EXPECT_EQ(TreeView_GetNextVisible(tree_, b_), b1);
}

}  // namespace
