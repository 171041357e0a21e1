/*
 * Runs the X11 presenter against an Xvfb server and checks it from the X side: windows made with
 * Win32 calls must appear there with the right place, size and pixels, and input sent through X
 * must come back as window messages. The fixture starts server and presenter once per suite and
 * gives each test a new dialog with a button. Window procedures record what arrives in globals,
 * which the tests poll while pumping messages. Before reading X state a test usually pumps until
 * idle and then syncs the presenter, as otherwise it could see the state before its change.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <windows.h>

#include "PointerLeave.h"
#include "ShownCursor.h"
#include "WheelNotch.h"
#include "XvfbServer.h"
#include "qt/Pump.h"
#include "qw/ImageCodec.h"
#include "qw/Input.h"
#include "qw/BackBuffer.h"
#include "qw/Presenter.h"
#include "qw/X11Probe.h"
#include "win/dialogs.h"

#include <X11/keysym.h>

namespace {

constexpr COLORREF kDialogColour = RGB(200, 200, 200);
constexpr COLORREF kButtonColour = RGB(30, 60, 220);
// The same colour as kButtonColour in the order the probe reports. COLORREF keeps red in the low
// byte, while here it is the high one: 30, 60, 220 is 1E, 3C, DC.
constexpr uint32_t kButtonRgb = 0x1E3CDC;
constexpr int kButtonId = 1001;
// Screen coordinates, 300 by 200. The dialog is a bare WS_POPUP with no frame, so a point in its
// client area has the same offset in the X window.
constexpr RECT kDialog{50, 60, 350, 260};
constexpr RECT kButton{20, 30, 120, 70};  // in the dialog

// Window procedures have no access to the fixture, so they count here. SetUp clears these before
// each test except g_leaves, which the one test that reads it resets itself.
int g_clicks = 0;
int g_dialogClicks = 0;
std::wstring g_typed;
std::vector<int> g_wheel;
int g_leaves = 0;

void Fill(HWND hwnd, COLORREF colour) {
  PAINTSTRUCT paint;
  // BeginPaint also marks the area as painted; without it WM_PAINT would keep coming and the
  // message queue would never go idle.
  const HDC dc = BeginPaint(hwnd, &paint);
  const HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &paint.rcPaint, brush);
  DeleteObject(brush);
  EndPaint(hwnd, &paint);
}

LRESULT CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    Fill(hwnd, kDialogColour);
    return 0;
  }
  // Counts only releases that reach the dialog itself, since those over the button go to
  // ButtonProc. The recorded messages still go on to DefWindowProcW.
  if (msg == WM_LBUTTONUP) ++g_dialogClicks;
  if (msg == WM_CHAR) g_typed.push_back(static_cast<wchar_t>(wp));
  if (msg == WM_MOUSEWHEEL) g_wheel.push_back(GET_WHEEL_DELTA_WPARAM(wp));
  if (msg == WM_MOUSELEAVE) ++g_leaves;
  if (msg == WM_COMMAND && LOWORD(wp) == kButtonId && HIWORD(wp) == BN_CLICKED) ++g_clicks;
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    Fill(hwnd, kButtonColour);
    return 0;
  }
  if (msg == WM_LBUTTONUP) {
    // Posted, not sent, so the click is counted only once the queue is pumped again. The id and
    // notification code are packed as a real button packs them, which is what DialogProc unpacks.
    PostMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED),
                 reinterpret_cast<LPARAM>(hwnd));
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// X events arrive from another process: pump until `done` or a real-time limit.
template <typename Condition>
bool PumpUntil(Condition done) {
  // Only a ceiling: the loop ends as soon as the condition holds, and a condition that is true at
  // the start returns without pumping at all.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    qt::PumpUntilIdle();
    // Gives the X server's process time to run instead of spinning on an empty queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The result is a copy from one listing, so ask again after each change. A hidden window is still
// found, with viewable false; only a destroyed one gives nullopt.
std::optional<qw::ProbedWindow> FindWindow(const qw::X11Probe& probe, unsigned long id) {
  for (const qw::ProbedWindow& window : probe.TopLevelWindows()) {
    if (window.id == id) return window;
  }
  return std::nullopt;
}

class X11PresenterTest : public ::testing::Test {
 protected:
  // X11PresenterTyping derives from this fixture and is a suite of its own, so this pair runs
  // again for it. In one process the second start then follows a StopPresenter.
  static void SetUpTestSuite() {
    // Leaves server_ null, which SetUp turns into a skip. A server that is installed but did not
    // start leaves it set, and SetUp fails instead.
    if (!XvfbServer::Installed()) return;
    server_ = new XvfbServer;
    if (!server_->Running()) return;
    // Both variables must be set before StartPresenter: one names the server to connect to, the
    // other asks for the X11 presenter.
    setenv("DISPLAY", server_->Display().c_str(), 1);
    setenv("QORVI_DISPLAY", "x11", 1);
    started_ = qw::StartPresenter();
    Register(L"PresenterTestDialog", DialogProc);
    Register(L"PresenterTestButton", ButtonProc);
  }
  static void TearDownTestSuite() {
    // The presenter goes first, so that it does not outlive the server it was started on.
    qw::StopPresenter();
    delete server_;
    server_ = nullptr;
    unsetenv("QORVI_DISPLAY");
  }
  static void Register(const wchar_t* name, WNDPROC proc) {
    // No background brush is set, so the default erase paints nothing and the colours the tests
    // read come from the WM_PAINT handlers.
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
  }

  void SetUp() override {
    // A skip or failed assertion here keeps the test body from running, but TearDown still runs,
    // which is why it checks dialog_ for null.
    if (!server_) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server_->Running());
    ASSERT_EQ(started_, qw::PresenterKind::X11);
    g_clicks = 0;
    g_dialogClicks = 0;
    g_typed.clear();
    g_wheel.clear();
    dialog_ = CreateWindowExW(0, L"PresenterTestDialog", L"", WS_POPUP, kDialog.left, kDialog.top,
                              kDialog.right - kDialog.left, kDialog.bottom - kDialog.top, nullptr, nullptr, nullptr,
                              nullptr);
    // For a child window the menu argument carries the control id, which ButtonProc reads back
    // with GetDlgCtrlID.
    CreateWindowExW(0, L"PresenterTestButton", L"", WS_CHILD | WS_VISIBLE, kButton.left, kButton.top,
                    kButton.right - kButton.left, kButton.bottom - kButton.top, dialog_,
                    reinterpret_cast<HMENU>(static_cast<intptr_t>(kButtonId)), nullptr, nullptr);
    ShowWindow(dialog_, SW_SHOW);
    // Pumping lets both windows paint; the sync after it brings the X side up to date before the
    // test body looks at it.
    qt::PumpUntilIdle();
    ASSERT_TRUE(qw::SyncPresenter());
  }
  void TearDown() override {
    if (dialog_) DestroyWindow(dialog_);
    qt::PumpUntilIdle();
  }

  static inline XvfbServer* server_ = nullptr;
  static inline qw::PresenterKind started_ = qw::PresenterKind::None;
  HWND dialog_ = nullptr;
  // Built with each test's fixture object, which gtest creates after SetUpTestSuite, so DISPLAY
  // already names the test server.
  qw::X11Probe probe_;
};

TEST_F(X11PresenterTest, ShownDialogIsAMappedXWindowOfItsSizeShowingItsPixels) {
  const unsigned long id = qw::ShownWindowId(dialog_);
  ASSERT_NE(id, 0u);
  const auto shown = FindWindow(probe_, id);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->viewable);
  EXPECT_EQ(shown->x, kDialog.left);
  EXPECT_EQ(shown->y, kDialog.top);
  EXPECT_EQ(shown->width, kDialog.right - kDialog.left);
  EXPECT_EQ(shown->height, kDialog.bottom - kDialog.top);

  uint32_t rgb = 0;
  ASSERT_TRUE(probe_.Pixel(id, kButton.left + 5, kButton.top + 5, &rgb));
  EXPECT_EQ(rgb, kButtonRgb);
  // Right edges are exclusive, so x = 125 lies just beyond the button, on the dialog's grey.
  ASSERT_TRUE(probe_.Pixel(id, kButton.right + 5, kButton.top, &rgb));
  EXPECT_EQ(rgb, 0xC8C8C8u);

  const char* path = "x11_presenter_shown.png";
  ASSERT_TRUE(qw::ScreenshotShownWindow(dialog_, path));
  std::ifstream file(path, std::ios::binary);
  const auto picture = qw::DecodePng(std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {}));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, kDialog.right - kDialog.left);
  // Bottom edges are exclusive too, so y = 69 is the button's last row. The picture carries alpha,
  // and the window must come out opaque.
  EXPECT_EQ(picture->At(kButton.left + 1, kButton.bottom - 1), 0xFF000000u | kButtonRgb);
  std::remove(path);
}

// The top half black on the left and white on the right, the bottom half clear.
HCURSOR DrawHalfCursor() {
  // One bit per pixel, two bytes per row, 16 rows. AND 0 with XOR 0 gives black, AND 0 with XOR 1
  // white, and AND 1 with XOR 0 leaves the screen as it is.
  std::vector<BYTE> andPlane(32, 0x00);
  std::vector<BYTE> xorPlane(32, 0x00);
  // The odd byte of a row holds pixels 8 to 15, the right half.
  for (int row = 0; row < 8; ++row) xorPlane[static_cast<size_t>(row * 2 + 1)] = 0xFF;
  for (int row = 8; row < 16; ++row) andPlane[static_cast<size_t>(row * 2)] = andPlane[static_cast<size_t>(row * 2 + 1)] = 0xFF;
  return CreateCursor(nullptr, 3, 4, 16, 16, andPlane.data(), xorPlane.data());
}

// A cursor the program draws itself (a drag's effect, a picker's pipette) has
// no X font shape: the pointer over the window shows it as drawn.
TEST_F(X11PresenterTest, ADrawnCursorShowsOnTheScreenAsDrawn) {
  // X shows the cursor of the window under the pointer, so the pointer has to be over the dialog
  // first. The wait makes sure the program has seen it arrive, at 250, 160 on the screen.
  ASSERT_TRUE(WarpPointer(qw::ShownWindowId(dialog_), 200, 100));
  EXPECT_TRUE(PumpUntil([] {
    POINT at{};
    GetCursorPos(&at);
    return at.x == kDialog.left + 200 && at.y == kDialog.top + 100;
  }));
  const HCURSOR drawn = DrawHalfCursor();
  SetCursor(drawn);
  ShownCursor shown;
  // The server shows the new cursor some time after SetCursor, so poll until one of the drawn size
  // turns up.
  EXPECT_TRUE(PumpUntil([&] { return ReadShownCursor(&shown) && shown.width == 16 && shown.height == 16; }));
  // The arrow takes over first because a cursor must not be destroyed while in use. The checks
  // below work on the copy in shown.
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  DestroyCursor(drawn);
  ASSERT_EQ(shown.argb.size(), 256u);
  EXPECT_EQ(shown.hotX, 3);
  EXPECT_EQ(shown.hotY, 4);
  // Row 2, column 2 is in the black quarter and column 12 in the white one. Row 12 lies in the
  // clear half, where only the alpha matters.
  EXPECT_EQ(shown.argb[2 * 16 + 2], 0xFF000000u);
  EXPECT_EQ(shown.argb[2 * 16 + 12], 0xFFFFFFFFu);
  EXPECT_EQ(shown.argb[12 * 16 + 5] >> 24, 0u);
}

TEST_F(X11PresenterTest, ClickSentThroughXReachesTheButton) {
  const unsigned long id = qw::ShownWindowId(dialog_);
  ASSERT_TRUE(probe_.SendClick(id, kButton.left + 10, kButton.top + 10));
  // The release reaches ButtonProc, which posts the WM_COMMAND that DialogProc counts, so this
  // covers the whole way from X to the command.
  EXPECT_TRUE(PumpUntil([] { return g_clicks == 1; }));

  // 10 pixels past the button's right edge, so the dialog has to get this one.
  ASSERT_TRUE(probe_.SendClick(id, kButton.right + 10, kButton.top + 10));
  EXPECT_TRUE(PumpUntil([] { return g_dialogClicks == 1; }));
  EXPECT_EQ(g_clicks, 1) << "a click beside the button is the dialog's";
}

TEST_F(X11PresenterTest, EachWheelNotchIsOneWheelDelta) {
  const unsigned long id = qw::ShownWindowId(dialog_);
  ASSERT_TRUE(SendWheelNotch(id, 200, 100, true));
  ASSERT_TRUE(SendWheelNotch(id, 200, 100, false));
  EXPECT_TRUE(PumpUntil([] { return g_wheel.size() == 2; }));
  // The whole vector is compared, so the order and the sign count: up gives 120, then down gives
  // -120.
  EXPECT_EQ(g_wheel, (std::vector<int>{WHEEL_DELTA, -WHEEL_DELTA}));
}

// A control lit while the mouse is over it goes dark when the pointer leaves
// the program's windows straight from it, with no move reported outside it.
TEST_F(X11PresenterTest, ThePointerLeavingTheWindowEndsTheMouseTracking) {
  const unsigned long id = qw::ShownWindowId(dialog_);
  // The mouse has to be over the dialog before tracking is asked for; otherwise Windows reports
  // the leave at once and the X event would prove nothing.
  qw::InjectMouse(qw::MouseKind::Move, kDialog.left + 200, kDialog.top + 100);
  qt::PumpUntilIdle();
  TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, dialog_, HOVER_DEFAULT};
  ASSERT_TRUE(TrackMouseEvent(&track));
  // Cleared after tracking has begun, so only a leave from here on counts. A tracking request ends
  // with its first WM_MOUSELEAVE, hence exactly one.
  g_leaves = 0;
  ASSERT_TRUE(SendPointerLeave(id));
  EXPECT_TRUE(PumpUntil([] { return g_leaves == 1; }));
}

TEST_F(X11PresenterTest, XWindowFollowsMoveHideAndDestroy) {
  // The id is read once and used to the end: moving and hiding must keep the same X window, and
  // only destroying the dialog removes it.
  const unsigned long id = qw::ShownWindowId(dialog_);
  SetWindowPos(dialog_, nullptr, 100, 110, 200, 150, SWP_NOZORDER);
  qt::PumpUntilIdle();
  ASSERT_TRUE(qw::SyncPresenter());
  auto shown = FindWindow(probe_, id);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->x, 100);
  EXPECT_EQ(shown->y, 110);
  EXPECT_EQ(shown->width, 200);
  EXPECT_EQ(shown->height, 150);

  ShowWindow(dialog_, SW_HIDE);
  qt::PumpUntilIdle();
  ASSERT_TRUE(qw::SyncPresenter());
  shown = FindWindow(probe_, id);
  ASSERT_TRUE(shown);
  EXPECT_FALSE(shown->viewable);

  DestroyWindow(dialog_);
  // Keeps TearDown from destroying the window a second time.
  dialog_ = nullptr;
  qt::PumpUntilIdle();
  ASSERT_TRUE(qw::SyncPresenter());
  EXPECT_FALSE(FindWindow(probe_, id));
}

TEST_F(X11PresenterTest, XWindowFollowsAMoveWithoutBeingAskedToSync) {
  const unsigned long id = qw::ShownWindowId(dialog_);
  SetWindowPos(dialog_, nullptr, 140, 150, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  // PumpUntil only runs the message loop and never calls SyncPresenter, so the move has to reach X
  // by that alone. The zero size above is ignored because of SWP_NOSIZE.
  EXPECT_TRUE(PumpUntil([&] {
    const auto shown = FindWindow(probe_, id);
    return shown && shown->x == 140 && shown->y == 150;
  }));
}

// Must differ from each colour meant to stay visible, as pixels of exactly this colour are cut
// out.
constexpr COLORREF kKey = RGB(255, 0, 255);

LRESULT CALLBACK KeyedProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(hwnd, &paint);
    // The left 20 columns get the key colour and the right 20 the button's blue, so one window has
    // both a see-through and a solid half.
    RECT left{0, 0, 20, 40}, right{20, 0, 40, 40};
    const HBRUSH key = CreateSolidBrush(kKey);
    const HBRUSH blue = CreateSolidBrush(kButtonColour);
    FillRect(dc, &left, key);
    FillRect(dc, &right, blue);
    DeleteObject(key);
    DeleteObject(blue);
    EndPaint(hwnd, &paint);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

TEST_F(X11PresenterTest, ColourKeyedWindowShowsWhatLiesBelowWhereItDrewTheKey) {
  Register(L"PresenterKeyedWindow", KeyedProc);
  // Over the dialog's grey body, beside the button.
  const int x = kDialog.left + 150, y = kDialog.top + 100;
  const HWND keyed = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST, L"PresenterKeyedWindow", L"", WS_POPUP, x, y, 40,
                                     40, nullptr, nullptr, nullptr, nullptr);
  // A layered window stays invisible until its attributes are set, so this comes before the reads.
  // With LWA_COLORKEY alone the 255 for alpha is not used.
  SetLayeredWindowAttributes(keyed, kKey, 255, LWA_COLORKEY);
  ShowWindow(keyed, SW_SHOWNA);
  UpdateWindow(keyed);
  qt::PumpUntilIdle();
  ASSERT_TRUE(qw::SyncPresenter());
  uint32_t rgb = 0;
  // Reads the screen, not the window, because the result depends on both windows together. With x
  // = 200 and y = 160 the blue half is sampled at 230, 180 and the key half at 205, 180.
  ASSERT_TRUE(probe_.ScreenPixel(x + 30, y + 20, &rgb));
  EXPECT_EQ(rgb, kButtonRgb);
  ASSERT_TRUE(probe_.ScreenPixel(x + 5, y + 20, &rgb));
  EXPECT_EQ(rgb, 0xC8C8C8u) << "the dialog below shows through the key colour";
  DestroyWindow(keyed);
}

// Keys and characters are kept apart because their numbers can differ: two keys may compose into
// one character.
struct TypedKeys {
  const char* name;
  std::vector<unsigned long> keysyms;
  std::wstring text;
};

// Adds only the parameter to the fixture; TestWithParam would bring in a second ::testing::Test
// base.
class X11PresenterTyping : public X11PresenterTest, public ::testing::WithParamInterface<TypedKeys> {};

TEST_P(X11PresenterTyping, KeysThroughTheInputMethodArriveAsCharacters) {
  const unsigned long id = qw::ShownWindowId(dialog_);
  for (const unsigned long keysym : GetParam().keysyms) ASSERT_TRUE(probe_.SendKey(id, keysym));
  // Waits with >= so that surplus characters end the wait too and then fail the exact comparison.
  EXPECT_TRUE(PumpUntil([] { return g_typed.size() >= GetParam().text.size(); }));
  EXPECT_EQ(g_typed, GetParam().text);
}

// The composed case sends a dead acute and then e, and expects the single character U+00E9.
INSTANTIATE_TEST_SUITE_P(X11, X11PresenterTyping,
                         ::testing::Values(TypedKeys{"Plain", {XK_a, XK_b}, L"ab"},
                                           TypedKeys{"Composed", {XK_dead_acute, XK_e}, L"\u00e9"}),
                         [](const auto& info) { return std::string(info.param.name); });

constexpr UINT kTemplateId = 9101;
constexpr int kTemplateButtonId = 1201;
int g_templateClicks = 0;

INT_PTR CALLBACK TemplateDialogProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  // TRUE lets the dialog manager set the first focus; FALSE further down leaves a message to the
  // default dialog handling.
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && LOWORD(wParam) == kTemplateButtonId && HIWORD(wParam) == BN_CLICKED) {
    ++g_templateClicks;
    return TRUE;
  }
  return FALSE;
}

TEST_F(X11PresenterTest, DialogFromATemplateShowsAndItsButtonIsClickedThroughX) {
  qw::DialogTemplate dialog;
  dialog.caption = L"Presented";
  // WS_VISIBLE shows the dialog on creation, so no ShowWindow follows. DS_SETFONT makes the font
  // fields below count.
  dialog.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
  // Template rectangles are in dialog units, which depend on the font, so the test takes pixel
  // sizes from GetWindowRect and does not expect 160 by 80.
  dialog.rect = {0, 0, 160, 80};
  dialog.fontFace = L"MS Sans Serif";
  dialog.fontPointSize = 8;
  dialog.controls = {{L"BUTTON", kTemplateButtonId, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, {40, 30, 60, 16},
                      L"Press"}};
  // Has to come before CreateDialogParamW, which finds the template by this id.
  qw::RegisterDialogTemplate(kTemplateId, dialog);
  g_templateClicks = 0;
  const HWND shownDialog =
      CreateDialogParamW(nullptr, MAKEINTRESOURCEW(kTemplateId), nullptr, &TemplateDialogProc, 0);
  ASSERT_NE(shownDialog, nullptr);
  qt::PumpUntilIdle();
  ASSERT_TRUE(qw::SyncPresenter());
  const unsigned long id = qw::ShownWindowId(shownDialog);
  ASSERT_NE(id, 0u);

  RECT window{}, button{};
  GetWindowRect(shownDialog, &window);
  GetWindowRect(GetDlgItem(shownDialog, kTemplateButtonId), &button);
  const auto shown = FindWindow(probe_, id);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->width, window.right - window.left);
  EXPECT_EQ(shown->height, window.bottom - window.top);

  // What the X server shows is what the window drew, frame included.
  const char* path = "x11_presenter_template.png";
  ASSERT_TRUE(qw::ScreenshotShownWindow(shownDialog, path));
  std::ifstream file(path, std::ios::binary);
  const auto picture = qw::DecodePng(std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {}));
  std::remove(path);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, window.right - window.left);
  qw::ReadBackBuffer(shownDialog, [&](int width, int height, int stride, const uint32_t* pixels) {
    // One point near the top left corner, the middle, and one near the bottom right corner, so a
    // shifted or wrongly sized picture is likely to show.
    for (const POINT at : {POINT{1, 1}, POINT{width / 2, height / 2}, POINT{width - 2, height - 2}}) {
      // The stride is in bytes, so the row is found through a byte pointer before pixels are
      // indexed. Alpha is masked off and only colours are compared.
      const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + at.y * stride);
      EXPECT_EQ(picture->At(at.x, at.y) & 0xFFFFFFu, row[at.x] & 0xFFFFFFu) << at.x << "," << at.y;
    }
  });

  // Both rectangles are in screen coordinates; their difference is the button's offset in the X
  // window, frame included.
  ASSERT_TRUE(probe_.SendClick(id, button.left - window.left + 5, button.top - window.top + 5));
  EXPECT_TRUE(PumpUntil([] { return g_templateClicks == 1; }));
  // TearDown only knows dialog_, so this dialog has to be destroyed here.
  DestroyWindow(shownDialog);
}

// Run in a fresh process, so no presenter has been started or stopped yet.
int ShowWindowWithoutStartingThePresenter() {
  // The exit code tells which step failed: 2 no server, 3 a presenter running before anything was
  // shown, 4 no X11 presenter after showing, 5 no X window for it.
  int code = 0;
  {
    XvfbServer server;
    if (!server.Running()) return 2;
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("QORVI_DISPLAY", "x11", 1);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DialogProc;
    wc.lpszClassName = L"PresenterLazyStart";
    RegisterClassW(&wc);
    // Created without WS_VISIBLE, as creating a window alone must not start the presenter; the
    // ShowWindow below must.
    const HWND window = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                        nullptr, nullptr);
    if (qw::RunningPresenter() != qw::PresenterKind::None) code = 3;
    ShowWindow(window, SW_SHOWNA);
    if (qw::RunningPresenter() != qw::PresenterKind::X11) code = 4;
    if (!code && (!qw::SyncPresenter() || qw::ShownWindowId(window) == 0)) code = 5;
    DestroyWindow(window);
    // Stopped inside the block, while the server object still exists.
    qw::StopPresenter();
  }
  return code;
}

TEST(X11PresenterLazyStart, FirstShownWindowStartsThePresenterTheEnvironmentAsksFor) {
  if (!XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  // This style runs the test program anew for the child. The default one forks, and the child
  // would inherit whatever presenter state earlier tests left behind.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // _Exit ends the child with the returned code and runs no static destructors or exit handlers
  // that could change the outcome.
  EXPECT_EXIT(std::_Exit(ShowWindowWithoutStartingThePresenter()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
