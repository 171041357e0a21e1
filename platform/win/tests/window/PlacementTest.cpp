/*
 * Checks where windows end up and what they are told about it: batched moves, maximise and
 * minimise, stacking order, reparenting, layered attributes and repainting. The tests drive the
 * Win32 calls on recorder windows, then compare rectangles, the order from qw::TopLevelZOrder and
 * the counts of recorded messages. Paints come through the message queue, so the repaint tests
 * pump until idle before they count them. Clear is called once the set-up is done wherever an
 * exact count would otherwise include messages from creating and placing the windows.
 */
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "WindowFixture.h"
#include "qt/MessageRecorder.h"
#include "qw/Desktop.h"
#include "qw/WindowState.h"

namespace {

using PlacementTest = WindowFixture;

TEST_F(PlacementTest, OneDeferredBatchPlacesEveryChildBeforeAnyIsTold) {
  constexpr int kChildren = 150;
  qt::MessageRecorder parent(nullptr, WS_VISIBLE);
  // Declared before the children: their handlers still run while the children are destroyed.
  HWND last = nullptr;
  int toldBeforeLastMoved = 0;
  std::vector<std::unique_ptr<qt::MessageRecorder>> children;
  for (int i = 0; i < kChildren; ++i) {
    children.push_back(std::make_unique<qt::MessageRecorder>(parent.hwnd(), WS_VISIBLE, i + 1));
  }
  last = children.back()->hwnd();
  // Handlers go in only after every child exists and last is set, because each of them looks up
  // the last child's rectangle. Clear drops the creation messages, so the final count of one
  // covers the batch alone.
  for (auto& child : children) {
    child->Clear();
    child->SetHandler([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      RECT rect{};
      GetWindowRect(last, &rect);
      // The last child's target is 5 * 149 = 745. Any child told of its new place while the last
      // one is still elsewhere means that moves and notifications were interleaved.
      if (message == WM_WINDOWPOSCHANGED && rect.left != 5 * (kChildren - 1)) ++toldBeforeLastMoved;
      return std::nullopt;
    });
  }
  HDWP batch = BeginDeferWindowPos(kChildren);
  for (int i = 0; i < kChildren; ++i) {
    // DeferWindowPos may return a different handle as the batch grows, so the result must replace
    // the old one; null means the batch is lost and must not be used further. Child 3, for
    // example, gets left 15 and top 6, and so ends at 35,16.
    batch = DeferWindowPos(batch, children[i]->hwnd(), nullptr, 5 * i, 2 * i, 20, 10, SWP_NOZORDER);
    ASSERT_NE(batch, nullptr);
  }
  ASSERT_TRUE(EndDeferWindowPos(batch));
  EXPECT_EQ(toldBeforeLastMoved, 0);
  for (int i = 0; i < kChildren; ++i) {
    RECT rect{};
    GetWindowRect(children[i]->hwnd(), &rect);
    EXPECT_EQ(rect, (RECT{5 * i, 2 * i, 5 * i + 20, 2 * i + 10}));
    EXPECT_EQ(children[i]->Count(WM_WINDOWPOSCHANGED), 1u);
  }
}

TEST_F(PlacementTest, MaximiseFillsTheWorkAreaAndRestoreGoesBack) {
  // The work area expected below is that of a 1920 by 1080 screen less the task bar, so the
  // monitor set-up is settled before the window exists.
  qw::SetMonitors({});
  qt::MessageRecorder window(nullptr, WS_VISIBLE);
  SetWindowPos(window.hwnd(), nullptr, 30, 40, 300, 200, SWP_NOZORDER);
  // Drops the messages of creation and placement, so that the single WM_SIZE and WM_GETMINMAXINFO
  // counted below belong to the maximise.
  window.Clear();
  ShowWindow(window.hwnd(), SW_MAXIMIZE);
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work, (RECT{0, 0, 1920, 1080 - qw::kTaskBarHeight}));
  EXPECT_EQ(WindowRectOf(window.hwnd()), work);
  EXPECT_TRUE(IsZoomed(window.hwnd()));
  ASSERT_EQ(window.Count(WM_SIZE), 1u);
  EXPECT_EQ(window.MessagesOf(WM_SIZE)[0].wParam, static_cast<WPARAM>(SIZE_MAXIMIZED));
  EXPECT_EQ(window.Count(WM_GETMINMAXINFO), 1u);
  // The length member has to hold the structure's size before the call.
  WINDOWPLACEMENT placement{sizeof(placement), 0, 0, {}, {}, {}};
  GetWindowPlacement(window.hwnd(), &placement);
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  // The normal position keeps the rectangle from before the maximise: 30 + 300 = 330 and 40 + 200
  // = 240. It is given in workspace coordinates, which equal screen coordinates here because the
  // work area starts at 0,0.
  EXPECT_EQ(placement.rcNormalPosition, (RECT{30, 40, 330, 240}));
  ShowWindow(window.hwnd(), SW_RESTORE);
  EXPECT_FALSE(IsZoomed(window.hwnd()));
  EXPECT_EQ(WindowRectOf(window.hwnd()), (RECT{30, 40, 330, 240}));
  ShowWindow(window.hwnd(), SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(window.hwnd()));
  // Leaving the minimised state must find the same normal rectangle again, so neither the maximise
  // nor the minimise may overwrite it.
  ShowWindow(window.hwnd(), SW_SHOWNORMAL);
  EXPECT_EQ(WindowRectOf(window.hwnd()), (RECT{30, 40, 330, 240}));
}

TEST_F(PlacementTest, MinimiseRestoreMaximiseAndResizePaintTheWholeWindowAgain) {
  qw::SetMonitors({});
  qt::MessageRecorder window(nullptr, WS_VISIBLE | WS_OVERLAPPEDWINDOW);
  qt::MessageRecorder child(window.hwnd(), WS_VISIBLE | WS_CHILD, 1);
  SetWindowPos(window.hwnd(), nullptr, 30, 40, 300, 200, SWP_NOZORDER);
  SetWindowPos(child.hwnd(), nullptr, 10, 10, 40, 20, SWP_NOZORDER);
  // The order matters, as each step starts from the state the one before left behind: "restore"
  // undoes the minimise, and "restore to normal size" undoes the maximise.
  const struct {
    const char* name;
    std::function<void()> change;
  } steps[] = {
      {"minimise", [&] { ShowWindow(window.hwnd(), SW_MINIMIZE); }},
      {"restore", [&] { ShowWindow(window.hwnd(), SW_RESTORE); }},
      {"maximise", [&] { ShowWindow(window.hwnd(), SW_MAXIMIZE); }},
      {"restore to normal size", [&] { ShowWindow(window.hwnd(), SW_RESTORE); }},
      {"resize", [&] { SetWindowPos(window.hwnd(), nullptr, 0, 0, 420, 260, SWP_NOZORDER | SWP_NOMOVE); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // Paints still pending from the previous step are delivered before the recorders are cleared;
    // otherwise they would be counted for this step.
    qt::PumpUntilIdle();
    window.Clear();
    child.Clear();
    step.change();
    qt::PumpUntilIdle();
    // A minimised window shows no client area, so no paint is expected and the step only prepares
    // the next one.
    if (IsIconic(window.hwnd())) continue;
    EXPECT_EQ(window.Count(WM_PAINT), 1u);
    EXPECT_EQ(child.Count(WM_PAINT), 1u) << "the child that stayed put was not painted again";
  }
}

TEST_F(PlacementTest, TopmostWindowsStayAboveTheOthers) {
  qt::MessageRecorder a(nullptr, WS_VISIBLE);
  qt::MessageRecorder b(nullptr, WS_VISIBLE);
  SetWindowPos(a.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(GetWindowLongW(a.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  // Created after a became topmost, so being the newest window must not lift it above a. Raising b
  // then puts it over c but still under a.
  qt::MessageRecorder c(nullptr, WS_VISIBLE);
  BringWindowToTop(b.hwnd());
  auto order = qw::TopLevelZOrder();
  // Captures order by reference, so assigning a fresh order later is enough to update it. Index 0
  // is the top of the stack, so a smaller position means higher up.
  auto position = [&](HWND hwnd) { return std::find(order.begin(), order.end(), hwnd) - order.begin(); };
  EXPECT_LT(position(a.hwnd()), position(b.hwnd()));
  EXPECT_LT(position(b.hwnd()), position(c.hwnd()));
  // Losing topmost puts a back among the ordinary windows, where raising c can now cover it.
  SetWindowPos(a.hwnd(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowPos(c.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  order = qw::TopLevelZOrder();
  EXPECT_LT(position(c.hwnd()), position(a.hwnd()));
  SetWindowPos(c.hwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  order = qw::TopLevelZOrder();
  EXPECT_EQ(order.back(), c.hwnd());
}

TEST_F(PlacementTest, OwnedWindowsStayAboveTheirOwner) {
  qt::MessageRecorder owner(nullptr, WS_VISIBLE | WS_CAPTION);
  qt::MessageRecorder owned(nullptr, WS_VISIBLE | WS_CAPTION);
  qt::MessageRecorder ownedByOwned(nullptr, WS_VISIBLE | WS_POPUP);
  qt::MessageRecorder other(nullptr, WS_VISIBLE | WS_CAPTION);
  // On a top-level window GWLP_HWNDPARENT sets the owner, not a parent, so all of these windows
  // stay in the top-level order. The chain is owner, owned, ownedByOwned.
  SetWindowLongPtrW(owned.hwnd(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner.hwnd()));
  SetWindowLongPtrW(ownedByOwned.hwnd(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owned.hwnd()));
  auto position = [](HWND hwnd) {
    const auto order = qw::TopLevelZOrder();
    return std::find(order.begin(), order.end(), hwnd) - order.begin();
  };
  // Asks for direct neighbours, not just the right order: with ownedByOwned at n, owned must be at
  // n + 1 and owner at n + 2. No other window may slip in between.
  auto expectOwnedOnTop = [&](const char* step) {
    EXPECT_EQ(position(ownedByOwned.hwnd()) + 1, position(owned.hwnd())) << step;
    EXPECT_EQ(position(owned.hwnd()) + 1, position(owner.hwnd())) << step;
  };
  const struct {
    const char* step;
    std::function<void()> change;
  } steps[] = {
      {"the owner raised", [&] { SetWindowPos(owner.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }},
      {"the owner activated", [&] { SetActiveWindow(owner.hwnd()); }},
      {"the owner brought to the top", [&] { BringWindowToTop(owner.hwnd()); }},
      {"an owned window sent to the bottom",
       [&] { SetWindowPos(owned.hwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }},
  };
  for (const auto& step : steps) {
    // Puts an unrelated window on top first, so that each step has something to climb over or
    // split the chain with. SWP_NOACTIVATE keeps this preparation from activating it.
    SetWindowPos(other.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    step.change();
    expectOwnedOnTop(step.step);
  }
}

TEST_F(PlacementTest, SetParentMovesAChildToTheDesktopAndBack) {
  qt::MessageRecorder parent(nullptr, WS_VISIBLE);
  qt::MessageRecorder child(parent.hwnd(), WS_VISIBLE, 1);
  // SetParent returns the previous parent, so the second call's result also proves that the first
  // one took effect.
  EXPECT_EQ(SetParent(child.hwnd(), GetDesktopWindow()), parent.hwnd());
  EXPECT_EQ(GetAncestor(child.hwnd(), GA_PARENT), nullptr);
  EXPECT_EQ(SetParent(child.hwnd(), parent.hwnd()), GetDesktopWindow());
  EXPECT_EQ(GetWindow(parent.hwnd(), GW_CHILD), child.hwnd());
  EXPECT_EQ(WindowRectOf(GetDesktopWindow()), (RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
}

TEST_F(PlacementTest, LayeredAttributesNeedTheStyleAndReachThePresenter) {
  qt::MessageRecorder window(nullptr, 0);
  // Without WS_EX_LAYERED the call has to fail; the same values succeed once the style is set.
  EXPECT_FALSE(SetLayeredWindowAttributes(window.hwnd(), RGB(255, 0, 255), 128, LWA_ALPHA));
  SetWindowLongW(window.hwnd(), GWL_EXSTYLE, WS_EX_LAYERED);
  ASSERT_TRUE(SetLayeredWindowAttributes(window.hwnd(), RGB(255, 0, 255), 128, LWA_ALPHA | LWA_COLORKEY));
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(window.hwnd(), &key, &alpha, &flags));
  EXPECT_EQ(key, RGB(255, 0, 255));
  EXPECT_EQ(alpha, 128);
  EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA | LWA_COLORKEY));
  // Reads the state by a second route, so the attributes must have reached more than the Win32
  // getter.
  qw::WindowLayerState state{};
  ASSERT_TRUE(qw::GetWindowLayerState(window.hwnd(), &state));
  EXPECT_TRUE(state.layered);
  EXPECT_EQ(state.alpha, 128);
}

// A child redrawn at once while its parent is hidden (a control given its
// caption before its dialog shows) must still paint when the parent shows.
TEST_F(PlacementTest, RedrawNowLeavesAHiddenWindowToPaintWhenShown) {
  qt::MessageRecorder parent(nullptr, 0);
  SetWindowPos(parent.hwnd(), nullptr, 0, 0, 100, 100, SWP_NOZORDER);
  qt::MessageRecorder child(parent.hwnd(), WS_VISIBLE, 1);
  SetWindowPos(child.hwnd(), nullptr, 10, 10, 20, 20, SWP_NOZORDER);
  child.Clear();
  // RDW_UPDATENOW would normally send WM_PAINT before returning. The child has WS_VISIBLE but its
  // parent does not, so nothing may be painted and the invalid area must be kept until the parent
  // shows.
  RedrawWindow(child.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  EXPECT_EQ(child.Count(WM_PAINT), 0u);
  ShowWindow(parent.hwnd(), SW_SHOW);
  qt::PumpUntilIdle();
  EXPECT_GE(child.Count(WM_PAINT), 1u);
}

TEST_F(PlacementTest, RedrawOffKeepsAWindowFromPaintingAndScrollingInvalidatesTheUncoveredStrip) {
  qt::MessageRecorder window(nullptr, WS_VISIBLE);
  qt::MessageRecorder child(window.hwnd(), WS_VISIBLE, 1);
  SetWindowPos(child.hwnd(), nullptr, 10, 10, 20, 20, SWP_NOZORDER);
  qt::PumpUntilIdle();
  SendMessageW(window.hwnd(), WM_SETREDRAW, FALSE, 0);
  // Invalidates while drawing is off; the pump after it must bring no WM_PAINT.
  RedrawWindow(window.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
  window.Clear();
  qt::PumpUntilIdle();
  EXPECT_EQ(window.Count(WM_PAINT), 0u);
  // The test does not invalidate again, so switching drawing back on has to be enough for one
  // paint.
  SendMessageW(window.hwnd(), WM_SETREDRAW, TRUE, 0);
  qt::PumpUntilIdle();
  EXPECT_EQ(window.Count(WM_PAINT), 1u);

  // Moving the content up by 30 uncovers rows 70 to 100 of the 100 pixel high client area. The
  // child moves along, from 10..30 to -20..0.
  ScrollWindowEx(window.hwnd(), 0, -30, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_SCROLLCHILDREN);
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(window.hwnd(), &update, FALSE));
  EXPECT_EQ(update, (RECT{0, 70, 100, 100}));
  EXPECT_EQ(WindowRectOf(child.hwnd()), (RECT{10, -20, 30, 0}));
}

}  // namespace
