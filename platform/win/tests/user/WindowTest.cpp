#include <string>
#include <vector>

#include "UserFixture.h"
#include "qt/MessageRecorder.h"

namespace {

using WindowTest = UserTest;

struct Event {
  HWND hwnd;
  UINT message;
  bool operator==(const Event&) const = default;
};
std::vector<Event> g_events;
LRESULT g_createAnswer = 0;

LRESULT CALLBACK LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE || message == WM_DESTROY || message == WM_NCDESTROY) {
    g_events.push_back({hwnd, message});
  }
  if (message == WM_CREATE) return g_createAnswer;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

const wchar_t* LoggingClass() {
  static const bool registered = [] {
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    info.lpfnWndProc = LoggingProc;
    info.cbWndExtra = 16;
    info.lpszClassName = L"WindowTestLogging";
    return RegisterClassExW(&info) != 0;
  }();
  EXPECT_TRUE(registered);
  return L"WindowTestLogging";
}

HWND Create(HWND parent = nullptr, int id = 0, DWORD style = 0) {
  return CreateWindowExW(0, LoggingClass(), L"", style | (parent ? WS_CHILD : 0u), 0, 0, 10, 10, parent,
                         reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

TEST_F(WindowTest, CreateAnsweredMinusOneGivesNullAndNoWindow) {
  g_events.clear();
  g_createAnswer = -1;
  const HWND hwnd = Create();
  g_createAnswer = 0;
  EXPECT_EQ(hwnd, nullptr);
  ASSERT_FALSE(g_events.empty());
  const HWND made = g_events.front().hwnd;
  EXPECT_FALSE(IsWindow(made));
  EXPECT_EQ(g_events.back(), (Event{made, WM_NCDESTROY}));
}

// A creation hook that records the window it is told of and can refuse it.
HHOOK g_cbtHook = nullptr;
HWND g_cbtWindow = nullptr;
LRESULT g_cbtAnswer = 0;

LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    g_cbtWindow = reinterpret_cast<HWND>(wParam);
    g_events.clear();  // nothing may have reached the window yet
    EXPECT_NE(reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs, nullptr);
    return g_cbtAnswer;
  }
  return CallNextHookEx(g_cbtHook, code, wParam, lParam);
}

TEST_F(WindowTest, CreationHookHearsOfTheWindowBeforeItsFirstMessageAndCanRefuseIt) {
  g_cbtHook = SetWindowsHookExW(WH_CBT, CreationHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(g_cbtHook, nullptr);
  const HWND made = Create();
  EXPECT_EQ(g_cbtWindow, made);
  EXPECT_EQ(g_events.front(), (Event{made, WM_CREATE}));

  g_cbtAnswer = 1;
  EXPECT_EQ(Create(), nullptr);
  EXPECT_FALSE(IsWindow(g_cbtWindow));
  g_cbtAnswer = 0;
  UnhookWindowsHookEx(g_cbtHook);
  DestroyWindow(made);
}

TEST_F(WindowTest, DestroySendsDestroyParentFirstAndNcDestroyChildrenFirst) {
  const HWND parent = Create();
  const HWND child = Create(parent, 1);
  const HWND grandchild = Create(child, 2);
  g_events.clear();
  ASSERT_TRUE(DestroyWindow(parent));
  EXPECT_EQ(g_events, (std::vector<Event>{{parent, WM_DESTROY},
                                          {child, WM_DESTROY},
                                          {grandchild, WM_DESTROY},
                                          {grandchild, WM_NCDESTROY},
                                          {child, WM_NCDESTROY},
                                          {parent, WM_NCDESTROY}}));
  for (HWND hwnd : {parent, child, grandchild}) EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, OwnedWindowsGoFirst) {
  const HWND owner = Create();
  const HWND owned = CreateWindowExW(0, LoggingClass(), L"", WS_POPUP, 0, 0, 1, 1, owner, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  EXPECT_EQ(GetParent(owned), owner);
  g_events.clear();
  DestroyWindow(owner);
  ASSERT_EQ(g_events.size(), 4u);
  EXPECT_EQ(g_events[0], (Event{owned, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(owned));
}

TEST_F(WindowTest, HandlesAreNeverReused) {
  const HWND first = Create();
  DestroyWindow(first);
  const HWND second = Create();
  EXPECT_NE(first, second);
  EXPECT_FALSE(IsWindow(first));
  DestroyWindow(second);
}

LRESULT CALLBACK Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto previous = reinterpret_cast<WNDPROC>(GetPropW(hwnd, L"CMainThreadJobHive"));
  if (message == WM_USER) return 100 + CallWindowProcW(previous, hwnd, message, wParam, lParam);
  return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, SubclassingReturnsThePreviousProcedureAndPropertiesLastUntilRemoved) {
  qt::MessageRecorder recorder;
  recorder.SetHandler([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    return message == WM_USER ? std::optional<LRESULT>(1) : std::nullopt;
  });
  const HWND hwnd = recorder.hwnd();
  const LONG_PTR original = GetWindowLongPtrW(hwnd, GWLP_WNDPROC);
  const LONG_PTR previous = SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass));
  EXPECT_EQ(previous, original);
  ASSERT_TRUE(SetPropW(hwnd, L"CMainThreadJobHive", reinterpret_cast<HANDLE>(previous)));
  EXPECT_EQ(GetPropW(hwnd, L"cmainthreadjobhive"), reinterpret_cast<HANDLE>(previous));
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 101);
  EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, previous), reinterpret_cast<LONG_PTR>(Subclass));
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 1);
  EXPECT_EQ(RemovePropW(hwnd, L"CMainThreadJobHive"), reinterpret_cast<HANDLE>(previous));
  EXPECT_EQ(GetPropW(hwnd, L"CMainThreadJobHive"), nullptr);
}

TEST_F(WindowTest, WindowLongsAndExtraBytes) {
  const HWND hwnd = Create(nullptr, 0, WS_POPUP);
  struct Case {
    int index;
    LONG_PTR value;
  };
  const Case cases[] = {{GWLP_USERDATA, 0x12345678abcdLL}, {GWLP_ID, 77}, {0, -5}, {8, 0x1122334455667788LL},
                        {GWL_EXSTYLE, WS_EX_TOOLWINDOW}};
  for (const Case& c : cases) {
    SetWindowLongPtrW(hwnd, c.index, c.value);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, c.index), c.value) << c.index;
  }
  EXPECT_EQ(GetWindowLongW(hwnd, 12), 0x11223344);
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, 9), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX));
  EXPECT_NE(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & WS_POPUP, 0u);
  DestroyWindow(hwnd);
}

TEST_F(WindowTest, TextGoesThroughTheDefaultProcedure) {
  const HWND hwnd = CreateWindowExW(0, LoggingClass(), L"first", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  wchar_t buffer[4];
  EXPECT_EQ(GetWindowTextLengthW(hwnd), 5);
  EXPECT_EQ(GetWindowTextW(hwnd, buffer, 4), 3);
  EXPECT_EQ(std::wstring(buffer), L"fir");
  SetWindowTextW(hwnd, L"xy");
  EXPECT_EQ(GetWindowTextW(hwnd, buffer, 4), 2);
  EXPECT_EQ(FindWindowW(L"windowtestlogging", L"XY"), hwnd);
  DestroyWindow(hwnd);
  EXPECT_EQ(FindWindowW(nullptr, L"xy"), nullptr);
}

TEST_F(WindowTest, ChildWalksAndDialogItems) {
  const HWND dialog = Create();
  const HWND first = Create(dialog, 100);
  const HWND second = Create(dialog, 200);
  EXPECT_EQ(GetWindow(dialog, GW_CHILD), first);
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
  EXPECT_EQ(GetWindow(second, GW_HWNDPREV), first);
  EXPECT_EQ(GetWindow(first, GW_HWNDLAST), second);
  EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetParent(first), dialog);
  EXPECT_EQ(GetAncestor(second, GA_ROOT), dialog);
  EXPECT_TRUE(IsChild(dialog, second));
  EXPECT_FALSE(IsChild(second, dialog));
  EXPECT_EQ(GetDlgItem(dialog, 200), second);
  EXPECT_EQ(GetDlgCtrlID(first), 100);
  SetDlgItemInt(dialog, 100, static_cast<UINT>(-42), TRUE);
  BOOL translated = FALSE;
  EXPECT_EQ(static_cast<int>(GetDlgItemInt(dialog, 100, &translated, TRUE)), -42);
  EXPECT_TRUE(translated);
  SetDlgItemTextW(dialog, 200, L"12x");
  GetDlgItemInt(dialog, 200, &translated, FALSE);
  EXPECT_FALSE(translated);
  std::vector<HWND> children;
  EnumChildWindows(
      dialog, [](HWND hwnd, LPARAM list) { reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd); return TRUE; },
      reinterpret_cast<LPARAM>(&children));
  EXPECT_EQ(children, (std::vector<HWND>{first, second}));
  DestroyWindow(dialog);
}

TEST_F(WindowTest, MessageOnlyWindowsAreNotTopLevel) {
  const HWND hidden = CreateWindowExW(0, LoggingClass(), L"quiet", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(FindWindowW(nullptr, L"quiet"), nullptr);
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, nullptr, L"quiet"), hidden);
  EXPECT_TRUE(PostMessageW(hidden, WM_USER, 0, 0));
  DestroyWindow(hidden);
}

TEST_F(WindowTest, ChildInACreatedWithoutParentFails) {
  EXPECT_EQ(CreateWindowExW(0, LoggingClass(), L"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(WindowTest, ClassesRegisterOnceAndCannotGoWhileWindowsExist) {
  WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
  info.lpfnWndProc = DefWindowProcW;
  info.lpszClassName = L"xPUtilWindow";
  info.cbWndExtra = 8;
  ASSERT_NE(RegisterClassExW(&info), 0);
  EXPECT_EQ(RegisterClassExW(&info), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
  WNDCLASSEXW found{};
  ASSERT_TRUE(GetClassInfoExW(nullptr, L"XPUTILWINDOW", &found));
  EXPECT_EQ(found.lpfnWndProc, DefWindowProcW);
  EXPECT_EQ(found.cbWndExtra, 8);
  const HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, L"xPUtilWindow", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                    nullptr, nullptr);
  EXPECT_FALSE(UnregisterClassW(L"xPUtilWindow", nullptr));
  DestroyWindow(hwnd);
  EXPECT_TRUE(UnregisterClassW(L"xPUtilWindow", nullptr));
  EXPECT_FALSE(GetClassInfoExW(nullptr, L"xPUtilWindow", &found));
}

TEST_F(WindowTest, PositionsSizesAndCoordinateMapping) {
  qt::MessageRecorder parent;
  qt::MessageRecorder child(parent.hwnd(), 0, 1);
  SetWindowPos(parent.hwnd(), nullptr, 100, 50, 300, 200, SWP_NOZORDER);
  child.Clear();
  MoveWindow(child.hwnd(), 10, 20, 30, 40, FALSE);
  EXPECT_EQ(child.MessageIds(), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
  EXPECT_EQ(child.MessagesOf(WM_SIZE)[0].lParam, MAKELPARAM(30, 40));
  RECT rect;
  GetWindowRect(child.hwnd(), &rect);
  EXPECT_EQ(rect.left, 110);
  EXPECT_EQ(rect.top, 70);
  EXPECT_EQ(rect.right, 140);
  GetClientRect(child.hwnd(), &rect);
  EXPECT_EQ(rect.right, 30);
  EXPECT_EQ(rect.bottom, 40);
  POINT pt{1, 2};
  ClientToScreen(child.hwnd(), &pt);
  EXPECT_EQ(pt.x, 111);
  EXPECT_EQ(pt.y, 72);
  ScreenToClient(parent.hwnd(), &pt);
  EXPECT_EQ(pt.x, 11);
  POINT mapped{0, 0};
  MapWindowPoints(child.hwnd(), parent.hwnd(), &mapped, 1);
  EXPECT_EQ(mapped.x, 10);
  EXPECT_EQ(mapped.y, 20);
}

TEST_F(WindowTest, VisibilityEnablingFocusAndCapture) {
  qt::MessageRecorder parent;
  qt::MessageRecorder child(parent.hwnd(), WS_VISIBLE, 1);
  EXPECT_FALSE(IsWindowVisible(child.hwnd()));
  EXPECT_FALSE(ShowWindow(parent.hwnd(), SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(child.hwnd()));
  EXPECT_EQ(parent.Count(WM_SHOWWINDOW), 1u);
  EXPECT_EQ(GetActiveWindow(), parent.hwnd());
  SetFocus(child.hwnd());
  EXPECT_EQ(GetFocus(), child.hwnd());
  EXPECT_EQ(child.Count(WM_SETFOCUS), 1u);
  EXPECT_FALSE(EnableWindow(child.hwnd(), FALSE));
  EXPECT_FALSE(IsWindowEnabled(child.hwnd()));
  EXPECT_EQ(child.Count(WM_ENABLE), 1u);
  EXPECT_EQ(child.Count(WM_KILLFOCUS), 1u);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_TRUE(EnableWindow(child.hwnd(), TRUE));
  EXPECT_EQ(SetCapture(child.hwnd()), nullptr);
  EXPECT_EQ(GetCapture(), child.hwnd());
  ReleaseCapture();
  EXPECT_EQ(child.Count(WM_CAPTURECHANGED), 1u);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowTest, RegisteredMessagesAreOnePerNameIgnoringCase) {
  const UINT first = RegisterWindowMessageW(L"QorviTaskProgress");
  EXPECT_GE(first, 0xC000u);
  EXPECT_LE(first, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessageW(L"qorvitaskprogress"), first);
  EXPECT_EQ(RegisterClipboardFormatW(L"QORVITASKPROGRESS"), first);
  EXPECT_NE(RegisterWindowMessageW(L"QorviOther"), first);
  EXPECT_EQ(RegisterWindowMessageW(L""), 0u);
}

}  // namespace
