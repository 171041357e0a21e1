#include <algorithm>

#include "ListsFixture.h"

namespace {

class ListBoxTest : public ListsFixture {
 protected:
  HWND MakeList(DWORD style, const std::vector<std::wstring>& texts = {}) {
    HWND list = Make(L"LISTBOX", style, 10, 10, 200, 160);
    AddStrings(list, LB_ADDSTRING, texts);
    parent_.Clear();
    return list;
  }

  static std::vector<std::wstring> Items(HWND list) {
    std::vector<std::wstring> texts;
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      std::wstring text(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)), L'\0');
      SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
      texts.push_back(text);
    }
    return texts;
  }

  static std::vector<int> Selected(HWND list) {
    std::vector<int> indexes(64);
    const auto count = SendMessageW(list, LB_GETSELITEMS, indexes.size(), reinterpret_cast<LPARAM>(indexes.data()));
    indexes.resize(count < 0 ? 0 : static_cast<size_t>(count));
    return indexes;
  }

  // Client point in the middle of item `index`.
  static POINT ItemCentre(HWND list, int index) {
    RECT rect{};
    SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }

  static void ClickItem(HWND list, int index, qt::Modifiers modifiers = 0) {
    const POINT point = ItemCentre(list, index);
    qt::Click(list, point.x, point.y, modifiers);
  }
};

TEST_F(ListBoxTest, SortedListsInsertInCaseInsensitiveOrderAndReportTheIndex) {
  HWND list = MakeList(LBS_SORT | LBS_HASSTRINGS);
  struct Case {
    const wchar_t* text;
    LRESULT index;
  } cases[] = {{L"delta", 0}, {L"Alpha", 0}, {L"charlie", 1}, {L"bravo", 1}, {L"ALPHA", 1}, {L"echo", 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.text)), c.index) << c.text;
  }
  EXPECT_EQ(Items(list), (std::vector<std::wstring>{L"Alpha", L"ALPHA", L"bravo", L"charlie", L"delta", L"echo"}));
  // Inserting at a position ignores the order; past the end fails.
  EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(L"zulu")), 0);
  EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 99, reinterpret_cast<LPARAM>(L"x")), LB_ERR);
  EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, -1, reinterpret_cast<LPARAM>(L"last")), 7);
}

TEST_F(ListBoxTest, FindingStartsAfterTheGivenItemAndWraps) {
  HWND list = MakeList(0, {L"Apple", L"apricot", L"banana", L"Avocado", L"apple"});
  struct Case {
    UINT message;
    int start;
    const wchar_t* text;
    LRESULT expected;
  } cases[] = {
      {LB_FINDSTRING, -1, L"ap", 0},       {LB_FINDSTRING, 0, L"AP", 1},          {LB_FINDSTRING, 1, L"ap", 4},
      {LB_FINDSTRING, 4, L"ap", 0},        {LB_FINDSTRING, -1, L"av", 3},         {LB_FINDSTRING, -1, L"x", LB_ERR},
      {LB_FINDSTRING, 99, L"b", 2},        {LB_FINDSTRINGEXACT, -1, L"APPLE", 0}, {LB_FINDSTRINGEXACT, 0, L"apple", 4},
      {LB_FINDSTRINGEXACT, -1, L"app", LB_ERR},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SendMessageW(list, c.message, c.start, reinterpret_cast<LPARAM>(c.text)), c.expected)
        << "start " << c.start;
  }
  EXPECT_EQ(SendMessageW(list, LB_SELECTSTRING, 2, reinterpret_cast<LPARAM>(L"a")), 3);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 3);
}

TEST_F(ListBoxTest, MessagesOutsideTheItemsOrTheSelectionModeFail) {
  HWND single = MakeList(0, {L"one", L"two"});
  wchar_t buffer[16] = {};
  RECT rect{};
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  } cases[] = {
      {LB_GETTEXT, 2, reinterpret_cast<LPARAM>(buffer)}, {LB_GETTEXTLEN, static_cast<WPARAM>(-1), 0},
      {LB_DELETESTRING, 5, 0},                           {LB_GETITEMDATA, 2, 0},
      {LB_SETITEMDATA, 2, 7},                            {LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&rect)},
      {LB_SETSEL, TRUE, 0},                              {LB_GETSELCOUNT, 0, 0},
      {LB_SETCURSEL, 2, 0},                              {LB_SETTOPINDEX, 9, 0},
      {LB_ADDSTRING, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SendMessageW(single, c.message, c.wParam, c.lParam), LB_ERR) << std::hex << c.message;
  }
  EXPECT_EQ(SendMessageW(single, LB_GETCOUNT, 0, 0), 2);
}

TEST_F(ListBoxTest, ItemDataIsPointerSized) {
  HWND list = MakeList(0, {L"one"});
  const LPARAM data = static_cast<LPARAM>(0x123456789ABCLL);
  EXPECT_EQ(SendMessageW(list, LB_SETITEMDATA, 0, data), LB_OKAY);
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 0, 0), data);
}

TEST_F(ListBoxTest, DeletingItemsKeepsTheSelectionOnTheSameItemAndTellsTheOwnerOfItemData) {
  HWND list = MakeList(0, {L"a", L"b", L"c", L"d"});
  SendMessageW(list, LB_SETITEMDATA, 0, 77);
  SendMessageW(list, LB_SETCURSEL, 2, 0);
  EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
  ASSERT_EQ(parent_.Count(WM_DELETEITEM), 1u);
  SendMessageW(list, LB_DELETESTRING, 1, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(Items(list), (std::vector<std::wstring>{L"b", L"d"}));
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(parent_.Count(WM_DELETEITEM), 1u);  // the others had no data
}

TEST_F(ListBoxTest, ExtendedSelectionFollowsControlAndShiftClicks) {
  HWND list = MakeList(LBS_EXTENDEDSEL | LBS_NOTIFY, {L"0", L"1", L"2", L"3", L"4", L"5", L"6"});
  struct Step {
    int item;
    qt::Modifiers modifiers;
    std::vector<int> selected;
  } steps[] = {
      {1, 0, {1}},
      {3, MOD_CONTROL, {1, 3}},
      {5, MOD_SHIFT, {3, 4, 5}},
      {0, MOD_SHIFT | MOD_CONTROL, {0, 1, 2, 3, 4, 5}},
      {2, MOD_CONTROL, {0, 1, 3, 4, 5}},
      {6, 0, {6}},
  };
  for (const auto& step : steps) {
    ClickItem(list, step.item, step.modifiers);
    clock_.Advance(1000);  // no double clicks
    EXPECT_EQ(Selected(list), step.selected) << "after clicking " << step.item;
  }
  EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageW(list, LB_GETCARETINDEX, 0, 0), 6);
  EXPECT_EQ(CommandCount(LBN_SELCHANGE), 6u);
}

TEST_F(ListBoxTest, MultipleSelectionTogglesEachClickedItem) {
  HWND list = MakeList(LBS_MULTIPLESEL, {L"0", L"1", L"2"});
  ClickItem(list, 0);
  clock_.Advance(1000);
  ClickItem(list, 2);
  clock_.Advance(1000);
  EXPECT_EQ(Selected(list), (std::vector<int>{0, 2}));
  ClickItem(list, 0);
  EXPECT_EQ(Selected(list), (std::vector<int>{2}));
  EXPECT_EQ(SendMessageW(list, LB_SELITEMRANGE, TRUE, MAKELPARAM(0, 1)), LB_OKAY);
  EXPECT_EQ(Selected(list), (std::vector<int>{0, 1, 2}));
  SendMessageW(list, LB_SETSEL, FALSE, -1);
  EXPECT_EQ(Selected(list), std::vector<int>{});
}

TEST_F(ListBoxTest, ItemFromPointGivesTheRowAndWhetherThePointIsOutside) {
  HWND list = MakeList(LBS_NOINTEGRALHEIGHT, {L"0", L"1", L"2"});
  const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(height, 0);
  struct Case {
    int y;
    int index;
    int outside;
  } cases[] = {{0, 0, 0}, {height - 1, 0, 0}, {height, 1, 0}, {2 * height + height / 2, 2, 0}, {3 * height + 5, 2, 1}};
  for (const auto& c : cases) {
    const LRESULT answer = SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, c.y));
    EXPECT_EQ(LOWORD(answer), c.index) << "y " << c.y;
    EXPECT_EQ(HIWORD(answer), c.outside) << "y " << c.y;
  }
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndLettersJumpToTheNextMatchingItem) {
  HWND list = MakeList(LBS_NOTIFY | WS_VSCROLL,
                       {L"apple", L"banana", L"cherry", L"cranberry", L"date", L"elder", L"fig", L"grape", L"kiwi",
                        L"lemon", L"lime", L"mango", L"nut", L"olive", L"peach"});
  SetFocus(list);
  qt::PumpUntilIdle();
  struct Step {
    UINT vk;
    wchar_t letter;
    int selected;
  } steps[] = {{VK_DOWN, 0, 0}, {VK_DOWN, 0, 1}, {0, L'c', 2},  {0, L'C', 3},     {0, L'c', 2},  {VK_END, 0, 14},
               {VK_UP, 0, 13},  {VK_HOME, 0, 0}, {0, L'z', 0},  {0, L'l', 9},     {0, L'l', 10}, {0, L'l', 9}};
  for (const auto& step : steps) {
    if (step.vk) {
      qt::Key(step.vk);
    } else {
      qw::InjectChar(step.letter);
      qt::PumpUntilIdle();
    }
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), step.selected)
        << "key " << step.vk << " letter " << static_cast<int>(step.letter);
  }
  EXPECT_EQ(CommandCount(LBN_SELCHANGE), 11u);  // 'z' matches nothing
}

TEST_F(ListBoxTest, TheScrollBarFollowsTheTopIndex) {
  HWND list = MakeList(WS_VSCROLL);
  for (int i = 0; i < 30; ++i) {
    const std::wstring text = L"item " + std::to_wstring(i);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  RECT client{};
  GetClientRect(list, &client);
  const int rows = client.bottom / static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  SetFocus(list);
  qt::Key(VK_END);
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 30 - rows);
  SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
  EXPECT_EQ(info.nMax, 29);
  EXPECT_EQ(static_cast<int>(info.nPage), rows);
  EXPECT_EQ(info.nPos, 30 - rows);
  SendMessageW(list, WM_VSCROLL, SB_TOP, 0);
  SendMessageW(list, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 1);
  SendMessageW(list, LB_SETTOPINDEX, 29, 0);  // never past the last full page
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 30 - rows);
  RECT rect{};
  SendMessageW(list, LB_GETITEMRECT, 30 - rows, reinterpret_cast<LPARAM>(&rect));
  EXPECT_EQ(rect.top, 0);
}

TEST_F(ListBoxTest, TheHorizontalExtentSetsTheHorizontalScrollRange) {
  HWND list = MakeList(WS_HSCROLL | LBS_NOINTEGRALHEIGHT, {L"wide"});
  SendMessageW(list, LB_SETHORIZONTALEXTENT, 500, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), 500);
  RECT client{};
  GetClientRect(list, &client);
  SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(list, SB_HORZ, &info));
  EXPECT_EQ(info.nMax, 499);
  EXPECT_EQ(static_cast<int>(info.nPage), client.right);
  SendMessageW(list, WM_HSCROLL, SB_RIGHT, 0);
  RECT rect{};
  SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rect));
  EXPECT_EQ(rect.left, client.right - 500);
  EXPECT_EQ(rect.right - rect.left, 500);
  SendMessageW(list, WM_HSCROLL, SB_LEFT, 0);
  SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rect));
  EXPECT_EQ(rect.left, 0);
}

TEST_F(ListBoxTest, WithoutNoIntegralHeightTheListShowsWholeRows) {
  HWND list = MakeList(0);
  RECT client{};
  GetClientRect(list, &client);
  const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  EXPECT_EQ(client.bottom % height, 0);
}

TEST_F(ListBoxTest, OwnerDrawnListsAreMeasuredThenDrawnByTheOwner) {
  parent_.SetHandler([](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_MEASUREITEM) {
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 21;
      return TRUE;
    }
    return std::nullopt;
  });
  HWND list = Make(L"LISTBOX", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 10, 10, 200, 160);
  AddStrings(list, LB_ADDSTRING, {L"one", L"two"});
  UpdateWindow(list);
  qt::PumpUntilIdle();
  const auto ids = parent_.MessageIds();
  const auto measure = std::find(ids.begin(), ids.end(), WM_MEASUREITEM);
  const auto draw = std::find(ids.begin(), ids.end(), WM_DRAWITEM);
  ASSERT_NE(measure, ids.end());
  ASSERT_NE(draw, ids.end());
  EXPECT_LT(measure - ids.begin(), draw - ids.begin());
  EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 21);
  EXPECT_EQ(parent_.Count(WM_DRAWITEM), 2u);
}

TEST_F(ListBoxTest, VariableOwnerDrawnItemsAreMeasuredOneByOne) {
  auto measured = std::make_shared<std::vector<UINT>>();
  parent_.SetHandler([measured](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_MEASUREITEM) return std::nullopt;
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    measured->push_back(measure->itemID);
    measure->itemHeight = 10 + 5 * measure->itemID;
    return TRUE;
  });
  HWND list = Make(L"LISTBOX", LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, 10, 10, 200, 160);
  AddStrings(list, LB_ADDSTRING, {L"a", L"b", L"c"});
  EXPECT_EQ(*measured, (std::vector<UINT>{0, 1, 2}));
  RECT rect{};
  SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rect));
  EXPECT_EQ(rect.top, 25);
  EXPECT_EQ(rect.bottom, 45);
  EXPECT_EQ(LOWORD(SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(3, 24))), 1);
}

TEST_F(ListBoxTest, DoubleClickAndFocusAreReported) {
  HWND list = MakeList(LBS_NOTIFY, {L"a", L"b"});
  const POINT point = ItemCentre(list, 1);
  qt::DoubleClick(list, point.x, point.y);
  EXPECT_EQ(CommandCount(LBN_DBLCLK), 1u);
  EXPECT_EQ(CommandCount(LBN_SETFOCUS), 1u);
  SetFocus(parent_.hwnd());
  EXPECT_EQ(CommandCount(LBN_KILLFOCUS), 1u);
}

TEST_F(ListBoxTest, SelectedRowsAreFilledWithTheHighlightColour) {
  HWND list = MakeList(LBS_MULTIPLESEL | LBS_NOINTEGRALHEIGHT, {L"a", L"b", L"c"});
  SendMessageW(list, LB_SETSEL, TRUE, 0);
  SendMessageW(list, LB_SETSEL, TRUE, 2);
  UpdateWindow(list);
  HDC dc = GetDC(list);
  for (int index = 0; index < 3; ++index) {
    RECT rect{};
    SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
    const COLORREF expected = GetSysColor(index == 1 ? COLOR_WINDOW : COLOR_HIGHLIGHT);
    EXPECT_EQ(GetPixel(dc, rect.right - 10, (rect.top + rect.bottom) / 2), expected) << "item " << index;
  }
  ReleaseDC(list, dc);
}

TEST_F(ListBoxTest, TheParentsColourMessageGivesTheBackground) {
  HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
  parent_.SetHandler([brush](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_CTLCOLORLISTBOX) return reinterpret_cast<LRESULT>(brush);
    return std::nullopt;
  });
  HWND list = MakeList(LBS_NOINTEGRALHEIGHT, {L"a"});
  InvalidateRect(list, nullptr, TRUE);
  UpdateWindow(list);
  HDC dc = GetDC(list);
  EXPECT_EQ(GetPixel(dc, 100, 150), RGB(10, 200, 30));
  ReleaseDC(list, dc);
  EXPECT_GE(parent_.Count(WM_CTLCOLORLISTBOX), 1u);
  DestroyWindow(list);
  DeleteObject(brush);
}

}  // namespace
