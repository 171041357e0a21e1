// The presenter on a desktop with a window manager: managed windows, their
// names and relations, closing, minimising, moving, focus and the work area.
#include <gtest/gtest.h>

#include <array>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

#include <windows.h>

#include "DesktopSession.h"
#include "qt/Pump.h"
#include "qw/GdiBitmap.h"
#include "qw/Presenter.h"

#include <X11/keysym.h>

// It stands outside the unnamed namespace because RECT is a global type: the EXPECT_EQ templates
// find the operator by looking in the namespace of their arguments.
inline bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

namespace {

// WM_STATE of an iconified window.
constexpr unsigned long kIconicState = 3;
// WM_SETICON's kind of a small icon.
constexpr WPARAM kSmallIcon = 0;

// What the window procedures below note down for one window, read by the tests afterwards. Of
// these fields refuseClose goes the other way: a test sets it to steer the answer to WM_CLOSE.
struct Seen {
  int closes = 0;
  bool refuseClose = false;
  int moves = 0;
  int appDeactivations = 0;
  bool exitedSizeMove = false;
  std::wstring typed;
  std::vector<LPARAM> hotKeys;  // MAKELPARAM(modifiers, virtual key) of each WM_HOTKEY
};

// The first use of a handle creates a zeroed record. Records are not erased with the window, so a
// test can still read how many closes a destroyed window received.
Seen& SeenBy(HWND hwnd) {
  static std::map<HWND, Seen> seen;
  return seen[hwnd];
}

// Most cases only record and then break, so DefWindowProcW still does the real work, such as
// destroying the window on WM_CLOSE. Returning 0 early is what makes a refused close leave the
// window alive.
LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE:
      ++SeenBy(hwnd).closes;
      if (SeenBy(hwnd).refuseClose) return 0;
      break;
    case WM_MOVE: ++SeenBy(hwnd).moves; break;
    case WM_ACTIVATEAPP:
      // A zero wp means the program is losing activation; gaining it is not counted.
      if (!wp) ++SeenBy(hwnd).appDeactivations;
      break;
    case WM_EXITSIZEMOVE: SeenBy(hwnd).exitedSizeMove = true; break;
    case WM_HOTKEY: SeenBy(hwnd).hotKeys.push_back(lp); break;
    case WM_CHAR: SeenBy(hwnd).typed.push_back(static_cast<wchar_t>(wp)); break;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(hwnd, &paint);
      // A system colour index plus one can be passed in place of a brush handle, and there is then
      // no brush to delete.
      FillRect(dc, &paint.rcPaint, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
      EndPaint(hwnd, &paint);
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// A frame without a caption whose right edge sizes it, as the main window's does.
LRESULT CALLBACK EdgeFrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCHITTEST) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    // The strip is six pixels wide: with a right edge at 896, screen x from 890 on answers
    // HTRIGHT. A press there starts sizing instead of reaching the client area.
    if (GET_X_LPARAM(lp) >= rect.right - 6) return HTRIGHT;
  }
  return FrameProc(hwnd, msg, wp, lp);
}

// A control that takes the focus when clicked and keeps what is typed.
LRESULT CALLBACK FieldProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Clicking a child window does not give it the focus by itself. Without this call the typed
  // characters would not come to the field.
  if (msg == WM_LBUTTONDOWN) SetFocus(hwnd);
  if (msg == WM_CHAR) SeenBy(hwnd).typed.push_back(static_cast<wchar_t>(wp));
  if (msg == WM_PAINT) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(hwnd, &paint);
    FillRect(dc, &paint.rcPaint, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    EndPaint(hwnd, &paint);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Alpha 0x80 over colour 20 40 60. Multiplied by 128/255 the colours become 10 20 30, which is the
// 0x80102030 that the compositor test reads back from the server.
constexpr uint32_t kTranslucent = 0x80204060;
constexpr uint32_t kOpaque = 0xFF336699;

// Draws pixels with their own alpha, as a window shown by UpdateLayeredWindow has.
LRESULT CALLBACK TranslucentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_PAINT) return DefWindowProcW(hwnd, msg, wp, lp);
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(hwnd, &paint);
  // The lower half opaque.
  std::vector<uint32_t> pixels(40 * 40, kTranslucent);
  // Index 40 * 20 is the first pixel of row 20, so rows 20 to 39 are opaque. The shape test relies
  // on this split.
  std::fill(pixels.begin() + 40 * 20, pixels.end(), kOpaque);
  const HBITMAP bitmap = qw::CreateBitmapFromArgb(40, 40, pixels.data(), 32);
  const HDC source = CreateCompatibleDC(dc);
  const HGDIOBJ previous = SelectObject(source, bitmap);
  BitBlt(dc, 0, 0, 40, 40, source, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted while a device context has it selected, so the old one goes back in
  // first.
  SelectObject(source, previous);
  DeleteDC(source);
  DeleteObject(bitmap);
  EndPaint(hwnd, &paint);
  return 0;
}

// The result is in screen coordinates, the same ones the X pointer is moved in, so it can be
// passed straight to Click for a child control too.
POINT CentreOf(HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

bool Contains(const std::vector<unsigned long>& list, unsigned long value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool Contains(const std::vector<std::string>& list, const char* value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// One desktop and one presenter serve all tests of the suite, which saves starting a server for
// each. Tests therefore have to leave shared state, such as the compositor and registered hot
// keys, as they found it. Windows made with Frame are destroyed in TearDown.
class WindowManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!DesktopSession::Installed()) return;
    desktop_ = new DesktopSession;
    // Leaves desktop_ set, so SetUp reports a desktop that failed to start as a failure, while a
    // missing installation is a skip.
    if (!desktop_->Running()) return;
    // Both variables have to be in place before StartPresenter, which is to connect to the private
    // server and not to a display the tests were started from.
    setenv("DISPLAY", desktop_->Display().c_str(), 1);
    setenv("QORVI_DISPLAY", "x11", 1);
    started_ = qw::StartPresenter();
    Register(L"ManagedFrame", FrameProc, 0);
    Register(L"ManagedField", FieldProc, 0);
    Register(L"EdgeFrame", EdgeFrameProc, 0);
    // The save-bits style is what sets this class apart from ManagedFrame; windows of it are
    // expected to be announced as drop-down menus.
    Register(L"ManagedDropDown", FrameProc, CS_SAVEBITS);
    Register(L"Translucent", TranslucentProc, 0);
  }
  static void TearDownTestSuite() {
    // The presenter stops first, while the X server it talks to is still running.
    qw::StopPresenter();
    delete desktop_;
    desktop_ = nullptr;
    unsetenv("QORVI_DISPLAY");
  }
  static void Register(const wchar_t* name, WNDPROC proc, UINT style) {
    WNDCLASSW wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
  }

  void SetUp() override {
    if (!desktop_) GTEST_SKIP() << "Xvfb or the window manager is not installed";
    ASSERT_TRUE(desktop_->Running());
    ASSERT_EQ(started_, qw::PresenterKind::X11);
  }
  void TearDown() override {
    for (HWND hwnd : windows_) {
      // A test may have closed the window already, and destroying an owner destroys the windows it
      // owns, so a handle in the list can be dead by now.
      if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }
    qt::PumpUntilIdle();
  }

  // The default style lacks WS_VISIBLE, so the window stays hidden until the test shows it. That
  // leaves room to set an icon or an owner relation before the window manager first sees it.
  HWND Frame(const wchar_t* title, int x, int y, int width, int height, HWND owner = nullptr,
             DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU, DWORD exStyle = 0,
             const wchar_t* className = L"ManagedFrame") {
    const HWND hwnd =
        CreateWindowExW(exStyle, className, title, style, x, y, width, height, owner, nullptr, nullptr, nullptr);
    windows_.push_back(hwnd);
    return hwnd;
  }
  // Not added to windows_, because a child goes when its parent is destroyed.
  static HWND Field(HWND parent, int x, int y) {
    return CreateWindowExW(0, L"ManagedField", L"", WS_CHILD | WS_VISIBLE, x, y, 120, 24, parent, nullptr, nullptr,
                           nullptr);
  }
  // Shows the window and waits until the window manager manages it.
  unsigned long ShowManaged(HWND hwnd, int command = SW_SHOW) {
    // The X window id is asked for again on every round, since it is 0 until the presenter has
    // made the window. A timeout is reported but does not stop the test; the last id seen is
    // returned.
    ShowWindow(hwnd, command);
    unsigned long id = 0;
    const bool managed = Wait([&] {
      id = qw::ShownWindowId(hwnd);
      return id != 0 && Contains(desktop_->ClientList(), id);
    });
    EXPECT_TRUE(managed);
    return id;
  }
  // Then the presenter has seen it too, before the test asks for the next change.
  static bool Wait(const std::function<bool()>& done) {
    // Messages are pumped between checks because the windows belong to this thread: without that
    // neither paints nor changes coming from the display would be handled, and the condition could
    // not come true.
    const bool reached = desktop_->WaitUntil(done, [] { qt::PumpUntilIdle(); });
    qw::SyncPresenter();
    qt::PumpUntilIdle();
    return reached;
  }

  static inline DesktopSession* desktop_ = nullptr;
  static inline qw::PresenterKind started_ = qw::PresenterKind::None;
  std::vector<HWND> windows_;
};

TEST_F(WindowManagerTest, WindowsCarryTheirNamesRelationsAndKinds) {
  const HWND main = Frame(L"车辆监控 Fleet", 40, 40, 500, 360);
  const std::vector<uint32_t> pixels(16 * 16, 0xFF2060C0);
  const HICON icon = qw::CreateIconFromArgb(16, 16, pixels.data(), false, 0, 0);
  SendMessageW(main, WM_SETICON, kSmallIcon, reinterpret_cast<LPARAM>(icon));
  const unsigned long mainId = ShowManaged(main);
  const HWND dialog = Frame(L"登录", 120, 100, 260, 160, main);
  const unsigned long dialogId = ShowManaged(dialog);
  const HWND dropDown = Frame(L"", 60, 300, 120, 80, main, WS_POPUP | WS_BORDER, WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                              L"ManagedDropDown");
  // Shown without activation, so the dialog is not deactivated. ShowManaged would not do here: it
  // waits for the client list, which this window must stay out of.
  ShowWindow(dropDown, SW_SHOWNA);
  qt::PumpUntilIdle();
  ASSERT_TRUE(qw::SyncPresenter());
  const unsigned long dropDownId = qw::ShownWindowId(dropDown);
  ASSERT_NE(dropDownId, 0u);

  EXPECT_EQ(desktop_->Text(mainId, "_NET_WM_NAME"), "车辆监控 Fleet");
  EXPECT_FALSE(desktop_->Text(mainId, "WM_NAME").empty());
  EXPECT_FALSE(desktop_->Text(mainId, "WM_CLASS").empty());
  EXPECT_EQ(desktop_->Longs(mainId, "_NET_WM_PID"), std::vector<unsigned long>{static_cast<unsigned long>(getpid())});
  EXPECT_TRUE(Contains(desktop_->AtomNames(mainId, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_NORMAL"));
  EXPECT_FALSE(Contains(desktop_->AtomNames(mainId, "_NET_WM_STATE"), "_NET_WM_STATE_SKIP_TASKBAR"));
  EXPECT_TRUE(Contains(desktop_->AtomNames(mainId, "WM_PROTOCOLS"), "WM_DELETE_WINDOW"));
  const auto motif = desktop_->Longs(mainId, "_MOTIF_WM_HINTS");
  // The size is checked first because the next line reads the third value, the decorations field;
  // 0 there asks the window manager for no frame.
  ASSERT_GE(motif.size(), 3u);
  EXPECT_EQ(motif[2], 0u) << "the window system draws the frame";
  const auto iconProperty = desktop_->Longs(mainId, "_NET_WM_ICON");
  // The property holds width, height and then the pixels row by row: 2 + 256 values for a 16 by 16
  // icon, with the first pixel at index 2.
  ASSERT_EQ(iconProperty.size(), 2u + 16 * 16);
  EXPECT_EQ(iconProperty[0], 16u);
  EXPECT_EQ(iconProperty[2], 0xFF2060C0u);

  EXPECT_EQ(desktop_->Longs(dialogId, "WM_TRANSIENT_FOR"), std::vector<unsigned long>{mainId});
  EXPECT_TRUE(Contains(desktop_->AtomNames(dialogId, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG"));
  EXPECT_TRUE(Contains(desktop_->AtomNames(dialogId, "_NET_WM_STATE"), "_NET_WM_STATE_SKIP_TASKBAR"));

  EXPECT_TRUE(desktop_->OverrideRedirect(dropDownId));
  EXPECT_FALSE(Contains(desktop_->ClientList(), dropDownId));
  EXPECT_TRUE(Contains(desktop_->AtomNames(dropDownId, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"));

  SetWindowTextW(main, L"车辆监控 — 3 辆在线");
  EXPECT_TRUE(Wait([&] { return desktop_->Text(mainId, "_NET_WM_NAME") == "车辆监控 — 3 辆在线"; }));

  // The windows sit where the program put them, frame and all.
  RECT placed{};
  GetWindowRect(dialog, &placed);
  // 120 + 260 is 380 and 100 + 160 is 260: being managed has neither shifted nor enlarged the
  // window.
  EXPECT_EQ(placed, (RECT{120, 100, 380, 260}));
  if (const char* path = std::getenv("QORVI_DESKTOP_SCREENSHOT")) {
    EXPECT_TRUE(desktop_->ScreenshotPng(path));
  }
  DestroyIcon(icon);
}

TEST_F(WindowManagerTest, AlwaysOnTopAndFullScreenAreToldToTheWindowManager) {
  const HWND panel = Frame(L"Panel", 600, 100, 200, 150);
  const unsigned long panelId = ShowManaged(panel);
  // The flags make the zero position and size ignored, so only the stacking changes.
  SetWindowPos(panel, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(Wait([&] { return Contains(desktop_->AtomNames(panelId, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"); }));

  // Exactly the size of the screen and without a caption, which is what makes it full screen. The
  // smaller rectangle below has to take that state away again.
  const HWND video = Frame(L"Video wall", 0, 0, 1024, 768, nullptr, WS_POPUP);
  const unsigned long videoId = ShowManaged(video);
  EXPECT_TRUE(Contains(desktop_->AtomNames(videoId, "_NET_WM_STATE"), "_NET_WM_STATE_FULLSCREEN"));
  SetWindowPos(video, nullptr, 100, 100, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(
      Wait([&] { return !Contains(desktop_->AtomNames(videoId, "_NET_WM_STATE"), "_NET_WM_STATE_FULLSCREEN"); }));
}

// Over the whole screen a frame without a caption is full screen to the
// window manager; moved to a smaller place (its Restore) it stays there, and
// then a drag on its edge sizes it through the window manager.
TEST_F(WindowManagerTest, AFullScreenFrameMovedSmallerStaysThereAndItsEdgeSizesIt) {
  const HWND main = Frame(L"Main", 0, 0, 1024, 768, nullptr, WS_POPUP, 0, L"EdgeFrame");
  const unsigned long id = ShowManaged(main);
  ASSERT_TRUE(Contains(desktop_->AtomNames(id, "_NET_WM_STATE"), "_NET_WM_STATE_FULLSCREEN"));
  const RECT normal{128, 128, 896, 640};
  // 128 + 768 is 896 and 128 + 512 is 640, the right and bottom of the rectangle expected below.
  SetWindowPos(main, nullptr, normal.left, normal.top, 768, 512, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(
      Wait([&] { return !Contains(desktop_->AtomNames(id, "_NET_WM_STATE"), "_NET_WM_STATE_FULLSCREEN"); }));
  // The window manager's own answers to leaving full screen come and go meanwhile.
  const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  // Not waiting for anything to happen: it keeps messages flowing for half a second, so a late
  // answer that moves the window would show in the rectangle read next.
  Wait([&] { return std::chrono::steady_clock::now() > settle; });
  RECT placed{};
  GetWindowRect(main, &placed);
  EXPECT_EQ(placed, normal);

  // Counting starts before the thread presses the button, so the grab cannot slip by unnoticed.
  desktop_->WatchPointerGrabs(id);
  std::atomic<bool> grabbed{false};
  std::thread hand([&] {
    // x is 894, inside the six-pixel strip of EdgeFrameProc. The motions wait for the grab,
    // because until then the window manager is not running the drag and would miss them.
    desktop_->MovePointer(normal.right - 2, 300);
    desktop_->Button(true);
    grabbed = desktop_->WaitUntil([&] { return desktop_->PointerGrabs() > 0; });
    for (int step = 1; step <= 4; ++step) desktop_->MovePointer(normal.right - 2 + step * 15, 300);
    desktop_->Button(false);
  });
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The sizing loop runs inside the pump on this thread, so the input must come from the other
  // one. The time limit is checked between pumps.
  while (!SeenBy(main).exitedSizeMove && std::chrono::steady_clock::now() < limit) {
    qt::PumpUntilIdle();
    std::this_thread::yield();
  }
  // The thread uses locals by reference and sets grabbed, so it must end before they are read or
  // go out of scope.
  hand.join();
  EXPECT_TRUE(grabbed) << "the window manager took the pointer";
  EXPECT_TRUE(SeenBy(main).exitedSizeMove);
  // The window manager's last configure may come after the end of the drag.
  const RECT wider{normal.left, normal.top, normal.right + 60, normal.bottom};
  RECT sized{};
  EXPECT_TRUE(Wait([&] {
    GetWindowRect(main, &sized);
    return sized == wider;
  })) << sized.left << "," << sized.top << " " << sized.right << "," << sized.bottom;
}

TEST_F(WindowManagerTest, ClosingThroughTheWindowManagerRunsTheProgramsCloseWhichMayRefuse) {
  const HWND main = Frame(L"Close me", 60, 60, 300, 200);
  const unsigned long id = ShowManaged(main);
  // FrameProc then answers WM_CLOSE without DefWindowProcW, so the request is counted but the
  // window lives on.
  SeenBy(main).refuseClose = true;
  desktop_->RequestClose(id);
  ASSERT_TRUE(Wait([&] { return SeenBy(main).closes == 1; }));
  EXPECT_TRUE(IsWindow(main)) << "the program refused";

  SeenBy(main).refuseClose = false;
  desktop_->RequestClose(id);
  EXPECT_TRUE(Wait([&] { return !IsWindow(main); }));
  // Read after the window is gone, from the record that outlives it: one refused close and one
  // accepted.
  EXPECT_EQ(SeenBy(main).closes, 2);
}

TEST_F(WindowManagerTest, MinimiseMaximiseAndRestoreAgreeBothWays) {
  const HWND main = Frame(L"States", 80, 80, 320, 220, nullptr, WS_OVERLAPPEDWINDOW);
  const unsigned long id = ShowManaged(main);
  // A window without the property counts as not iconic, and the emptiness check also guards the
  // index.
  const std::function<bool()> managerSaysIconic = [&] {
    const auto state = desktop_->Longs(id, "WM_STATE");
    return !state.empty() && state[0] == kIconicState;
  };

  desktop_->RequestIconify(id);
  EXPECT_TRUE(Wait([&] { return IsIconic(main) != FALSE; }));
  desktop_->RequestActivate(id);
  // Both sides are checked in one condition, since the program and the window manager may learn of
  // the change at different moments.
  EXPECT_TRUE(Wait([&] { return !IsIconic(main) && !managerSaysIconic(); }));

  ShowWindow(main, SW_MINIMIZE);
  EXPECT_TRUE(Wait(managerSaysIconic));
  ShowWindow(main, SW_RESTORE);
  EXPECT_TRUE(Wait([&] { return !managerSaysIconic(); }));
  RECT restored{};
  GetWindowRect(main, &restored);
  // Back to the starting place and size, 80 + 320 by 80 + 220, after being minimised from each
  // side.
  EXPECT_EQ(restored, (RECT{80, 80, 400, 300}));

  const std::function<bool()> managerSaysMaximized = [&] {
    return Contains(desktop_->AtomNames(id, "_NET_WM_STATE"), "_NET_WM_STATE_MAXIMIZED_VERT");
  };
  ShowWindow(main, SW_MAXIMIZE);
  EXPECT_TRUE(Wait(managerSaysMaximized));
  // The program maximised it, and now the window manager's side undoes that and then does it
  // again. Waiting for each state keeps the second request from overtaking the first.
  desktop_->RequestState(id, false, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
  EXPECT_TRUE(Wait([&] { return !IsZoomed(main); }));
  desktop_->RequestState(id, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
  EXPECT_TRUE(Wait([&] { return IsZoomed(main) != FALSE; }));
}

TEST_F(WindowManagerTest, MovesByTheWindowManagerReachTheWindow) {
  const HWND main = Frame(L"Moved", 100, 100, 300, 200);
  const unsigned long id = ShowManaged(main);
  // Showing the window may already have sent WM_MOVE, so the count restarts to prove that this
  // move was reported.
  SeenBy(main).moves = 0;
  desktop_->RequestMove(id, 220, 160);
  EXPECT_TRUE(Wait([&] {
    RECT rect{};
    GetWindowRect(main, &rect);
    return rect.left == 220 && rect.top == 160 && SeenBy(main).moves > 0;
  }));
}

TEST_F(WindowManagerTest, CaptionDragIsRunByTheWindowManager) {
  const HWND main = Frame(L"Dragged", 100, 100, 300, 200);
  desktop_->WatchPointerGrabs(ShowManaged(main));
  RECT start{};
  GetWindowRect(main, &start);
  std::atomic<bool> grabbed{false};
  // The window thread sits in the move loop meanwhile, so the operator's hand is another thread.
  std::thread hand([&] {
    // Eight pixels below the top edge lies in the caption, halfway along its 300-pixel width.
    desktop_->MovePointer(start.left + 150, start.top + 8);
    desktop_->Button(true);
    grabbed = desktop_->WaitUntil([&] { return desktop_->PointerGrabs() > 0; });
    // The manager takes the motions and the release in the order they come.
    for (int step = 1; step <= 4; ++step) desktop_->MovePointer(start.left + 150 + step * 15, start.top + 8 + step * 10);
    desktop_->Button(false);
  });
  const bool ended = [&] {
    // Bounds the wait when the end of the drag never arrives, so a failure is reported by the
    // checks below.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!SeenBy(main).exitedSizeMove && std::chrono::steady_clock::now() < limit) {
      qt::PumpUntilIdle();
      std::this_thread::yield();
    }
    return SeenBy(main).exitedSizeMove;
  }();
  hand.join();
  EXPECT_TRUE(grabbed) << "the window manager took the pointer";
  EXPECT_TRUE(ended);
  RECT moved{};
  GetWindowRect(main, &moved);
  // Four steps of 15 across and 10 down add up to 60 and 40, so the window goes from (100, 100) to
  // (160, 140).
  EXPECT_EQ(moved.left, start.left + 60);
  EXPECT_EQ(moved.top, start.top + 40);
  // The high bit means held down. The release happened while the window manager had the pointer,
  // yet the program's key state must not stay stuck.
  EXPECT_EQ(GetKeyState(VK_LBUTTON) & 0x8000, 0) << "the button is up again";
}

TEST_F(WindowManagerTest, AClickActivatesTheWindowAndKeysGoToItsFocusedControl) {
  const HWND first = Frame(L"First", 40, 40, 300, 200);
  const HWND firstField = Field(first, 20, 40);
  const HWND second = Frame(L"Second", 400, 40, 300, 200);
  const HWND secondField = Field(second, 20, 40);
  ShowManaged(first);
  ShowManaged(second);

  desktop_->Click(CentreOf(secondField).x, CentreOf(secondField).y);
  // The key may be sent only once focus has settled on the field; sent earlier, it could end up in
  // another window.
  EXPECT_TRUE(Wait([&] { return GetForegroundWindow() == second && GetFocus() == secondField; }));
  desktop_->Key(XK_q);
  EXPECT_TRUE(Wait([&] { return SeenBy(secondField).typed == L"q"; }));

  desktop_->Click(CentreOf(firstField).x, CentreOf(firstField).y);
  EXPECT_TRUE(Wait([&] { return GetForegroundWindow() == first && GetFocus() == firstField; }));
  EXPECT_EQ(desktop_->FocusedWindow(), qw::ShownWindowId(first));
  desktop_->Key(XK_w);
  EXPECT_TRUE(Wait([&] { return SeenBy(firstField).typed == L"w"; }));
  // The second key must not have reached the field that had the focus before.
  EXPECT_EQ(SeenBy(secondField).typed, L"q");
}

// The program may activate a window it has not shown yet (a main window it
// prepares behind the login window); the display still gives the keys to
// the window it shows, and they must not be lost.
TEST_F(WindowManagerTest, KeysReachTheShownWindowWhileTheProgramHasAnUnshownOneActive) {
  const HWND shown = Frame(L"Login", 40, 40, 300, 200);
  ShowManaged(shown);
  // The display's own focus must be on the login window first, because the test is about that
  // focus staying there while the program's active window changes.
  ASSERT_TRUE(Wait([&] { return desktop_->FocusedWindow() == qw::ShownWindowId(shown); }));
  const HWND unshown = Frame(L"Main", 400, 40, 300, 200);
  SetForegroundWindow(unshown);
  qt::PumpUntilIdle();
  desktop_->Key(XK_a);
  EXPECT_TRUE(Wait([&] { return SeenBy(shown).typed == L"a"; }));
  // The key also brings the program's idea of the active window back to the one on screen.
  EXPECT_EQ(GetForegroundWindow(), shown);
}

TEST_F(WindowManagerTest, AnotherProgramTakingTheKeyboardDeactivatesTheWindow) {
  const HWND main = Frame(L"Client", 40, 40, 300, 200);
  const HWND field = Field(main, 20, 40);
  ShowManaged(main);
  desktop_->Click(CentreOf(field).x, CentreOf(field).y);
  ASSERT_TRUE(Wait([&] { return GetForegroundWindow() == main && GetFocus() == field; }));

  const unsigned long other = desktop_->AddForeignWindow(500, 300);
  // The window manager is asked to activate the window only after it has begun to manage it.
  ASSERT_TRUE(Wait([&] { return Contains(desktop_->ClientList(), other); }));
  desktop_->RequestActivate(other);
  // Exactly one deactivation, and no window of the program keeps the focus while the other program
  // has the keyboard.
  EXPECT_TRUE(Wait([&] { return SeenBy(main).appDeactivations == 1 && GetFocus() == nullptr; }));
  EXPECT_EQ(GetForegroundWindow(), nullptr);

  desktop_->Click(CentreOf(field).x, CentreOf(field).y);
  EXPECT_TRUE(Wait([&] { return GetForegroundWindow() == main && GetFocus() == field; }));
  desktop_->RemoveWindow(other);
}

TEST_F(WindowManagerTest, ARegisteredHotKeyWorksWhileAnotherProgramHasTheKeyboard) {
  const HWND main = Frame(L"Client", 40, 40, 300, 200);
  ShowManaged(main);
  ASSERT_TRUE(RegisterHotKey(main, 4097, MOD_CONTROL, 'R'));
  const qw::HotKeyGrab ctrlR{MOD_CONTROL, 'R'};
  // The grab on the display is waited for, since keys sent before it exists would go to the other
  // program.
  ASSERT_TRUE(Wait([&] {
    const auto grabbed = qw::GrabbedHotKeys();
    return std::find(grabbed.begin(), grabbed.end(), ctrlR) != grabbed.end();
  }));

  const unsigned long other = desktop_->AddForeignWindow(500, 300);
  ASSERT_TRUE(Wait([&] { return Contains(desktop_->ClientList(), other); }));
  desktop_->RequestActivate(other);
  ASSERT_TRUE(Wait([&] { return GetForegroundWindow() == nullptr; }));
  // The key alone goes to the other program; only the combination is the client's.
  desktop_->Key(XK_r);
  desktop_->KeyWith(XK_Control_L, XK_r);
  desktop_->KeyWith(XK_Control_L, XK_r);
  EXPECT_TRUE(Wait([&] { return SeenBy(main).hotKeys.size() >= 2; }));
  const LPARAM pressed = MAKELPARAM(MOD_CONTROL, 'R');
  // The exact list shows that the plain R added nothing and that each Ctrl+R arrived once.
  EXPECT_EQ(SeenBy(main).hotKeys, (std::vector<LPARAM>{pressed, pressed}));
  ASSERT_TRUE(UnregisterHotKey(main, 4097));
  // The grab must also be given up, or the combination would stay taken from other programs and
  // later tests.
  EXPECT_TRUE(Wait([&] {
    const auto grabbed = qw::GrabbedHotKeys();
    return std::find(grabbed.begin(), grabbed.end(), ctrlR) == grabbed.end();
  }));
  desktop_->RemoveWindow(other);
}

TEST_F(WindowManagerTest, AModalDialogKeepsTheKeyboardAwayFromItsDisabledOwner) {
  const HWND owner = Frame(L"Owner", 40, 40, 400, 300);
  const unsigned long ownerId = ShowManaged(owner);
  const HWND dialog = Frame(L"Modal", 300, 200, 240, 150, owner);
  const unsigned long dialogId = ShowManaged(dialog);
  EnableWindow(owner, FALSE);
  // Asks both the X server and the program, as the two can disagree for a moment after a change.
  const auto dialogHasTheKeyboard = [&] {
    return desktop_->FocusedWindow() == dialogId && GetForegroundWindow() == dialog;
  };
  ASSERT_TRUE(Wait(dialogHasTheKeyboard));

  desktop_->WatchFocus(ownerId);
  // The point (100, 140) is inside the owner, which starts at (40, 40), and left of the dialog,
  // which starts at x 300.
  desktop_->Click(40 + 60, 40 + 100);
  // The dialog has the keyboard already, so that check alone would pass at once. The focus count
  // makes sure the owner was really given it in between.
  EXPECT_TRUE(Wait([&] { return desktop_->FocusIns() > 0 && dialogHasTheKeyboard(); }))
      << "the window manager gave the owner the keyboard, and the dialog took it back";
  EnableWindow(owner, TRUE);
}

TEST_F(WindowManagerTest, PerPixelAlphaIsShownThroughA32BitVisualAndConstantOpacityWithout) {
  // Switched on before the window is shown, because an X window's depth is fixed when it is
  // created.
  desktop_->SetCompositor(true);
  const HWND layered = Frame(L"", 500, 400, 40, 40, nullptr, WS_POPUP, WS_EX_LAYERED, L"Translucent");
  const unsigned long id = ShowManaged(layered, SW_SHOWNA);
  ASSERT_TRUE(qw::SyncPresenter());
  EXPECT_EQ(desktop_->Depth(id), 32);
  uint32_t pixel = 0;
  // Row 10 is in the upper, translucent half.
  ASSERT_TRUE(desktop_->Pixel(id, 10, 10, &pixel));
  EXPECT_EQ(pixel, 0x80102030u) << "premultiplied, as compositors take it";

  SetLayeredWindowAttributes(layered, 0, 200, LWA_ALPHA);
  unsigned long opaqueId = 0;
  EXPECT_TRUE(Wait([&] {
    // Moving to constant opacity needs a window of another depth, so the presenter replaces it and
    // the id changes. The old id must not be used after this.
    opaqueId = qw::ShownWindowId(layered);
    return opaqueId != 0 && opaqueId != id && desktop_->Depth(opaqueId) == 24;
  }));
  // Repeating the byte scales 0 to 255 up to the property's 32-bit range: 200 is 0xC8, giving
  // 0xC8C8C8C8.
  EXPECT_EQ(desktop_->Longs(opaqueId, "_NET_WM_WINDOW_OPACITY"), std::vector<unsigned long>{200UL * 0x01010101UL});
  desktop_->SetCompositor(false);
}

TEST_F(WindowManagerTest, WithoutACompositorAWindowOfItsOwnAlphaShowsOnlyWhereItIsOpaque) {
  const HWND layered = Frame(L"", 560, 400, 40, 40, nullptr, WS_POPUP, WS_EX_LAYERED, L"Translucent");
  const unsigned long id = ShowManaged(layered, SW_SHOWNA);
  ASSERT_TRUE(qw::SyncPresenter());
  EXPECT_EQ(desktop_->Depth(id), 24) << "a 32-bit window shows its alpha as dark colour when nothing blends it";
  // Only rows 20 to 39 are left in the shape, the opaque half that TranslucentProc draws.
  EXPECT_EQ(desktop_->ShapeRectangles(id), (std::vector<std::array<int, 4>>{{0, 20, 40, 40}}));
}

TEST_F(WindowManagerTest, WorkAreaAndMonitorsAreTheDisplays) {
  desktop_->AddBottomPanel(30);
  RECT work{};
  // The panel's reservation reaches the program through the window manager, so the work area is
  // polled until its bottom is 738.
  EXPECT_TRUE(Wait([&] { return SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) && work.bottom == 768 - 30; }));
  EXPECT_EQ(work, (RECT{0, 0, 1024, 738}));
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  // The structure's size has to be filled in before the call, or GetMonitorInfoW refuses it.
  MONITORINFO info{sizeof(MONITORINFO), {}, {}, 0};
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{500, 500}, MONITOR_DEFAULTTONULL), &info));
  EXPECT_EQ(info.rcMonitor, (RECT{0, 0, 1024, 768}));
  EXPECT_EQ(info.rcWork, work);
}

}  // namespace
