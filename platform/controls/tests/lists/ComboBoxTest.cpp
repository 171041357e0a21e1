/*
 * Runs the Win32 combo box through its window messages, injected keys, mouse clicks and painting,
 * and checks the answers against fixed expectations. Tests create a combo under the fixture's
 * parent window, drive it, then compare its selection and text with the notification codes the
 * parent recorded. Most of the work crosses between three windows: the combo, its list and, in
 * styles that have one, its edit. The recorded codes are shared by a whole test, so the parent's
 * record is cleared before a step whose exact notifications matter. Tests that replace a window
 * procedure or install a parent handler put back what they changed.
 */
#include <algorithm>

#include "qt/Screenshot.h"

#include "ListsFixture.h"

namespace {

class ComboBoxTest : public ListsFixture {
 protected:
  // The height of 200 covers the field and the list together, which later size checks rely on. The
  // record is cleared last, so a test counts only the notifications that come after the combo is
  // created and filled.
  HWND MakeCombo(DWORD style, const std::vector<std::wstring>& texts = {}) {
    HWND combo = Make(L"COMBOBOX", style, 20, 20, 180, 200);
    AddStrings(combo, CB_ADDSTRING, texts);
    parent_.Clear();
    return combo;
  }

  // GetComboBoxInfo refuses a structure whose cbSize is wrong, so the size is set before the call.
  // On failure the test is marked failed but still gets the zeroed structure back.
  static COMBOBOXINFO Info(HWND combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    EXPECT_TRUE(GetComboBoxInfo(combo, &info));
    return info;
  }

  static std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
  }

  // Clicks the middle of item `index` of the dropped list.
  static void ClickListItem(HWND list, int index) {
    // LB_GETITEMRECT answers in the list's client coordinates, which is also what the click is
    // given, so nothing has to be converted. The item must be scrolled into view, or its middle
    // lies outside the window.
    RECT rect{};
    SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
    qt::Click(list, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  }
};

// The search begins at the item after `start` and comes back round to include `start` itself. From
// 3, "nor" passes "east" at 4, wraps and finds "North" at 0. The exact search for "NORTH" from 0
// skips "NORTHWEST", which only begins with it, and returns to 0. A start of -1 begins at the
// first item.
TEST_F(ComboBoxTest, FindStringMatchesACaseInsensitivePrefixAfterTheStartAndWraps) {
  HWND combo = MakeCombo(CBS_DROPDOWNLIST, {L"North", L"nordic", L"South", L"NORTHWEST", L"east"});
  struct Case {
    UINT message;
    int start;
    const wchar_t* text;
    LRESULT expected;
  } cases[] = {
      {CB_FINDSTRING, -1, L"nor", 0},   {CB_FINDSTRING, 0, L"NOR", 1},        {CB_FINDSTRING, 1, L"nor", 3},
      {CB_FINDSTRING, 3, L"nor", 0},    {CB_FINDSTRING, 2, L"e", 4},          {CB_FINDSTRING, -1, L"west", CB_ERR},
      {CB_FINDSTRING, -1, L"", 0},      {CB_FINDSTRINGEXACT, -1, L"north", 0}, {CB_FINDSTRINGEXACT, 0, L"NORTH", 0},
      {CB_FINDSTRINGEXACT, -1, L"nort", CB_ERR},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SendMessageW(combo, c.message, c.start, reinterpret_cast<LPARAM>(c.text)), c.expected)
        << "start " << c.start;
  }
  // Searching after item 0 makes "nordic" the first match for "n", although "North" matches too.
  // Unlike the find messages, this one also selects the item and shows its text.
  EXPECT_EQ(SendMessageW(combo, CB_SELECTSTRING, 0, reinterpret_cast<LPARAM>(L"n")), 1);
  EXPECT_EQ(TextOf(combo), L"nordic");
}

TEST_F(ComboBoxTest, ItemMessagesWorkOnTheListWindowsItems) {
  // CBS_SORT puts the strings in the order a, b, c, so the indexes below refer to that order and
  // not to the order of insertion.
  HWND combo = MakeCombo(CBS_DROPDOWNLIST | CBS_SORT, {L"b", L"c", L"a"});
  HWND list = Info(combo).hwndList;
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3);
  wchar_t text[8] = {};
  EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text)), 1);
  EXPECT_STREQ(text, L"a");
  EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXTLEN, 2, 0), 1);
  // The value needs more than 32 bits, so item data cut to an int anywhere between the combo and
  // its list would come back different.
  const LPARAM data = static_cast<LPARAM>(0x7FFF00001234LL);
  EXPECT_EQ(SendMessageW(combo, CB_SETITEMDATA, 1, data), CB_OKAY);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 1, 0), data);
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(TextOf(combo), L"c");
  // An index past the end returns CB_ERR and also removes the selection, which is why CB_GETCURSEL
  // gives CB_ERR next instead of the earlier 2.
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 7, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  // Deleting returns the number of items left, here 2 of 3.
  EXPECT_EQ(SendMessageW(combo, CB_DELETESTRING, 0, 0), 2);
  EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 5, reinterpret_cast<LPARAM>(text)), CB_ERR);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(CommandCount(CBN_SELCHANGE), 0u);  // changes by message are not reported
}

// A list window taken over by a program that keeps the items itself.
LRESULT CALLBACK CountingListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The two fixed answers differ from anything the real list would say for its single item, so
  // seeing them come out of the combo proves that it asked the list window and kept no count of
  // its own.
  if (message == LB_GETCOUNT) return 17;
  if (message == LB_GETCURSEL) return 4;
  auto previous = reinterpret_cast<WNDPROC>(GetPropW(hwnd, L"previous"));
  return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

TEST_F(ComboBoxTest, ASubclassedListWindowAnswersTheCombosItemMessages) {
  HWND combo = MakeCombo(CBS_DROPDOWN, {L"only"});
  HWND list = Info(combo).hwndList;
  // The old procedure is stored before the new one is installed, because CountingListProc looks it
  // up for each message it does not answer itself.
  SetPropW(list, L"previous", reinterpret_cast<HANDLE>(GetWindowLongPtrW(list, GWLP_WNDPROC)));
  SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingListProc));
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 17);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 4);
  wchar_t text[8] = {};
  // The 4 here is the length of "only", not the 4 that CountingListProc gives for the selection.
  EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text)), 4);  // still the list's own
  // The original procedure goes back before the property is removed; in the other order a message
  // in between would find no procedure to call.
  SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetPropW(list, L"previous")));
  RemovePropW(list, L"previous");
}

// A list window taken over completely: it keeps its own rows and selection,
// draws nothing of the combo's items and tells the combo on a press.
struct TakenOverList {
  std::vector<std::wstring> rows{L"r0", L"r1", L"r2"};
  // -1 is the value list boxes use for no selection, so LB_GETCURSEL can return this field
  // unchanged.
  int selected = -1;
  HWND combo = nullptr;
  WNDPROC previous = nullptr;
};
// A window procedure receives no context of its own, so the state lives in a global. A test must
// reset it and fill in `combo` and `previous` before using the list.
TakenOverList g_takenOver;

LRESULT CALLBACK TakenOverListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TakenOverList& list = g_takenOver;
  const int count = static_cast<int>(list.rows.size());
  switch (message) {
    case LB_GETCOUNT: return count;
    case LB_GETCURSEL: return list.selected;
    // The reply is 0 whatever the row, yet the test expects CB_SETCURSEL to return 1 for row 1, so
    // the combo must not simply pass this reply on.
    case LB_SETCURSEL: list.selected = static_cast<int>(wParam); return 0;
    // This is a generous upper bound, not the row's length. The true length is the result of
    // LB_GETTEXT, 2 for "r1", and the combo's text must come out at that length.
    case LB_GETTEXTLEN: return 256;
    case LB_GETTEXT: {
      const int row = static_cast<int>(wParam);
      if (row < 0 || row >= count) return 0;
      wcscpy(reinterpret_cast<wchar_t*>(lParam), list.rows[row].c_str());
      return static_cast<LRESULT>(list.rows[row].size());
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: return -1;
    case WM_LBUTTONDOWN: {
      // Rows are taken to be 20 pixels high, so a press at y = 50 gives 50 / 20 = row 2.
      const int row = static_cast<short>(HIWORD(lParam)) / 20;
      if (row >= 0 && row < count) {
        // The list's own selection is updated before the combo is told, so a combo that asks for
        // LB_GETCURSEL during the message already sees the new row.
        list.selected = row;
        SendMessageW(list.combo, CB_SETCURSEL, row, 0);
      }
      // Leaving the switch hands the press on to the previous procedure, so the list's normal
      // mouse handling still runs after the selection is set.
      break;
    }
    default: break;
  }
  return CallWindowProcW(list.previous, hwnd, message, wParam, lParam);
}

TEST_F(ComboBoxTest, AListWindowThatKeepsItsOwnRowsDrivesTheSelectionProtocol) {
  HWND combo = MakeCombo(CBS_DROPDOWN | CBS_SORT);
  HWND list = Info(combo).hwndList;
  // Starting from a fresh value drops any rows or selection left in the global by an earlier use.
  g_takenOver = TakenOverList{};
  g_takenOver.combo = combo;
  g_takenOver.previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TakenOverListProc)));
  // The owner places and shows the list itself when it drops down.
  parent_.SetHandler([list](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    // The notification arrives while the list is being dropped. Returning no result lets normal
    // handling continue, and the checks below require the combo to leave the list where the owner
    // put it, at 300 with a height of 60, which is three rows of 20.
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_DROPDOWN) {
      SetWindowPos(list, HWND_TOPMOST, 300, 300, 90, 60, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    return std::nullopt;
  });

  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(TextOf(combo), L"r1");
  SetFocus(combo);
  qt::Key(VK_F4);
  RECT placed{};
  GetWindowRect(list, &placed);
  EXPECT_EQ(placed.top, 300);
  EXPECT_EQ(placed.bottom - placed.top, 60);
  // Clears the focus and drop-down codes, so that what follows counts only what the click causes.
  parent_.Clear();

  qt::Click(list, 20, 50);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(TextOf(combo), L"r2");
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(CommandCount(CBN_SELENDOK), 1u);
  ASSERT_FALSE(Commands().empty());
  EXPECT_EQ(Commands().back(), CBN_CLOSEUP);
  parent_.SetHandler(nullptr);
  SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_takenOver.previous));
}

// An edit exists only in the two styles that allow typing. A drop-down list reports the combo
// itself as its item window, and a simple combo, having nothing to drop, reports a button of zero
// width.
TEST_F(ComboBoxTest, GetComboBoxInfoGivesTheRealEditAndListWindows) {
  struct Case {
    DWORD style;
    bool hasEdit;
  } cases[] = {{CBS_DROPDOWN, true}, {CBS_SIMPLE, true}, {CBS_DROPDOWNLIST, false}};
  for (const auto& c : cases) {
    HWND combo = MakeCombo(c.style);
    const COMBOBOXINFO info = Info(combo);
    EXPECT_EQ(info.hwndCombo, combo);
    EXPECT_EQ(ClassOf(info.hwndList), L"ComboLBox");
    EXPECT_TRUE(IsWindow(info.hwndList));
    if (c.hasEdit) {
      EXPECT_EQ(GetParent(info.hwndItem), combo);
      EXPECT_EQ(ClassOf(info.hwndItem), L"Edit") << "style " << c.style;
    } else {
      EXPECT_EQ(info.hwndItem, combo);
    }
    EXPECT_LT(info.rcItem.left, info.rcItem.right);
    EXPECT_EQ(c.style == CBS_SIMPLE, info.rcButton.right == info.rcButton.left);
    DestroyWindow(combo);
    // The list goes away with its combo. Its handle was read beforehand, since a destroyed combo
    // can no longer be asked for it.
    EXPECT_FALSE(IsWindow(info.hwndList));
  }
  HWND combo = MakeCombo(CBS_DROPDOWN);
  COMBOBOXINFO wrongSize{};
  // A cbSize that does not match the structure must be refused, with the other fields left
  // untouched.
  wrongSize.cbSize = 52;
  EXPECT_FALSE(GetComboBoxInfo(combo, &wrongSize));
  EXPECT_EQ(wrongSize.hwndList, nullptr);
  EXPECT_FALSE(GetComboBoxInfo(parent_.hwnd(), nullptr));
}

// Each letter looks for the next item after the selection and wraps: b finds "bravo" at 1, B finds
// "beta" at 2, and b again returns to 1. The x matches nothing and leaves 1 selected without a
// report, so five keys give four CBN_SELCHANGE.
TEST_F(ComboBoxTest, TypingInADropDownListSelectsByFirstLetter) {
  HWND combo = MakeCombo(CBS_DROPDOWNLIST, {L"alpha", L"bravo", L"beta", L"charlie"});
  SetFocus(combo);
  struct Step {
    wchar_t letter;
    int selected;
  } steps[] = {{L'b', 1}, {L'B', 2}, {L'b', 1}, {L'x', 1}, {L'c', 3}};
  for (const auto& step : steps) {
    qw::InjectChar(step.letter);
    qt::PumpUntilIdle();
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), step.selected) << static_cast<int>(step.letter);
  }
  EXPECT_EQ(CommandCount(CBN_SELCHANGE), 4u);
  EXPECT_EQ(TextOf(combo), L"charlie");
}

// With nothing selected, the first Down picks item 0 and the second item 1. The first Up goes back
// to 0 and the second has nowhere to go, so four keys produce three reports and the list never
// drops.
TEST_F(ComboBoxTest, ArrowKeysMoveTheSelectionOfAClosedCombo) {
  HWND combo = MakeCombo(CBS_DROPDOWN, {L"one", L"two", L"three"});
  SetFocus(combo);
  qt::Key(VK_DOWN);
  qt::Key(VK_DOWN);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(TextOf(combo), L"two");
  qt::Key(VK_UP);
  qt::Key(VK_UP);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(CommandCount(CBN_SELCHANGE), 3u);
  EXPECT_EQ(CommandCount(CBN_DROPDOWN), 0u);
}

TEST_F(ComboBoxTest, F4DropsTheListAndAClickOnAnItemChoosesItAndClosesIt) {
  HWND combo = MakeCombo(CBS_DROPDOWN, {L"red", L"green", L"blue"});
  HWND list = Info(combo).hwndList;
  SetFocus(combo);
  qt::Key(VK_F4);
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_TRUE(IsWindowVisible(list));
  RECT comboRect{};
  RECT listRect{};
  GetWindowRect(combo, &comboRect);
  GetWindowRect(list, &listRect);
  EXPECT_EQ(listRect.top, comboRect.bottom);
  EXPECT_EQ(listRect.left, comboRect.left);
  EXPECT_EQ(Commands(), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN}));
  parent_.Clear();

  ClickListItem(list, 2);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(TextOf(combo), L"blue");
  // The order is part of the contract: the change first, then the acceptance, then the closing.
  EXPECT_EQ(Commands(), (std::vector<int>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ComboBoxTest, AClickOutsideTheDroppedListCancelsAndKeepsTheSelection) {
  HWND combo = MakeCombo(CBS_DROPDOWNLIST, {L"red", L"green", L"blue"});
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  RECT rect{};
  GetClientRect(combo, &rect);
  // A drop-down list has no edit, so a click in the middle of the field opens it, not just one on
  // the arrow.
  qt::Click(combo, rect.right / 2, rect.bottom / 2);
  ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  qt::MoveTo(Info(combo).hwndList, 5, 3);  // hovering marks an item but chooses nothing
  parent_.Clear();
  qt::Click(parent_.hwnd(), 450, 350);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Commands(), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

// Down moves the choice in the open list from 0 to 1. Enter keeps it and ends with CBN_SELENDOK;
// Escape returns to 0 and ends with CBN_SELENDCANCEL. CBN_CLOSEUP comes last either way.
TEST_F(ComboBoxTest, EnterAndEscapeCloseTheDroppedList) {
  struct Case {
    UINT key;
    int selected;
    int ending;
  } cases[] = {{VK_RETURN, 1, CBN_SELENDOK}, {VK_ESCAPE, 0, CBN_SELENDCANCEL}};
  for (const auto& c : cases) {
    HWND combo = MakeCombo(CBS_DROPDOWNLIST, {L"a", L"b", L"c"});
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    SetFocus(combo);
    qt::Key(VK_DOWN, MOD_ALT);
    ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    qt::Key(VK_DOWN);
    qt::Key(c.key);
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), c.selected);
    EXPECT_EQ(CommandCount(c.ending), 1u);
    EXPECT_EQ(Commands().back(), CBN_CLOSEUP);
    DestroyWindow(combo);
    parent_.Clear();
  }
}

TEST_F(ComboBoxTest, ASimpleCombosListIsAlwaysShownAndAClickSelects) {
  HWND combo = MakeCombo(CBS_SIMPLE, {L"a", L"b", L"c"});
  const COMBOBOXINFO info = Info(combo);
  RECT window{};
  GetWindowRect(combo, &window);
  // The window keeps its full creation height here, because the list is a child inside the combo
  // and not a separate popup.
  EXPECT_EQ(window.bottom - window.top, 200);
  EXPECT_EQ(GetParent(info.hwndList), combo);
  EXPECT_TRUE(IsWindowVisible(info.hwndList));
  ClickListItem(info.hwndList, 1);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(TextOf(combo), L"b");
  EXPECT_EQ(CommandCount(CBN_SELCHANGE), 1u);
  RECT item{};
  SendMessageW(info.hwndList, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
  // Moving the clock on keeps the earlier click from pairing with the first press of the double
  // click.
  clock_.Advance(1000);
  qt::DoubleClick(info.hwndList, 5, item.top + 2);
  EXPECT_EQ(TextOf(combo), L"c");
  EXPECT_EQ(CommandCount(CBN_DBLCLK), 1u);
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);  // a simple combo has nothing to drop
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ComboBoxTest, TheParentColoursTheEditThroughTheCombo) {
  HBRUSH brush = CreateSolidBrush(RGB(200, 10, 10));
  auto asked = std::make_shared<std::vector<HWND>>();
  parent_.SetHandler([brush, asked](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    // Only the edit's colour request is answered. Its lParam names the edit, whose parent is the
    // combo, so finding the edit recorded here shows that the combo passed the request up.
    if (message != WM_CTLCOLOREDIT) return std::nullopt;
    asked->push_back(reinterpret_cast<HWND>(lParam));
    return reinterpret_cast<LRESULT>(brush);
  });
  HWND combo = MakeCombo(CBS_DROPDOWN, {L"a"});
  const HWND edit = Info(combo).hwndItem;
  InvalidateRect(edit, nullptr, TRUE);
  UpdateWindow(edit);
  EXPECT_NE(std::find(asked->begin(), asked->end(), edit), asked->end());
  // The combo and the handler go first, because the handler hands out the brush for as long as it
  // is installed.
  DestroyWindow(combo);
  parent_.SetHandler(nullptr);
  DeleteObject(brush);
}

// Each round destroys the combo from inside a different notification, so the combo must not touch
// its own state after the parent returns. Both windows must be gone and the mouse capture
// released.
TEST_F(ComboBoxTest, AParentMayDestroyTheComboWhileItIsNotified) {
  for (int code : {CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP, CBN_DROPDOWN}) {
    HWND combo = MakeCombo(CBS_DROPDOWNLIST, {L"a", L"b", L"c"});
    parent_.SetHandler([code](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      if (message == WM_COMMAND && HIWORD(wParam) == code) DestroyWindow(reinterpret_cast<HWND>(lParam));
      return std::nullopt;
    });
    SetFocus(combo);
    HWND list = Info(combo).hwndList;
    qt::Key(VK_F4);
    // For CBN_DROPDOWN the combo is already gone after F4; the other three codes need the click to
    // be sent. The list handle was taken earlier because the combo may no longer exist.
    if (IsWindow(combo)) ClickListItem(list, 2);
    EXPECT_FALSE(IsWindow(combo)) << "code " << code;
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(GetCapture(), nullptr);
    parent_.SetHandler(nullptr);
    clock_.Advance(1000);
  }
}

TEST_F(ComboBoxTest, TheComboKeepsItsFieldHeightAndItsCreationHeightSizesTheList) {
  HWND combo = MakeCombo(CBS_DROPDOWNLIST);
  for (int i = 0; i < 40; ++i) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"item"));
  RECT window{};
  GetWindowRect(combo, &window);
  const int height = window.bottom - window.top;
  EXPECT_LT(height, 40);
  RECT dropped{};
  SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.bottom - dropped.top, 200);
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  RECT list{};
  GetWindowRect(Info(combo).hwndList, &list);
  // The 200 includes the field, so the list gets at most what remains. Forty items are more than
  // enough to fill it, which makes the lower bound of 100 meaningful.
  EXPECT_LE(list.bottom - list.top, 200 - height);
  EXPECT_GT(list.bottom - list.top, 100);
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_EQ(SendMessageW(combo, CB_SETDROPPEDWIDTH, 300, 0), 300);
  EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0), 300);
  EXPECT_EQ(SendMessageW(combo, CB_SETDROPPEDWIDTH, 10, 0), 180);  // never narrower than the combo
}

TEST_F(ComboBoxTest, TheDroppedListsScrollBarScrollsWithoutClosingIt) {
  HWND combo = MakeCombo(CBS_DROPDOWNLIST | WS_VSCROLL);
  for (int i = 0; i < 40; ++i) {
    const std::wstring text = L"item " + std::to_wstring(i);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  SetFocus(combo);
  qt::Key(VK_F4);
  HWND list = Info(combo).hwndList;
  SCROLLBARINFO bar{};
  bar.cbSize = sizeof(bar);
  ASSERT_TRUE(GetScrollBarInfo(list, OBJID_VSCROLL, &bar));
  const int x = (bar.rcScrollBar.left + bar.rcScrollBar.right) / 2;
  // The lower arrow button occupies the last dxyLineButton pixels of the bar, so half of that up
  // from the bottom is its middle. The rectangle is in screen coordinates, as the injected mouse
  // position is.
  const int y = bar.rcScrollBar.bottom - bar.dxyLineButton / 2;
  qw::InjectMouse(qw::MouseKind::LeftDown, x, y);
  qw::InjectMouse(qw::MouseKind::LeftUp, x, y);
  qt::PumpUntilIdle();
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo, CB_GETTOPINDEX, 0, 0), 1);
  EXPECT_EQ(GetCapture(), list);
  // The wheel is turned over the combo, yet the open list scrolls: one notch moves three lines,
  // from top item 1 to 4.
  qt::Wheel(combo, 5, 5, -1);
  EXPECT_EQ(SendMessageW(combo, CB_GETTOPINDEX, 0, 0), 4);
  qt::Key(VK_ESCAPE);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ComboBoxTest, TheWheelStepsTheSelectionOfAClosedCombo) {
  HWND combo = MakeCombo(CBS_DROPDOWN, {L"a", L"b", L"c"});
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  SetFocus(combo);
  // Two notches move the selection from 0 to 2, but arrive as a single change and so a single
  // report.
  qt::Wheel(combo, 5, 5, -2);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(TextOf(combo), L"c");
  EXPECT_EQ(CommandCount(CBN_SELCHANGE), 1u);
}

TEST_F(ComboBoxTest, EditingTheTextIsReportedAndTheEditMessagesReachTheEdit) {
  HWND combo = MakeCombo(CBS_DROPDOWN | CBS_AUTOHSCROLL, {L"one"});
  SetFocus(combo);
  qt::Type(L"hello");
  EXPECT_EQ(TextOf(combo), L"hello");
  EXPECT_GE(CommandCount(CBN_EDITCHANGE), 5u);
  // The start of the range is in the low word and the end in the high word, so this selects
  // characters 1 up to 3.
  EXPECT_EQ(SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(1, 3)), TRUE);
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 3u);
  parent_.Clear();
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(TextOf(combo), L"one");
  EXPECT_EQ(CommandCount(CBN_EDITCHANGE), 0u);  // set by the combo, not typed
  HWND dropList = MakeCombo(CBS_DROPDOWNLIST);
  // Without an edit there is nothing to select or limit, so both messages fail.
  EXPECT_EQ(SendMessageW(dropList, CB_SETEDITSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(dropList, CB_LIMITTEXT, 5, 0), CB_ERR);
}

// Focusing the combo moves the focus on to its edit. That inner move must not appear as a further
// loss and gain, hence exactly one code of each kind.
TEST_F(ComboBoxTest, FocusIsReportedOnceForTheComboAndItsEdit) {
  HWND combo = MakeCombo(CBS_DROPDOWN);
  SetFocus(combo);
  EXPECT_EQ(GetFocus(), Info(combo).hwndItem);
  SetFocus(parent_.hwnd());
  EXPECT_EQ(Commands(), (std::vector<int>{CBN_SETFOCUS, CBN_KILLFOCUS}));
}

// The text is matched against the items without regard to case, so "TWO" selects "two". An unknown
// text returns CB_ERR and keeps the selection, as the "tw" read afterwards shows; the buffer size
// of 3 leaves one place for the terminator.
TEST_F(ComboBoxTest, SettingTheTextOfADropDownListSelectsTheMatchingItem) {
  HWND combo = MakeCombo(CBS_DROPDOWNLIST, {L"one", L"two"});
  EXPECT_TRUE(SetWindowTextW(combo, L"TWO"));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(GetWindowTextLengthW(combo), 3);
  EXPECT_EQ(SendMessageW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"three")), CB_ERR);
  wchar_t small[3] = {};
  EXPECT_EQ(SendMessageW(combo, WM_GETTEXT, 3, reinterpret_cast<LPARAM>(small)), 2);
  EXPECT_STREQ(small, L"tw");
}

TEST_F(ComboBoxTest, OwnerDrawnCombosMeasureTheFieldAndDrawIt) {
  auto drawn = std::make_shared<std::vector<DRAWITEMSTRUCT>>();
  // The handler is installed before the combo is created, because the heights are asked for while
  // it is being built and filled.
  parent_.SetHandler([drawn](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_MEASUREITEM) {
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 18;
      return TRUE;
    }
    // The structure is copied, since the pointer is good only while the message is being handled.
    if (message == WM_DRAWITEM) drawn->push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    return std::nullopt;
  });
  HWND combo = MakeCombo(CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS, {L"one"});
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  // An index of -1 asks for the height of the field rather than of a list item.
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 18);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 18);
  UpdateWindow(combo);
  qt::PumpUntilIdle();
  const std::vector<DRAWITEMSTRUCT>& draws = *drawn;
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.back().CtlType, static_cast<UINT>(ODT_COMBOBOX));
  EXPECT_EQ(draws.back().hwndItem, combo);
  EXPECT_EQ(draws.back().itemID, 0u);
  EXPECT_TRUE(draws.back().itemState & ODS_COMBOBOXEDIT);
  EXPECT_EQ(TextOf(combo), L"one");
}

TEST_F(ComboBoxTest, TheCombosScrollStylesGoToItsList) {
  struct Case {
    DWORD style;
    bool listVertical;
    bool listHorizontal;
    bool disabledWhenAllFit;
  };
  const Case cases[] = {
      {CBS_DROPDOWNLIST | WS_VSCROLL, true, false, false},
      {CBS_DROPDOWN | WS_VSCROLL | WS_HSCROLL, true, true, false},
      {CBS_SIMPLE | WS_VSCROLL, true, false, false},
      {CBS_DROPDOWNLIST | WS_VSCROLL | CBS_DISABLENOSCROLL, true, false, true},
      {CBS_DROPDOWNLIST, false, false, false},
  };
  const auto barState = [](HWND list, LONG bar) {
    SCROLLBARINFO info{};
    info.cbSize = sizeof(info);
    EXPECT_TRUE(GetScrollBarInfo(list, bar, &info));
    // Element 0 holds the state of the bar as a whole; 0 means it is shown and usable.
    return info.rgstate[0];
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.style);
    HWND combo = MakeCombo(c.style, {L"one", L"two"});
    // The scroll bits are taken off the combo's own style, so its client area stays as wide as its
    // window.
    EXPECT_EQ(GetWindowLongW(combo, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
    RECT window{};
    RECT client{};
    GetWindowRect(combo, &window);
    GetClientRect(combo, &client);
    EXPECT_EQ(client.right, window.right - window.left) << "no room is kept for a bar of the combo's own";

    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    HWND list = Info(combo).hwndList;
    // With two items nothing overflows: the bar is hidden, or stays visible but disabled with
    // CBS_DISABLENOSCROLL. Adding forty more makes it usable in either case.
    const DWORD whileAllFit = c.disabledWhenAllFit ? STATE_SYSTEM_UNAVAILABLE : STATE_SYSTEM_INVISIBLE;
    EXPECT_EQ(barState(list, OBJID_VSCROLL), c.listVertical ? whileAllFit : STATE_SYSTEM_INVISIBLE);
    for (int i = 0; i < 40; ++i) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"item"));
    EXPECT_EQ(barState(list, OBJID_VSCROLL), c.listVertical ? 0 : STATE_SYSTEM_INVISIBLE) << "forty items overflow";
    // An extent of 1000 is far wider than the list, so a horizontal bar is due, but only where
    // WS_HSCROLL was asked for.
    SendMessageW(combo, CB_SETHORIZONTALEXTENT, 1000, 0);
    EXPECT_EQ(barState(list, OBJID_HSCROLL), c.listHorizontal ? 0 : STATE_SYSTEM_INVISIBLE);
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    DestroyWindow(combo);
  }
}

TEST_F(ComboBoxTest, AComboMadeWithAScrollBarDrawsItsOwnFrameWhereTheBarWouldBe) {
  HWND combo = MakeCombo(CBS_DROPDOWNLIST | WS_VSCROLL, {L"one"});
  UpdateWindow(combo);
  qt::PumpUntilIdle();
  RECT window{};
  GetWindowRect(combo, &window);
  // The last column is the width less one, as pixels count from 0.
  const int right = window.right - window.left - 1;
  const int middle = (window.bottom - window.top) / 2;
  // The sunken edge's outer right line, where a bar's arrow would draw its dark edge.
  EXPECT_EQ(qt::PixelAt(combo, right, middle), GetSysColor(COLOR_BTNHIGHLIGHT));
}

// The edit of a combo is exactly as tall as the font: the glyphs' lowest rows,
// where an underscore lies, must still show in it.
TEST_F(ComboBoxTest, TheEditOfAComboShowsTheFontsLowestRows) {
  HWND combo = MakeCombo(CBS_DROPDOWN, {});
  HWND edit = Info(combo).hwndItem;
  ASSERT_NE(edit, nullptr);
  SetWindowTextW(edit, L"__________");
  UpdateWindow(edit);
  qt::PumpUntilIdle();
  RECT client{};
  GetClientRect(edit, &client);
  int inked = 0;
  for (int y = 0; y < client.bottom; ++y) {
    // Each pixel that differs from the window background counts as one. Underscores lie in the
    // lowest rows, so if those were cut off hardly any would be left.
    for (int x = 0; x < client.right; ++x) inked += qt::PixelAt(edit, x, y) != GetSysColor(COLOR_WINDOW);
  }
  EXPECT_GT(inked, 10) << "the underscores were cut";
  DestroyWindow(combo);
}

}  // namespace
