// QorviClient: the operator's desktop client. Shows the login window, then
// the main window, on the display of the X11 presenter.
#include <windows.h>

#include <cstdio>

#include "LoginWindowRunner.h"
#include "VekClientApp.h"
#include "qw/Presenter.h"

int main() {
  if (qw::StartPresenter() != qw::PresenterKind::X11) {
    std::fprintf(stderr, "QorviClient: no display to show the windows on (set DISPLAY)\n");
    return 1;
  }
  CVekClientApp* app = CVekClientApp::GetInstance();
  app->SetLoginRunner(&RunLoginWindow);
  const int result = AfxWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWNORMAL);
  qw::StopPresenter();
  return result;
}
