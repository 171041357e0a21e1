// QorviClient: the operator's desktop client. Shows the login window, then
// the main window, on the display of the X11 presenter.
#include <windows.h>

#include <cstdio>

#include "BusRoutePlugin.h"
#include "CrashDumpHandler.h"
#include "LoginWindowRunner.h"
#include "VekClientApp.h"
#include "qw/Presenter.h"

namespace {

// A fault anywhere from here on leaves a dump in the program folder's "Mdump".
[[maybe_unused]] const CrashDumpHandler& g_crashDumps = CrashDumpHandler::Install("lumbo");

// The bus-route plug-in is loaded before the application object starts.
[[maybe_unused]] const bool g_busRouteLoaded = [] {
  CBusRoutePlugin::GetInstance().Load();
  return CBusRoutePlugin::GetInstance().IsLoaded();
}();

}  // namespace

int main() {
  if (qw::StartPresenter() != qw::PresenterKind::X11) {
    std::fprintf(stderr, "QorviClient: no display to show the windows on (set DISPLAY)\n");
    return 1;
  }
  CVekClientApp* app = CVekClientApp::GetInstance();
  app->SetLoginRunner(&RunLoginWindow);
  const int result = AfxWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWNORMAL);
  CBusRoutePlugin::GetInstance().Unload();
  qw::StopPresenter();
  return result;
}
