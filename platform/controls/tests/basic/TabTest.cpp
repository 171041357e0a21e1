/*
 * Tests the tab control's items, selection, keys, geometry and owner drawing. MakeTabs builds a
 * control with numbered items and then hooks the parent, so that selection notifications sent
 * afterwards are collected while the tests send messages or inject clicks and keys. The parent's
 * answer to TCN_SELCHANGING can be switched to a refusal, which lets a test check both outcomes of
 * a change. Geometry tests compare the control's answers with each other rather than with fixed
 * pixel positions where fonts would matter.
 */
#include <optional>
#include <string>

#include "BasicFixture.h"

namespace {

class TabTest : public BasicFixture {
 protected:
  // Creates a tab control `width` pixels wide and 150 high and inserts one item per name, with 100
  // + index as its data. The records are cleared and the handler is set after the inserts, so a
  // test starts with empty lists. The handler captures `this`, so it must not be called after the
  // fixture is gone.
  HWND MakeTabs(DWORD style, std::initializer_list<const wchar_t*> names, int width = 300) {
    HWND tab = Make(WC_TABCONTROLW, style, 1, RECT{10, 10, 10 + width, 160});
    int index = 0;
    for (const wchar_t* name : names) {
      TCITEMW item{};
      item.mask = TCIF_TEXT | TCIF_PARAM;
      item.pszText = const_cast<LPWSTR>(name);
      item.lParam = 100 + index;
      SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(index++), reinterpret_cast<LPARAM>(&item));
    }
    parent_.Clear();
    notifications_.clear();
    // The records die with the call: read them while they are sent.
    parent_.SetHandler([this, tab](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
      if (message != WM_NOTIFY) return std::nullopt;
      const UINT code = reinterpret_cast<NMHDR*>(lParam)->code;
      // Other notifications are left unanswered and out of the list, so tests can compare the list
      // exactly.
      if (code != TCN_SELCHANGING && code != TCN_SELCHANGE) return std::nullopt;
      notifications_.push_back(code);
      if (code != TCN_SELCHANGING) return 0;
      // Asks the control in the middle of the notification, which shows whether the selection is
      // still the old one at that time.
      selectedWhileAsked_.push_back(static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0)));
      // A nonzero answer to TCN_SELCHANGING refuses the change.
      return refuseChange_ ? TRUE : FALSE;
    });
    return tab;
  }

  std::vector<UINT> TabNotifications() const { return notifications_; }

  std::vector<UINT> notifications_;
  std::vector<int> selectedWhileAsked_;
  // Read when the notification arrives, not when the handler is set, so a test may change it after
  // MakeTabs.
  bool refuseChange_ = false;

  // A point inside item `index`, in screen coordinates.
  static POINT OnItem(HWND tab, int index) {
    RECT r{};
    // The rectangle comes back in the tab control's client coordinates, hence the conversion of
    // its centre below.
    SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(tab, &p);
    return p;
  }
};

TEST_F(TabTest, ItemsKeepTheirTextAndDataAndTheSelectionFollowsInsertsAndDeletes) {
  HWND tab = MakeTabs(0, {L"One", L"Two", L"Three"});
  EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
  wchar_t text[4] = {};
  // The size of 4 includes the terminator, which leaves room for three characters of "Three".
  TCITEMW item{TCIF_TEXT | TCIF_PARAM, 0, 0, text, 4, 0, 0};
  ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMW, 2, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::wstring(text), L"Thr");  // cut to the caller's buffer
  EXPECT_EQ(item.lParam, 102);
  EXPECT_FALSE(SendMessageW(tab, TCM_GETITEMW, 3, reinterpret_cast<LPARAM>(&item)));

  struct Step {
    UINT message;
    WPARAM index;
    LRESULT answer;
    int count;
    int selected;
  };
  // The rows form one sequence that starts with 3 items and item 0 selected. TCM_SETCURSEL answers
  // the previous selection, or -1 for a bad index. An insert at 0 pushes the selection from 2 to
  // 3, and an insert at 99 is appended at 4. Deleting item 1 pulls the selection back to 2, and
  // deleting the selected item leaves none, which is -1.
  const Step steps[] = {
      {TCM_SETCURSEL, 2, 0, 3, 2},  {TCM_SETCURSEL, 7, -1, 3, 2},  {TCM_INSERTITEMW, 0, 0, 4, 3},
      {TCM_INSERTITEMW, 99, 4, 5, 3}, {TCM_DELETEITEM, 1, TRUE, 4, 2}, {TCM_DELETEITEM, 2, TRUE, 3, -1},
      {TCM_DELETEITEM, 9, FALSE, 3, -1}, {TCM_DELETEALLITEMS, 0, TRUE, 0, -1},
  };
  TCITEMW added{TCIF_TEXT, 0, 0, const_cast<LPWSTR>(L"New"), 0, 0, 0};
  for (const Step& s : steps) {
    const LPARAM lParam = s.message == TCM_INSERTITEMW ? reinterpret_cast<LPARAM>(&added) : 0;
    EXPECT_EQ(SendMessageW(tab, s.message, s.index, lParam), s.answer) << s.message << " " << s.index;
    EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), s.count);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), s.selected) << s.message << " " << s.index;
  }
  // Selection changes made by messages are not announced to the parent, unlike those made by mouse
  // or keyboard.
  EXPECT_TRUE(TabNotifications().empty());
}

TEST_F(TabTest, AClickAsksTheParentThenChangesTheSelection) {
  HWND tab = MakeTabs(0, {L"One", L"Two", L"Three"});
  Click(OnItem(tab, 2));
  EXPECT_EQ(TabNotifications(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
  EXPECT_EQ(selectedWhileAsked_, (std::vector<int>{0}));
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(GetFocus(), tab);
  Park();
  notifications_.clear();
  // Item 2 is selected already, so this click changes nothing and the parent is not asked.
  Click(OnItem(tab, 2));
  EXPECT_TRUE(TabNotifications().empty());
}

TEST_F(TabTest, ANonZeroSelChangingAnswerKeepsTheOldSelection) {
  HWND tab = MakeTabs(0, {L"One", L"Two"});
  refuseChange_ = true;
  Click(OnItem(tab, 1));
  EXPECT_EQ(TabNotifications(), (std::vector<UINT>{TCN_SELCHANGING}));
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
}

TEST_F(TabTest, KeysMoveTheSelection) {
  HWND tab = MakeTabs(0, {L"One", L"Two", L"Three"});
  SetFocus(tab);
  struct Case {
    std::vector<UINT> keys;  // pressed together, in order, then released
    int selected;
  };
  // The rows run on from each other. Right stops at the last item and Left at the first, while
  // Ctrl+Tab with Shift goes round: from 1 to 0, then from 0 to 2.
  const Case cases[] = {
      {{VK_RIGHT}, 1}, {{VK_RIGHT}, 2}, {{VK_RIGHT}, 2}, {{VK_HOME}, 0}, {{VK_LEFT}, 0},
      {{VK_CONTROL, VK_TAB}, 1}, {{VK_CONTROL, VK_SHIFT, VK_TAB}, 0}, {{VK_CONTROL, VK_SHIFT, VK_TAB}, 2},
  };
  for (const Case& c : cases) {
    for (UINT key : c.keys) qw::InjectKey(key, true);
    // Released in reverse order, so the modifiers are still down when the main key goes up.
    for (auto key = c.keys.rbegin(); key != c.keys.rend(); ++key) qw::InjectKey(*key, false);
    qt::PumpUntilIdle();
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), c.selected) << c.keys.back();
  }
  // Six of the eight rows change the selection; the third Right and the Left on item 0 do not.
  // Each change gives TCN_SELCHANGING and TCN_SELCHANGE, so 12 in all.
  EXPECT_EQ(notifications_.size(), 2u * 6u);
}

TEST_F(TabTest, HitTestAndItemRectsAgree) {
  HWND tab = MakeTabs(0, {L"One", L"Two"});
  RECT first{}, second{};
  SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  EXPECT_EQ(first.right, second.left);
  EXPECT_EQ(first.top, second.top);
  TCHITTESTINFO hit{{second.left + 2, second.top + 2}, 0};
  EXPECT_EQ(SendMessageW(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
  EXPECT_EQ(hit.flags, static_cast<UINT>(TCHT_ONITEMLABEL));
  // Still inside the 300 by 150 control, but well below the row of tabs.
  hit.pt = POINT{250, 100};
  EXPECT_EQ(SendMessageW(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
  EXPECT_EQ(hit.flags, static_cast<UINT>(TCHT_NOWHERE));
}

TEST_F(TabTest, AdjustRectMapsBetweenWindowAndDisplayBothWays) {
  for (DWORD style : {DWORD{0}, DWORD{TCS_BOTTOM}, DWORD{TCS_BUTTONS}}) {
    HWND tab = MakeTabs(style, {L"One", L"Two"});
    // The control's own size, with its origin at 0, 0. FALSE turns this window rectangle into the
    // display area.
    RECT r{0, 0, 300, 150};
    SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    RECT item{};
    SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    // With TCS_BOTTOM the tabs lie under the display area; otherwise they lie above it.
    if (style & TCS_BOTTOM) {
      EXPECT_LE(r.bottom, item.top) << style;
    } else {
      EXPECT_GE(r.top, item.bottom) << style;
    }
    EXPECT_LT(r.top, r.bottom);
    // TRUE goes the other way. The rectangle is passed on as the first call left it, so the two
    // conversions have to cancel out exactly.
    SendMessageW(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 150);
    DestroyWindow(tab);
  }
}

TEST_F(TabTest, FixedWidthAndMultiLineDecideTheRows) {
  struct Case {
    DWORD style;
    int width;
    LRESULT rows;
  };
  // Four tabs of 100 pixels need 400. At 300 wide, TCS_MULTILINE breaks them into two rows and
  // without it they stay in one; at 500 they fit into one row anyway.
  const Case cases[] = {
      {TCS_FIXEDWIDTH, 300, 1},
      {TCS_FIXEDWIDTH | TCS_MULTILINE, 300, 2},
      {TCS_FIXEDWIDTH | TCS_MULTILINE, 500, 1},
  };
  for (const Case& c : cases) {
    HWND tab = MakeTabs(c.style, {L"A", L"B", L"C", L"D"}, c.width);
    // Sent after the items are in, so the rows have to follow a later change of the tab size.
    SendMessageW(tab, TCM_SETITEMSIZE, 0, MAKELPARAM(100, 20));
    EXPECT_EQ(SendMessageW(tab, TCM_GETROWCOUNT, 0, 0), c.rows) << c.style << " " << c.width;
    RECT r{};
    SendMessageW(tab, TCM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.right - r.left, 100);
    EXPECT_EQ(r.bottom - r.top, 20);
    DestroyWindow(tab);
  }
}

TEST_F(TabTest, OwnerDrawnTabsAreDrawnByTheParentWithTheirData) {
  HWND tab = MakeTabs(TCS_OWNERDRAWFIXED, {L"One", L"Two"});
  std::vector<DRAWITEMSTRUCT> drawn;
  parent_.SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_DRAWITEM) drawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return std::nullopt;
  });
  InvalidateRect(tab, nullptr, TRUE);
  UpdateWindow(tab);
  ASSERT_EQ(drawn.size(), 2u);
  for (const DRAWITEMSTRUCT& d : drawn) {
    EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_TAB));
    // The parent is handed the lParam given at insertion, 100 + index. Item 0 is the selected one,
    // as nothing has changed the selection.
    EXPECT_EQ(d.itemData, 100 + d.itemID);
    EXPECT_EQ((d.itemState & ODS_SELECTED) != 0, d.itemID == 0);
  }
}

}  // namespace
