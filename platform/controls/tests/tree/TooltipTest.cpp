/*
 * Drives a tooltip control through its messages and checks when it shows, what text it shows and
 * which settings it keeps. The fixture creates a tip owned by the parent window, and its helpers
 * register tools and relay mouse events to it. Notifications return through the parent to
 * OnNotify, which supplies callback text and passes them on to the base fixture for recording.
 * Time is advanced in steps by pumping, so the tests can look just before and just after a delay
 * ends. A tool must be registered before events over it can show anything.
 */
#include <string>

#include "TreeFixture.h"

namespace {

// Together with the parent window this identifies the tool, so records built separately with the
// same pair address the same one.
constexpr UINT_PTR kToolId = 42;

class TooltipTest : public TreeFixture {
 protected:
  // The base goes first because it parks the mouse and installs the parent's WM_NOTIFY handler, so
  // the new tip finds both ready.
  void SetUp() override {
    TreeFixture::SetUp();
    // Created without a size, since a tooltip sizes itself when it shows. TTS_ALWAYSTIP lets it
    // show although the fixture places the parent without activating it.
    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0,
                           0, parent_.hwnd(), nullptr, nullptr, nullptr);
    ASSERT_NE(tip_, nullptr);
    // Fixed delays keep the waits in the tests independent of the system's double-click time, from
    // which the defaults are derived.
    SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(400, 0));
    SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(3000, 0));
  }

  void TearDown() override {
    // A test may have destroyed the tip itself, hence the check. The tip goes before the base
    // parks the mouse again.
    if (IsWindow(tip_)) DestroyWindow(tip_);
    TreeFixture::TearDown();
  }

  // The text is filled in before the base class records the notification, and the base's answer is
  // returned: 0 unless a test has put one in the table.
  LRESULT OnNotify(NMHDR* header) override {
    if (header->code == TTN_GETDISPINFOW) {
      auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
      wcsncpy(info->szText, callbackText_.c_str(), 79);
    }
    return TreeFixture::OnNotify(header);
  }

  // The text pointer serves both ways: it is the tip text when adding or updating, and the
  // receiving buffer when querying. The default rectangle contains points such as (10, 10) but not
  // (300, 200), which the tests use as outside.
  TTTOOLINFOW ToolInfo(LPWSTR text, UINT flags = 0, RECT rect = RECT{0, 0, 100, 50}) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = flags;
    tool.hwnd = parent_.hwnd();
    tool.uId = kToolId;
    tool.rect = rect;
    tool.lpszText = text;
    return tool;
  }

  // The record is gone when this returns, so the control has to take what it needs during the
  // call.
  void AddTool(LPWSTR text, UINT flags = 0) {
    TTTOOLINFOW tool = ToolInfo(text, flags);
    ASSERT_TRUE(SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
  }

  // A mouse move at a client point of the parent, relayed to the tooltip.
  void RelayMove(int x, int y) { Relay(WM_MOUSEMOVE, x, y); }

  // The pointer is moved first, so that its real position agrees with the event when the control
  // looks at it. Only a move is injected even for a button message; the click exists solely in the
  // relayed record. That record carries client coordinates in lParam and screen coordinates in its
  // point.
  void Relay(UINT message, int x, int y) {
    POINT screen{x, y};
    ClientToScreen(parent_.hwnd(), &screen);
    qw::InjectMouse(qw::MouseKind::Move, screen.x, screen.y);
    MSG msg{parent_.hwnd(), message, 0, MAKELPARAM(x, y), 0, screen};
    SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
  }

  std::wstring ShownText() {
    wchar_t buffer[128] = {};
    GetWindowTextW(tip_, buffer, 128);
    return buffer;
  }

  HWND tip_ = nullptr;
  std::wstring callbackText_ = L"asked for";
};

TEST_F(TooltipTest, ACallbackToolAsksForItsTextAfterTheInitialDelayAndHidesAfterTheAutoPopDelay) {
  AddTool(LPSTR_TEXTCALLBACKW);
  RelayMove(20, 20);
  // Stops one millisecond short of the 400 ms delay. The next step of 2 reaches 401, so the tip
  // must appear in between.
  qt::PumpFor(399);
  EXPECT_FALSE(IsWindowVisible(tip_));
  // The text is requested only when the tip is about to show, not when the tool is added or
  // entered.
  EXPECT_TRUE(NotificationsOf(TTN_GETDISPINFOW).empty());
  qt::PumpFor(2);
  EXPECT_TRUE(IsWindowVisible(tip_));
  const auto asked = NotificationsOf(TTN_GETDISPINFOW);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].from, tip_);
  EXPECT_EQ(asked[0].id, kToolId);
  EXPECT_EQ(ShownText(), L"asked for");
  EXPECT_EQ(NotificationsOf(TTN_SHOW).size(), 1u);
  EXPECT_TRUE(GetWindowLongW(tip_, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetWindow(tip_, GW_OWNER), parent_.hwnd());
  // The steps add up to 399 + 2 + 2990 = 3391 ms, still before the pop at 3400; the 20 that follow
  // reach 3411.
  qt::PumpFor(2990);  // shown 400 ms after the move, so it pops 3400 ms after it
  EXPECT_TRUE(IsWindowVisible(tip_));
  qt::PumpFor(20);
  EXPECT_FALSE(IsWindowVisible(tip_));
  EXPECT_EQ(NotificationsOf(TTN_POP).size(), 1u);
}

TEST_F(TooltipTest, RelayedEventsShowHideAndSwitchTools) {
  AddTool(const_cast<LPWSTR>(L"first"));
  // Begins where the first tool ends, so x = 150 lies in this one only.
  TTTOOLINFOW second = ToolInfo(const_cast<LPWSTR>(L"second"), 0, RECT{100, 0, 200, 50});
  second.uId = kToolId + 1;
  SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&second));
  struct Step {
    const char* name;
    UINT message;
    POINT at;
    uint64_t wait;
    bool visible;
    const wchar_t* text;
  };
  // The steps build on each other and must stay in this order: the click matters only while the
  // first tip is up, and the move after it only while that tool is still the current one. Waits of
  // 450 outlast the initial delay, the 1000 gives a wrongly restarted delay time to show, and the
  // 0 demands that leaving hides at once.
  const Step steps[] = {
      {"over the first tool", WM_MOUSEMOVE, {10, 10}, 450, true, L"first"},
      {"a click hides", WM_LBUTTONDOWN, {10, 10}, 10, false, nullptr},
      {"moving within the clicked tool keeps it hidden", WM_MOUSEMOVE, {12, 12}, 1000, false, nullptr},
      {"the second tool shows", WM_MOUSEMOVE, {150, 10}, 450, true, L"second"},
      {"leaving every tool hides", WM_MOUSEMOVE, {300, 200}, 0, false, nullptr},
      {"back over the first", WM_MOUSEMOVE, {10, 10}, 450, true, L"first"},
  };
  for (const Step& step : steps) {
    Relay(step.message, step.at.x, step.at.y);
    qt::PumpFor(step.wait);
    EXPECT_EQ(IsWindowVisible(tip_) != FALSE, step.visible) << step.name;
    // A null text marks the steps that end hidden, where there is nothing to compare.
    if (step.text) {
      EXPECT_EQ(ShownText(), step.text) << step.name;
    }
  }
}

TEST_F(TooltipTest, InactiveTooltipsShowNothing) {
  AddTool(const_cast<LPWSTR>(L"text"));
  SendMessageW(tip_, TTM_ACTIVATE, FALSE, 0);
  RelayMove(10, 10);
  qt::PumpFor(1000);
  EXPECT_FALSE(IsWindowVisible(tip_));
  SendMessageW(tip_, TTM_ACTIVATE, TRUE, 0);
  // The pointer was already inside the tool when the tip was activated, so this move is no fresh
  // entry and starts no delay.
  RelayMove(11, 10);
  qt::PumpFor(1000);
  EXPECT_FALSE(IsWindowVisible(tip_)) << "still hidden until the mouse comes to a tool again";
  // Leaving the tool and coming back counts as a new entry; 450 ms then outlast the 400 ms delay.
  RelayMove(300, 200);
  RelayMove(10, 10);
  qt::PumpFor(450);
  EXPECT_TRUE(IsWindowVisible(tip_));
}

TEST_F(TooltipTest, ToolsCanBeReadChangedEnumeratedAndRemoved) {
  AddTool(const_cast<LPWSTR>(L"original"));
  EXPECT_EQ(SendMessageW(tip_, TTM_GETTOOLCOUNT, 0, 0), 1);

  TTTOOLINFOW update = ToolInfo(const_cast<LPWSTR>(L"changed"));
  SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&update));
  wchar_t buffer[80] = {};
  // Here the record's text pointer is a buffer to be written, so reading the buffer shows the
  // updated text.
  TTTOOLINFOW query = ToolInfo(buffer);
  ASSERT_TRUE(SendMessageW(tip_, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&query)));
  EXPECT_EQ(std::wstring(buffer), L"changed");

  wchar_t small[4] = {};
  TTTOOLINFOW text = ToolInfo(small);
  // The size passed counts the terminating null: four characters leave room for three letters of
  // "changed".
  SendMessageW(tip_, TTM_GETTEXTW, std::size(small), reinterpret_cast<LPARAM>(&text));
  EXPECT_EQ(std::wstring(small), L"cha") << "cut to the buffer given";

  TTTOOLINFOW moved = ToolInfo(nullptr, 0, RECT{5, 6, 7, 8});
  SendMessageW(tip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&moved));
  // No buffer is supplied, so the text pointer stays null and only the other fields come back.
  // Tools are fetched by index, and index 1 must fail because just one is registered.
  TTTOOLINFOW enumerated{};
  enumerated.cbSize = sizeof(enumerated);
  ASSERT_TRUE(SendMessageW(tip_, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&enumerated)));
  EXPECT_EQ(enumerated.uId, kToolId);
  EXPECT_EQ(enumerated.rect.left, 5);
  EXPECT_EQ(enumerated.rect.bottom, 8);
  EXPECT_FALSE(SendMessageW(tip_, TTM_ENUMTOOLSW, 1, reinterpret_cast<LPARAM>(&enumerated)));

  TTHITTESTINFOW hit{};
  hit.hwnd = parent_.hwnd();
  // Client coordinates of the parent: (6, 7) lies within the new rectangle, which spans 5 to 7
  // across and 6 to 8 down.
  hit.pt = POINT{6, 7};
  hit.ti.cbSize = sizeof(hit.ti);
  EXPECT_TRUE(SendMessageW(tip_, TTM_HITTESTW, 0, reinterpret_cast<LPARAM>(&hit)));
  EXPECT_EQ(hit.ti.uId, kToolId);
  hit.pt = POINT{60, 70};
  EXPECT_FALSE(SendMessageW(tip_, TTM_HITTESTW, 0, reinterpret_cast<LPARAM>(&hit)));

  TTTOOLINFOW gone = ToolInfo(nullptr);
  SendMessageW(tip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&gone));
  EXPECT_EQ(SendMessageW(tip_, TTM_GETTOOLCOUNT, 0, 0), 0);
  // The query that succeeded earlier must fail now that the tool is gone.
  EXPECT_FALSE(SendMessageW(tip_, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&query)));
}

TEST_F(TooltipTest, DelaysSettingsAndColoursAreKept) {
  // The automatic setting derives all three delays from one value: 200 stays the initial delay,
  // ten times that is the auto-pop delay and a fifth is the reshow delay.
  SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(200, 0));
  EXPECT_EQ(SendMessageW(tip_, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 200);
  EXPECT_EQ(SendMessageW(tip_, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 2000);
  EXPECT_EQ(SendMessageW(tip_, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 40);
  // The call returns the previous width, and -1 means that no limit was set.
  EXPECT_EQ(SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 150), -1);
  EXPECT_EQ(SendMessageW(tip_, TTM_GETMAXTIPWIDTH, 0, 0), 150);
  SendMessageW(tip_, TTM_SETTIPBKCOLOR, RGB(10, 20, 30), 0);
  SendMessageW(tip_, TTM_SETTIPTEXTCOLOR, RGB(40, 50, 60), 0);
  EXPECT_EQ(static_cast<COLORREF>(SendMessageW(tip_, TTM_GETTIPBKCOLOR, 0, 0)), RGB(10, 20, 30));
  EXPECT_EQ(static_cast<COLORREF>(SendMessageW(tip_, TTM_GETTIPTEXTCOLOR, 0, 0)), RGB(40, 50, 60));
}

TEST_F(TooltipTest, AMaximumWidthBreaksLongTipsIntoLines) {
  const std::wstring longText = L"a rather long tip text that cannot stay on one short line at all";
  AddTool(const_cast<LPWSTR>(longText.c_str()));
  TTTOOLINFOW tool = ToolInfo(nullptr);
  // The size is computed without showing the tip; the low word is the width and the high word the
  // height.
  const LRESULT oneLine = SendMessageW(tip_, TTM_GETBUBBLESIZE, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 80);
  const LRESULT wrapped = SendMessageW(tip_, TTM_GETBUBBLESIZE, 0, reinterpret_cast<LPARAM>(&tool));
  EXPECT_LT(LOWORD(wrapped), LOWORD(oneLine));
  // More than twice the height of one line means that the text was broken into at least three.
  EXPECT_GT(HIWORD(wrapped), HIWORD(oneLine) * 2);
}

TEST_F(TooltipTest, TrackingTipsShowAtTheTrackPositionUntilDeactivated) {
  // With TTF_ABSOLUTE the tip stands exactly at the tracked screen position, so its corner can be
  // compared directly.
  AddTool(const_cast<LPWSTR>(L"tracked"), TTF_TRACK | TTF_ABSOLUTE);
  TTTOOLINFOW tool = ToolInfo(nullptr);
  SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(300, 250));
  SendMessageW(tip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  EXPECT_TRUE(IsWindowVisible(tip_));
  RECT where{};
  GetWindowRect(tip_, &where);
  EXPECT_EQ(where.left, 300);
  EXPECT_EQ(where.top, 250);
  // Far longer than the 3000 ms auto-pop delay, which must not apply to a tracking tip.
  qt::PumpFor(10000);
  EXPECT_TRUE(IsWindowVisible(tip_)) << "tracking tips do not pop by themselves";
  SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(320, 260));
  GetWindowRect(tip_, &where);
  EXPECT_EQ(where.left, 320);
  SendMessageW(tip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
  EXPECT_FALSE(IsWindowVisible(tip_));
}

TEST_F(TooltipTest, PopHidesAndPopUpShowsAtOnce) {
  AddTool(const_cast<LPWSTR>(L"now"));
  RelayMove(10, 10);
  // No time has been pumped since the move, so the initial delay cannot have shown the tip; the
  // message alone does it.
  SendMessageW(tip_, TTM_POPUP, 0, 0);
  EXPECT_TRUE(IsWindowVisible(tip_));
  SendMessageW(tip_, TTM_POP, 0, 0);
  EXPECT_FALSE(IsWindowVisible(tip_));
}

TEST_F(TooltipTest, SubclassedToolWindowsFeedTheTooltipThemselves) {
  qt::MessageRecorder child{parent_.hwnd(), WS_CHILD | WS_VISIBLE, 3};
  SetWindowPos(child.hwnd(), nullptr, 50, 50, 80, 40, SWP_NOZORDER);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  // The id is a window handle, so the tool's area is that window and no rectangle is needed.
  // Subclassing lets the tip see the child's messages by itself, which is why nothing is relayed
  // here.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = parent_.hwnd();
  tool.uId = reinterpret_cast<UINT_PTR>(child.hwnd());
  tool.lpszText = const_cast<LPWSTR>(L"child tip");
  ASSERT_TRUE(SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
  // The child covers 50 to 130 across and 50 to 90 down in the parent, so this point is over it
  // and (300, 250) is not.
  POINT inside{60, 60};
  ClientToScreen(parent_.hwnd(), &inside);
  qw::InjectMouse(qw::MouseKind::Move, inside.x, inside.y);
  qt::PumpFor(450);
  EXPECT_TRUE(IsWindowVisible(tip_));
  EXPECT_EQ(ShownText(), L"child tip");
  EXPECT_EQ(child.Count(WM_MOUSEMOVE), 1u) << "the window still gets its own messages";
  POINT outside{300, 250};
  ClientToScreen(parent_.hwnd(), &outside);
  qw::InjectMouse(qw::MouseKind::Move, outside.x, outside.y);
  qt::PumpFor(200);
  EXPECT_FALSE(IsWindowVisible(tip_)) << "hidden once the mouse left the tool";
  // Destroying the tip must leave the child's message handling working: the next move still has to
  // arrive, as the second one counted.
  DestroyWindow(tip_);
  qw::InjectMouse(qw::MouseKind::Move, inside.x, inside.y);
  qt::PumpUntilIdle();
  EXPECT_EQ(child.Count(WM_MOUSEMOVE), 2u);
}

}  // namespace

namespace {

TEST_F(TooltipTest, WithoutAlwaysTipTheOwnerWindowMustBeActive) {
  // The fixture's tip has the always-tip style, so it is replaced by one without it. Storing the
  // new handle in tip_ keeps the helpers and TearDown working on the right window.
  DestroyWindow(tip_);
  tip_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 0, 0, parent_.hwnd(), nullptr, nullptr, nullptr);
  SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(100, 0));
  AddTool(const_cast<LPWSTR>(L"text"));
  qt::MessageRecorder other{nullptr, WS_POPUP | WS_VISIBLE};
  struct Case {
    HWND active;
    bool shows;
  };
  for (const Case& c : {Case{other.hwnd(), false}, Case{parent_.hwnd(), true}}) {
    SetActiveWindow(c.active);
    // Leaves the tool before entering it, so each case starts a fresh delay; 150 ms then outlast
    // the 100 set above.
    RelayMove(300, 200);
    RelayMove(10, 10);
    qt::PumpFor(150);
    EXPECT_EQ(IsWindowVisible(tip_) != FALSE, c.shows);
  }
}

}  // namespace

namespace {

TEST_F(TooltipTest, PoppingLetsTheSameToolShowItsNewTextAndNoDelayShowsAtOnce) {
  // With no initial delay the tip must show during the relay itself, so nothing is pumped before
  // the checks.
  SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
  AddTool(const_cast<LPWSTR>(L"cell one"));
  RelayMove(10, 10);
  EXPECT_TRUE(IsWindowVisible(tip_));
  EXPECT_EQ(ShownText(), L"cell one");
  AddTool(const_cast<LPWSTR>(L"cell two"));  // the same tool registered again
  EXPECT_EQ(SendMessageW(tip_, TTM_GETTOOLCOUNT, 0, 0), 1);
  // Popping also forgets the current tool, so the next move inside the same rectangle shows the
  // tip again. After a click, by contrast, it stays hidden until the tool is left.
  SendMessageW(tip_, TTM_POP, 0, 0);
  EXPECT_FALSE(IsWindowVisible(tip_));
  RelayMove(30, 10);
  EXPECT_TRUE(IsWindowVisible(tip_));
  EXPECT_EQ(ShownText(), L"cell two");
}

}  // namespace

TEST_F(TooltipTest, TextGivenAsAResourceIdComesFromTheStringTable) {
  constexpr UINT kTipString = 61200;
  qw::RegisterString(kTipString, L"from the table");
  // The id travels in the low word of the pointer and must not be read as a string address. The
  // string is registered beforehand, so it can be found whenever the control looks it up.
  AddTool(MAKEINTRESOURCEW(kTipString));
  wchar_t buffer[80] = {};
  TTTOOLINFOW query = ToolInfo(buffer);
  SendMessageW(tip_, TTM_GETTEXTW, std::size(buffer), reinterpret_cast<LPARAM>(&query));
  EXPECT_EQ(std::wstring(buffer), L"from the table");
}
