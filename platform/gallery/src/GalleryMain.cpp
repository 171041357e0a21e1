// qorvi-gallery [screenshot.png]
// Shows every standard control in its common states in one window. With a
// PNG path it writes what the display shows of the window (drop-down and
// tooltip included) and exits; without, it stays until the window is closed.
#include <windows.h>

#include <cstdio>
#include <string>

#include "GalleryContent.h"
#include "GalleryLayout.h"
#include "GalleryShot.h"
#include "DemoArguments.h"
#include "qw/Presenter.h"

namespace {

INT_PTR CALLBACK GalleryProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) DestroyWindow(dialog);
      return TRUE;
    case WM_DESTROY: PostQuitMessage(0); return TRUE;
    default: return FALSE;
  }
}

void PumpReady(HWND dialog) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The display settles once everything it reported (mapping, focus) has been handled.
bool Settle(HWND dialog) {
  for (int round = 0; round < 3; ++round) {
    PumpReady(dialog);
    if (!qw::SyncPresenter()) return false;
  }
  PumpReady(dialog);
  return true;
}

bool DropDownOpen(HWND dialog) {
  return SendDlgItemMessageW(dialog, gallery::kOpenCombo, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
}

bool WriteScreenshot(HWND dialog, const gallery::GalleryContent& content, const std::string& path) {
  const std::string scratch = path + ".part";
  gallery::GalleryShot shot;
  if (!shot.Take(dialog, scratch)) return false;
  for (HWND popup : content.Popups()) {
    if (!popup || !IsWindowVisible(popup) || !shot.AddPopup(popup, scratch)) return false;
  }
  return shot.Write(path);
}

int RunUntilClosed() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    const HWND dialog = GetAncestor(msg.hwnd, GA_ROOT);
    if (dialog && IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

int Fail(const char* what) {
  std::fprintf(stderr, "qorvi-gallery: %s\n", what);
  return 1;
}

constexpr char kDescription[] =
    "Shows every standard control in one window until it is closed; with a\n"
    "PNG path, writes what the display shows of the window there and exits.\n";

}  // namespace

int main(int argc, char** argv) {
  const char* screenshot = nullptr;
  if (int exitCode = 0; !qw::ParseDemoArguments(argc, argv, kDescription, &screenshot, &exitCode)) return exitCode;
  const qw::PresenterKind presenter = qw::StartPresenter();
  if (!screenshot && presenter != qw::PresenterKind::X11) return Fail("no display to show the window on (DISPLAY)");
  const HWND dialog = CreateDialogIndirectParamW(nullptr, &gallery::GalleryTemplate(), nullptr, GalleryProc, 0);
  if (!dialog) return Fail("the gallery window was not made");
  gallery::GalleryContent content(dialog);
  content.Fill();
  ShowWindow(dialog, SW_SHOW);
  if (!Settle(dialog)) return Fail("the display did not catch up");
  content.OpenPopups();
  if (!Settle(dialog)) return Fail("the display did not catch up");
  if (!screenshot) return RunUntilClosed();

  if (!DropDownOpen(dialog)) return Fail("the drop-down closed before the screenshot");
  if (!WriteScreenshot(dialog, content, screenshot)) return Fail("no screenshot");
  DestroyWindow(dialog);
  PumpReady(dialog);
  qw::StopPresenter();
  std::printf("qorvi-gallery: screenshot %s\n", screenshot);
  return 0;
}
