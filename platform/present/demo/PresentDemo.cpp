// Shows a dialog with a button through the X11 presenter, screenshots it from
// the X server, clicks the button with an X event and checks that the dialog
// got BN_CLICKED. Exit code 0 on success.
#include <chrono>
#include <cstdio>
#include <thread>

#include <windows.h>

#include "qw/Presenter.h"
#include "qw/X11Probe.h"
#include "win/dialogs.h"

namespace {

constexpr int kButtonId = 1;
constexpr COLORREF kButtonColour = RGB(30, 60, 220);
// The same colour as `kButtonColour` in the probe's order: 30, 60, 220 are 0x1E, 0x3C, 0xDC. A
// COLORREF keeps red in the lowest byte, so the two cannot be compared directly and must change
// together.
constexpr uint32_t kButtonRgb = 0x1E3CDC;
// In client coordinates of the dialog, 120 wide and 40 high. The dialog is a popup without a
// frame, so the same numbers serve as offsets into its X window.
constexpr RECT kButton{40, 60, 160, 100};

bool g_clicked = false;

void Fill(HWND hwnd, COLORREF colour) {
  PAINTSTRUCT paint;
  // BeginPaint validates the update region. Without it WM_PAINT would keep coming back and the
  // loop in PumpReady would not end.
  const HDC dc = BeginPaint(hwnd, &paint);
  const HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &paint.rcPaint, brush);
  DeleteObject(brush);
  EndPaint(hwnd, &paint);
}

LRESULT CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    Fill(hwnd, RGB(212, 208, 200));
    return 0;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == kButtonId && HIWORD(wp) == BN_CLICKED) g_clicked = true;
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    Fill(hwnd, kButtonColour);
    return 0;
  }
  if (msg == WM_LBUTTONUP) {
    // The coordinates are signed: 0xFFFF has to become -1, left of the button, and not 65535.
    POINT point{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    RECT client;
    GetClientRect(hwnd, &client);
    if (PtInRect(&client, point)) {
      // Packs the id in the low word and BN_CLICKED in the high word, as DialogProc takes them
      // apart. The message is posted, so a later turn of the pump delivers it.
      PostMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED),
                   reinterpret_cast<LPARAM>(hwnd));
    }
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void Register(const wchar_t* name, WNDPROC proc) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  RegisterClassW(&wc);
}

HWND CreateDialogWithButton() {
  Register(L"PresentDemoDialog", DialogProc);
  Register(L"PresentDemoButton", ButtonProc);
  // Created without WS_VISIBLE and shown only once the button exists, so the dialog does not
  // appear without it.
  const HWND dialog = CreateWindowExW(0, L"PresentDemoDialog", L"Demo", WS_POPUP, 100, 100, 320, 200, nullptr,
                                      nullptr, nullptr, nullptr);
  // For a child window the menu parameter carries the control id, which ButtonProc reads back with
  // GetDlgCtrlID.
  CreateWindowExW(0, L"PresentDemoButton", L"OK", WS_CHILD | WS_VISIBLE, kButton.left, kButton.top,
                  kButton.right - kButton.left, kButton.bottom - kButton.top, dialog,
                  reinterpret_cast<HMENU>(static_cast<intptr_t>(kButtonId)), nullptr, nullptr);
  ShowWindow(dialog, SW_SHOW);
  return dialog;
}

// Empties the queue and returns without waiting for more, so whoever expects a later message has
// to call it again.
void PumpReady() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The click comes back from the X server: wait for it with a real-time limit.
bool PumpUntilClicked() {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!g_clicked && std::chrono::steady_clock::now() < limit) {
    PumpReady();
    // Yields between turns, so the wait does not keep a processor busy.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return g_clicked;
}

int Fail(const char* what) {
  std::fprintf(stderr, "qorvi-present-demo: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const char* screenshot = argc > 1 ? argv[1] : "qorvi-present-demo.png";
  if (qw::StartPresenter() != qw::PresenterKind::X11) return Fail("no X11 presenter (QORVI_DISPLAY=x11, DISPLAY)");
  const HWND dialog = CreateDialogWithButton();
  // The windows paint while their messages are dispatched, so this has to run before the presenter
  // is synced and the X window is read.
  PumpReady();
  if (!qw::SyncPresenter()) return Fail("the presenter did not catch up");
  const unsigned long id = qw::ShownWindowId(dialog);
  if (!id) return Fail("the dialog has no X window");
  if (!qw::ScreenshotShownWindow(dialog, screenshot)) return Fail("no screenshot");

  qw::X11Probe probe;
  uint32_t rgb = 0;
  // Reads 45,65 in the dialog, five pixels inside the button. The button is one flat colour, so an
  // exact match is expected.
  if (!probe.Pixel(id, kButton.left + 5, kButton.top + 5, &rgb) || rgb != kButtonRgb) {
    return Fail("the X window does not show the button");
  }
  // 50,70 in the dialog is 10,10 in the button, so the release passes the PtInRect test in
  // ButtonProc.
  if (!probe.SendClick(id, kButton.left + 10, kButton.top + 10)) return Fail("cannot send the click");
  if (!PumpUntilClicked()) return Fail("the click did not reach the button as BN_CLICKED");

  DestroyWindow(dialog);
  PumpReady();
  qw::StopPresenter();
  std::printf("qorvi-present-demo: dialog shown, screenshot %s, button clicked\n", screenshot);
  return 0;
}
