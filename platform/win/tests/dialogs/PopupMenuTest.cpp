/*
 * Opens popup menus with TrackPopupMenu and checks the chosen command, the messages the owner
 * gets, the placement on screen and the behaviour of sub-menus. The call blocks until the menu
 * closes, so a test either queues an answer in a qt::ModalScript or installs a handler on the
 * owner before the call. Such handlers mostly act on WM_ENTERIDLE, which the menu loop sends when
 * it has nothing left to do, and inject input, move the manual clock or call EndMenu from there.
 * SubMenuTest builds on this by running a list of steps, one per idle message.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "qt/MessageRecorder.h"
#include "qt/ModalScript.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "qt/WindowLookup.h"
#include "qw/Input.h"
#include "win/dialogs.h"

namespace {

// Command IDs must not be 0, because TrackPopupMenu with TPM_RETURNCMD returns 0 when nothing is
// chosen.
constexpr UINT kOpen = 10, kSave = 11, kGrayed = 12, kNested = 20;
constexpr UINT kPosted = WM_APP + 1;

// A menu: Open, Save, a grayed item and a sub-menu holding kNested.
HMENU BuildMenu() {
  const HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, kOpen, L"&Open");
  AppendMenuW(menu, MF_STRING, kSave, L"&Save");
  AppendMenuW(menu, MF_STRING | MF_GRAYED, kGrayed, L"&Grayed");
  const HMENU sub = CreatePopupMenu();
  AppendMenuW(sub, MF_STRING, kNested, L"&Nested");
  // With MF_POPUP the ID argument carries the sub-menu's handle. The parent then owns the
  // sub-menu, so destroying the parent destroys both.
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"&More");
  return menu;
}

bool MenuWindowShown() {
  const HWND menu = qt::FindWindowByClass(POPUPMENU_CLASS_NAME);
  return menu && IsWindowVisible(menu);
}

// Gives each test a fresh menu, a recording owner window and a manual clock. Pumping before and
// after keeps messages left in the queue from spilling into the next test.
class PopupMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { qt::PumpUntilIdle(); }
  void TearDown() override {
    DestroyMenu(menu_);
    qt::PumpUntilIdle();
  }

  std::vector<WPARAM> CommandsPosted() {
    // A posted command is still in the queue when TrackPopupMenu returns, so the queue is drained
    // before the recorded messages are read.
    qt::PumpUntilIdle();
    std::vector<WPARAM> commands;
    for (const auto& message : owner_.MessagesOf(WM_COMMAND)) commands.push_back(message.wParam);
    return commands;
  }

  qt::ManualClock clock_;
  qt::MessageRecorder owner_{nullptr, WS_POPUP | WS_VISIBLE};
  HMENU menu_ = BuildMenu();
};

struct ScriptedCase {
  const char* name;
  UINT answer;
  UINT chosen;  // 0: nothing chosen
};

class ScriptedMenu : public PopupMenuTest, public ::testing::WithParamInterface<ScriptedCase> {};

// Runs each case both ways: with TPM_RETURNCMD the command is the result and nothing is posted,
// without it the command arrives as WM_COMMAND.
TEST_P(ScriptedMenu, ReturnsTheCommandWhenAskedElsePostsIt) {
  for (const bool returnCommand : {true, false}) {
    SCOPED_TRACE(returnCommand ? "TPM_RETURNCMD" : "posted");
    // Drops what the first pass recorded, so a command counted in the second pass was really
    // posted by it.
    owner_.Clear();
    // Created anew in each pass, so Shown() holds exactly one request when it is checked below.
    qt::ModalScript script;
    script.AnswerMenu(GetParam().answer);
    const BOOL result = TrackPopupMenu(menu_, returnCommand ? TPM_RETURNCMD : 0, 5, 5, 0, owner_.hwnd(), nullptr);
    if (returnCommand) {
      EXPECT_EQ(result, static_cast<BOOL>(GetParam().chosen));
      EXPECT_TRUE(CommandsPosted().empty());
    } else {
      // Without TPM_RETURNCMD the result reports success and not the choice, so it is true even
      // when nothing was chosen.
      EXPECT_TRUE(result);
      const auto posted = CommandsPosted();
      if (GetParam().chosen) {
        // The high word 0 marks a command that comes from a menu, so choosing Save gives a wParam
        // of plain 11.
        EXPECT_EQ(posted, std::vector<WPARAM>{MAKEWPARAM(GetParam().chosen, 0)});
      } else {
        EXPECT_TRUE(posted.empty());
      }
    }
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].kind, qw::ModalKind::Menu);
    EXPECT_EQ(script.Shown()[0].owner, owner_.hwnd());
  }
}

INSTANTIATE_TEST_SUITE_P(Menus, ScriptedMenu,
                         ::testing::Values(ScriptedCase{"TopItem", kSave, kSave},
                                           ScriptedCase{"InASubMenu", kNested, kNested},
                                           ScriptedCase{"GrayedItem", kGrayed, 0},
                                           ScriptedCase{"NoSuchItem", 999, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopupMenuTest, CancelledScriptChoosesNothing) {
  qt::ModalScript script;
  script.CancelNext();
  EXPECT_EQ(TrackPopupMenu(menu_, TPM_RETURNCMD, 5, 5, 0, owner_.hwnd(), nullptr), 0);
  // The cancellation was used up by this menu and does not wait for a later one.
  EXPECT_EQ(script.Pending(), 0u);
}

TEST_F(PopupMenuTest, InitMenuPopupComesBeforeTheMenuShowsAndItsChangesAreShown) {
  const HMENU empty = CreatePopupMenu();
  // Both flags start at the value that fails the test, so a handler that is never called cannot
  // pass for a good result.
  bool shownAtInit = true;
  bool shownWhenIdle = false;
  owner_.SetHandler([&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_INITMENUPOPUP && reinterpret_cast<HMENU>(wParam) == empty) {
      shownAtInit = MenuWindowShown();
      // The menu has no items until this moment; the item added here is the one the keys choose
      // later.
      AppendMenuW(empty, MF_STRING, kOpen, L"&Open");
    }
    // Once the menu has been seen on screen the flag blocks this branch, so the keys are injected
    // a single time. Down lights the first item and Return chooses it.
    if (message == WM_ENTERIDLE && !shownWhenIdle) {
      shownWhenIdle = MenuWindowShown();
      qw::InjectKey(VK_DOWN, true);
      qw::InjectKey(VK_DOWN, false);
      qw::InjectKey(VK_RETURN, true);
      qw::InjectKey(VK_RETURN, false);
    }
    return std::nullopt;
  });
  EXPECT_EQ(TrackPopupMenu(empty, TPM_RETURNCMD, 5, 5, 0, owner_.hwnd(), nullptr), static_cast<BOOL>(kOpen));
  EXPECT_FALSE(shownAtInit);
  EXPECT_TRUE(shownWhenIdle);
  EXPECT_FALSE(MenuWindowShown());
  // This menu is not part of menu_, so TearDown does not destroy it.
  DestroyMenu(empty);
}

TEST_F(PopupMenuTest, TimersAndPostedMessagesRunWhileTheMenuIsOpen) {
  bool postedRan = false;
  int ticks = 0;
  owner_.SetHandler([&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == kPosted) postedRan = MenuWindowShown();
    // The timer follows the manual clock, so the clock is moved by the timer's full 100 ms from
    // inside the menu loop; otherwise the tick would not fall due.
    if (message == WM_ENTERIDLE && ticks == 0) clock_.Advance(100);
    // The first tick stops the timer and closes the menu, which leaves the count at 1 and the
    // menu's result at 0.
    if (message == WM_TIMER && ++ticks == 1) {
      KillTimer(hwnd, 1);
      EndMenu();
    }
    return std::nullopt;
  });
  SetTimer(owner_.hwnd(), 1, 100, nullptr);
  PostMessageW(owner_.hwnd(), kPosted, 0, 0);
  EXPECT_EQ(TrackPopupMenu(menu_, TPM_RETURNCMD, 5, 5, 0, owner_.hwnd(), nullptr), 0);
  EXPECT_TRUE(postedRan);
  EXPECT_EQ(ticks, 1);
}

struct EdgeCase {
  const char* name;
  UINT flags;
  int dx, dy;  // from the work area's corner: negative from its right or bottom
  // A pointer to a RECT member, so each case names the edge to compare and one test body serves
  // them all.
  LONG RECT::*side;
  bool sideIsThePoint;  // the menu's side that the flip puts at the point
};

class MenuAtTheEdge : public PopupMenuTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(MenuAtTheEdge, OpensOnTheOtherSideOfThePointInsideTheWorkArea) {
  const EdgeCase& c = GetParam();
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  // A negative offset counts back from the far edge: dx -5 gives work.right - 5, while dx 5 gives
  // work.left + 5.
  const POINT at{c.dx < 0 ? work.right + c.dx : work.left + c.dx, c.dy < 0 ? work.bottom + c.dy : work.top + c.dy};
  RECT shown{};
  owner_.SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_ENTERIDLE) {
      // For a menu, the lParam of WM_ENTERIDLE is the menu window's handle. The rectangle is read
      // before EndMenu, because the window is gone once the call returns.
      GetWindowRect(reinterpret_cast<HWND>(lParam), &shown);
      EndMenu();
    }
    return std::nullopt;
  });
  TrackPopupMenu(menu_, TPM_RETURNCMD | c.flags, at.x, at.y, 0, owner_.hwnd(), nullptr);
  EXPECT_GE(shown.left, work.left);
  EXPECT_GE(shown.top, work.top);
  EXPECT_LE(shown.right, work.right);
  EXPECT_LE(shown.bottom, work.bottom);
  if (c.sideIsThePoint) {
    // Left and right are compared with the point's x, top and bottom with its y.
    EXPECT_EQ(shown.*c.side, c.side == &RECT::left || c.side == &RECT::right ? at.x : at.y);
  }
}

// A point 5 pixels from an edge leaves no room for the menu on that side, so it must flip. The
// last case lies far below the work area, where no edge can meet the point, so only the bounds are
// checked.
INSTANTIATE_TEST_SUITE_P(
    Menus, MenuAtTheEdge,
    ::testing::Values(EdgeCase{"RightEdge", 0, -5, 100, &RECT::right, true},
                      EdgeCase{"BottomEdge", 0, 100, -5, &RECT::bottom, true},
                      EdgeCase{"BottomRightCorner", 0, -5, -5, &RECT::right, true},
                      EdgeCase{"RightAlignedAtTheLeftEdge", TPM_RIGHTALIGN, 5, 100, &RECT::left, true},
                      EdgeCase{"BottomAlignedAtTheTop", TPM_BOTTOMALIGN, 100, 5, &RECT::top, true},
                      EdgeCase{"OutsideTheScreen", 0, -2, 100000, &RECT::bottom, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Zero-based position of the sub-menu item, after Open, Save and the grayed item; it must follow
// any change in BuildMenu's order.
constexpr int kMoreIndex = 3;

// Every menu window on screen, the top menu first.
std::vector<HWND> MenuWindows(HWND top) {
  // The top entry is added without a check, whatever its place in the z-order. With nullptr the
  // list therefore has one empty entry, and a size of 1 means that no menu is open.
  std::vector<HWND> windows{top};
  for (HWND hwnd = GetTopWindow(nullptr); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
    wchar_t name[64]{};
    GetClassNameW(hwnd, name, 64);
    if (hwnd != top && IsWindowVisible(hwnd) && std::wstring(name) == POPUPMENU_CLASS_NAME) windows.push_back(hwnd);
  }
  return windows;
}

// The screen point in the middle of a menu window's item.
POINT ItemPoint(HWND menuWindow, int index) {
  // Items are 20 pixels high below a margin of 2, and 10 more reaches the middle: index 3 gives y
  // = 2 + 60 + 10 = 72, in client coordinates until the call below.
  POINT pt{40, 2 + 20 * index + 10};
  ClientToScreen(menuWindow, &pt);
  return pt;
}

void Key(UINT vk) {
  qw::InjectKey(vk, true);
  qw::InjectKey(vk, false);
}

void Click(POINT pt) {
  qw::InjectMouse(qw::MouseKind::LeftDown, pt.x, pt.y);
  qw::InjectMouse(qw::MouseKind::LeftUp, pt.x, pt.y);
}

// Drives an open menu a step each time the menu loop goes idle; a step gets
// the menu windows open at that moment.
class SubMenuTest : public PopupMenuTest {
 protected:
  using Step = std::function<void(const std::vector<HWND>& windows)>;

  // Opens menu_ and runs one step per WM_ENTERIDLE. If the menu is still open at the idle after
  // the last step, EndMenu closes it and the result is 0, so a test need not close it itself.
  UINT Track(std::vector<Step> steps, UINT flags = TPM_RETURNCMD, POINT at = POINT{5, 5}) {
    size_t next = 0;
    owner_.SetHandler([&](HWND owner, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      // Notes sub-menus only, each with its position in the parent, which is the low word of
      // lParam.
      if (message == WM_INITMENUPOPUP && reinterpret_cast<HMENU>(wParam) != menu_) {
        initialised_.emplace_back(reinterpret_cast<HMENU>(wParam), LOWORD(lParam));
      }
      if (message != WM_ENTERIDLE) return std::nullopt;
      if (next == steps.size()) {
        EndMenu();
        return std::nullopt;
      }
      steps[next++](MenuWindows(reinterpret_cast<HWND>(lParam)));
      // The loop goes idle again only after it has handled something. This empty message wakes it
      // even if the step injected no input.
      PostMessageW(owner, WM_NULL, 0, 0);
      return std::nullopt;
    });
    const UINT result = static_cast<UINT>(TrackPopupMenu(menu_, flags, at.x, at.y, 0, owner_.hwnd(), nullptr));
    // Catches a menu that closed early, which would otherwise skip the checks in the remaining
    // steps unnoticed.
    EXPECT_EQ(next, steps.size()) << "the menu closed before every step ran";
    return result;
  }

  HMENU Sub() const { return GetSubMenu(menu_, kMoreIndex); }
  // The system's delay before a sub-menu opens under a resting pointer.
  static constexpr uint64_t kShowDelayMs = 400;

  std::vector<std::pair<HMENU, UINT>> initialised_;
};

TEST_F(SubMenuTest, HoverOpensTheSubMenuAfterTheDelayAndItsCommandIsChosen) {
  const UINT chosen = Track({
      [](const auto& windows) {
        const POINT more = ItemPoint(windows[0], kMoreIndex);
        qw::InjectMouse(qw::MouseKind::Move, more.x, more.y);
      },
      [&](const auto& windows) {
        EXPECT_EQ(windows.size(), 1u);
        // Stops at 399 ms, one short of the delay, so the next step can show that the sub-menu is
        // still closed; the last millisecond then opens it.
        clock_.Advance(kShowDelayMs - 1);
      },
      [&](const auto& windows) {
        EXPECT_EQ(windows.size(), 1u) << "opened before the delay";
        clock_.Advance(1);
      },
      [&](const auto& windows) {
        // ASSERT leaves only this step and not the test, but that is enough to keep windows[1]
        // from being read when the sub-menu is missing.
        ASSERT_EQ(windows.size(), 2u);
        // One entry means that the sub-menu was announced to the owner exactly once, as item 3 of
        // its parent.
        EXPECT_EQ(initialised_, (std::vector<std::pair<HMENU, UINT>>{{Sub(), kMoreIndex}}));
        Click(ItemPoint(windows[1], 0));
      },
  });
  EXPECT_EQ(chosen, kNested);
  EXPECT_TRUE(MenuWindows(nullptr).size() == 1u) << "a menu window was left open";
}

TEST_F(SubMenuTest, ClickOpensTheSubMenuAtOnceAndTheChosenCommandIsPosted) {
  Track(
      {
          [](const auto& windows) { Click(ItemPoint(windows[0], kMoreIndex)); },
          [](const auto& windows) {
            ASSERT_EQ(windows.size(), 2u);
            const POINT nested = ItemPoint(windows[1], 0);
            qw::InjectMouse(qw::MouseKind::Move, nested.x, nested.y);
            Click(nested);
          },
      },
      0);
  // Track was called with flags 0, so its result says nothing about the choice and the command is
  // read from the owner's messages.
  EXPECT_EQ(CommandsPosted(), std::vector<WPARAM>{MAKEWPARAM(kNested, 0)});
  EXPECT_EQ(initialised_.size(), 1u);
}

// Opens the sub-menu by a click, then moves the pointer to the first item. By the next idle only
// the top menu may be left, without the clock being advanced.
TEST_F(SubMenuTest, MovingToAnotherItemClosesTheSubMenu) {
  Track({
      [](const auto& windows) { Click(ItemPoint(windows[0], kMoreIndex)); },
      [](const auto& windows) {
        ASSERT_EQ(windows.size(), 2u);
        const POINT open = ItemPoint(windows[0], 0);
        qw::InjectMouse(qw::MouseKind::Move, open.x, open.y);
      },
      [](const auto& windows) { EXPECT_EQ(windows.size(), 1u); },
  });
}

struct KeyCase {
  const char* name;
  std::vector<UINT> keys;  // after Down to the sub-menu item
  size_t menusOpen;        // when the keys are done
  UINT chosen;             // by Return then: on the sub-menu item it opens the sub-menu and chooses nothing
};

class SubMenuKeys : public SubMenuTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SubMenuKeys, RightOpensLeftAndEscapeCloseOneLevel) {
  const KeyCase& c = GetParam();
  const UINT chosen = Track({
      [](const auto&) {
        // Nothing is lit at first, so the first Down lights item 0 and the fourth item 3. The
        // grayed item takes a press like the others.
        for (int i = 0; i <= kMoreIndex; ++i) Key(VK_DOWN);
      },
      [&](const auto&) {
        for (const UINT vk : c.keys) Key(vk);
      },
      [&](const auto& windows) {
        EXPECT_EQ(windows.size(), c.menusOpen);
        // Sent after the count, since Return may change it. Where it only opens the sub-menu,
        // Track ends the menu at the next idle and the result is 0.
        Key(VK_RETURN);
      },
  });
  EXPECT_EQ(chosen, c.chosen);
}

// In the last case two Ups lead from item 3 over the grayed item 2 to item 1, which is Save. Right
// opens nothing there, so Return chooses kSave.
INSTANTIATE_TEST_SUITE_P(Menus, SubMenuKeys,
                         ::testing::Values(KeyCase{"RightOpensWithTheFirstItemLit", {VK_RIGHT}, 2, kNested},
                                           KeyCase{"LeftCloses", {VK_RIGHT, VK_LEFT}, 1, 0},
                                           KeyCase{"EscapeClosesOnlyTheSubMenu", {VK_RIGHT, VK_ESCAPE}, 1, 0},
                                           KeyCase{"LeftOnTheTopMenuDoesNothing", {VK_LEFT}, 1, 0},
                                           KeyCase{"RightOnACommandOpensNothing", {VK_UP, VK_UP, VK_RIGHT}, 1, kSave}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first Escape closes the sub-menu and the second the whole menu. The keys share one step
// because no further idle message is needed once the menu has closed.
TEST_F(SubMenuTest, EscapeOnTheTopMenuClosesTheMenu) {
  const UINT chosen = Track({
      [](const auto&) {
        for (int i = 0; i <= kMoreIndex; ++i) Key(VK_DOWN);
        Key(VK_RIGHT);
        Key(VK_ESCAPE);
        Key(VK_ESCAPE);
      },
  });
  EXPECT_EQ(chosen, 0u);
  EXPECT_EQ(MenuWindows(nullptr).size(), 1u);
}

// The menu is opened 5 pixels from the bottom right corner, so there is no room to the right of
// the parent either and the sub-menu has to open on its left.
TEST_F(SubMenuTest, SubMenuAtTheRightEdgeOpensOnTheLeftInsideTheWorkArea) {
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  Track(
      {
          [](const auto& windows) { Click(ItemPoint(windows[0], kMoreIndex)); },
          [&](const auto& windows) {
            ASSERT_EQ(windows.size(), 2u);
            RECT parent{}, sub{};
            GetWindowRect(windows[0], &parent);
            GetWindowRect(windows[1], &sub);
            EXPECT_LT(sub.left, parent.left);
            EXPECT_GE(sub.left, work.left);
            EXPECT_LE(sub.bottom, work.bottom);
          },
      },
      TPM_RETURNCMD, POINT{work.right - 5, work.bottom - 5});
}

TEST_F(PopupMenuTest, ItemsKeepAMarginInsideTheBorder) {
  RECT window{}, client{};
  owner_.SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_ENTERIDLE) {
      GetWindowRect(reinterpret_cast<HWND>(lParam), &window);
      GetClientRect(reinterpret_cast<HWND>(lParam), &client);
      EndMenu();
    }
    return std::nullopt;
  });
  TrackPopupMenu(menu_, TPM_RETURNCMD, 5, 5, 0, owner_.hwnd(), nullptr);
  // Four items of 20 pixels and a margin of 2 above and below.
  EXPECT_EQ(client.bottom, 4 * 20 + 2 * 2);
  // The window rectangle includes the border and the client rectangle does not, so a taller window
  // shows that the margin lies inside the border.
  EXPECT_GT(window.bottom - window.top, client.bottom);
}

}  // namespace
