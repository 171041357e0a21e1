#include <gmock/gmock.h>

#include <utility>
#include <vector>

#include "WindowFixture.h"
#include "qw/GdiBitmap.h"
#include "qw/WindowState.h"

namespace {

using Event = std::pair<HWND, qw::TopLevelEvent>;
using qw::TopLevelEvent;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

std::vector<Event> g_events;
const wchar_t kClass[] = L"TopLevelObserverTest";

void Record(HWND hwnd, TopLevelEvent event) { g_events.emplace_back(hwnd, event); }

// Replaces the presenter's observer for the test and gives it back afterwards.
class TopLevelObserverTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = kClass;
    RegisterClassW(&windowClass);
    g_events.clear();
    qw::SetTopLevelObserver(&Record);
  }
  void TearDown() override {
    qw::SetTopLevelObserver(nullptr);
    WindowFixture::TearDown();
  }

  static std::vector<TopLevelEvent> EventsOf(HWND hwnd) {
    std::vector<TopLevelEvent> events;
    for (const auto& [window, event] : g_events) {
      if (window == hwnd) events.push_back(event);
    }
    return events;
  }

  static HWND CreateTopLevel(DWORD style = WS_POPUP) {
    return CreateWindowExW(WS_EX_LAYERED, kClass, L"", style, 10, 10, 100, 80, nullptr, nullptr, nullptr,
                           nullptr);
  }
};

TEST_F(TopLevelObserverTest, TopLevelLifeIsToldInOrder) {
  const HWND hwnd = CreateTopLevel();
  ShowWindow(hwnd, SW_SHOWNA);
  SetWindowPos(hwnd, nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowRgn(hwnd, CreateEllipticRgn(0, 0, 100, 80), FALSE);
  SetLayeredWindowAttributes(hwnd, 0, 128, LWA_ALPHA);
  ShowWindow(hwnd, SW_HIDE);
  DestroyWindow(hwnd);
  EXPECT_THAT(EventsOf(hwnd),
              ElementsAre(TopLevelEvent::Created, TopLevelEvent::Shown, TopLevelEvent::Moved,
                          TopLevelEvent::RegionChanged, TopLevelEvent::LayerChanged, TopLevelEvent::Hidden,
                          TopLevelEvent::Destroyed));
}

TEST_F(TopLevelObserverTest, TitleAndIconChangesAreToldAndTheIconsKept) {
  const HWND hwnd = CreateTopLevel();
  const std::vector<uint32_t> pixels(16 * 16, 0xFF00FF00);
  const HICON icon = qw::CreateIconFromArgb(16, 16, pixels.data(), false, 0, 0);
  g_events.clear();
  SetWindowTextW(hwnd, L"标题");
  constexpr WPARAM kBig = 1;
  EXPECT_EQ(SendMessageW(hwnd, WM_SETICON, kBig, reinterpret_cast<LPARAM>(icon)), 0);
  EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, kBig, 0), reinterpret_cast<LRESULT>(icon));
  EXPECT_EQ(SendMessageW(hwnd, WM_SETICON, kBig, 0), reinterpret_cast<LRESULT>(icon)) << "the previous icon";
  EXPECT_THAT(EventsOf(hwnd),
              ElementsAre(TopLevelEvent::TextChanged, TopLevelEvent::IconChanged, TopLevelEvent::IconChanged));
  qw::WindowIdentity identity{};
  ASSERT_TRUE(qw::GetWindowIdentity(hwnd, &identity));
  EXPECT_EQ(identity.text, L"标题");
  DestroyIcon(icon);
  DestroyWindow(hwnd);
}

TEST_F(TopLevelObserverTest, ActivationRestacks) {
  const HWND first = CreateTopLevel(WS_POPUP | WS_VISIBLE);
  const HWND second = CreateTopLevel(WS_POPUP | WS_VISIBLE);
  g_events.clear();
  SetActiveWindow(first);
  EXPECT_THAT(EventsOf(first), Contains(TopLevelEvent::Restacked));
  DestroyWindow(first);
  DestroyWindow(second);
}

TEST_F(TopLevelObserverTest, ChildWindowsAreNotTold) {
  const HWND top = CreateTopLevel(WS_POPUP | WS_VISIBLE);
  const HWND child = CreateWindowExW(0, kClass, L"", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
  ShowWindow(child, SW_SHOW);
  MoveWindow(child, 5, 5, 20, 20, TRUE);
  DestroyWindow(child);
  EXPECT_THAT(EventsOf(child), IsEmpty());
  DestroyWindow(top);
}

TEST_F(TopLevelObserverTest, ReparentingIsAnEndOrABeginningOfATopLevelWindow) {
  const HWND top = CreateTopLevel(WS_POPUP | WS_VISIBLE);
  const HWND moved = CreateTopLevel(WS_POPUP);
  g_events.clear();
  SetParent(moved, top);
  SetParent(moved, nullptr);
  EXPECT_THAT(EventsOf(moved), ElementsAre(TopLevelEvent::Destroyed, TopLevelEvent::Created));
  DestroyWindow(moved);
  DestroyWindow(top);
}

}  // namespace
