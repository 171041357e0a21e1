// The bus-route plug-in: the web address handed to it, and the sample
// plug-in showing the fleet's vehicles; a missing library does nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BusRoutePlugin.h"
#include "GpsRecords.h"
#include "LoginInfo.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"

namespace {

TEST(BusRouteAddressTest, HostAndPortComeFromTheWebBaseAddress) {
  const struct {
    const wchar_t* url;
    bool parsed;
    std::string host;
    int port;
  } cases[] = {{L"http://192.168.10.20:8080/", true, "192.168.10.20", 8080},
               {L"http://web.example:80/", true, "web.example", 80},
               {L"http://", false, "", 0},
               {L"http://nohost/", false, "", 0}};
  for (const auto& c : cases) {
    std::string host;
    int port = 0;
    EXPECT_EQ(c.parsed, CBusRoutePlugin::ParseWebAddress(c.url, &host, &port)) << c.url;
    EXPECT_EQ(c.host, host) << c.url;
    EXPECT_EQ(c.port, port) << c.url;
  }
}

class BusRoutePluginTest : public qt::MainWindowFixture {
 protected:
  // The library goes before the base fixture is torn down. Where a test has already unloaded it,
  // this is a second Unload, which must do nothing.
  void TearDown() override {
    plugin_.Unload();
    qt::MainWindowFixture::TearDown();
  }
  // The sample's window and its rows, or null.
  static HWND FindBasicInfo(std::wstring* title) {
    // The callback has to be a lambda without captures, so its result travels through the LPARAM
    // as a pointer to this struct.
    struct Found {
      HWND window = nullptr;
      std::wstring title;
    } found;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
          wchar_t text[200] = {};
          GetWindowTextW(window, text, 200);
          // 17 is the length of "Basic information"; comparing only the prefix lets the address
          // behind it vary. TRUE moves on to the next window, FALSE ends the search at the first
          // visible match.
          if (std::wcsncmp(text, L"Basic information", 17) != 0 || !IsWindowVisible(window)) return TRUE;
          reinterpret_cast<Found*>(data)->window = window;
          reinterpret_cast<Found*>(data)->title = text;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    *title = found.title;
    return found.window;
  }
  CBusRoutePlugin plugin_;
};

TEST_F(BusRoutePluginTest, TheSampleListsTheFleetUnderTheWebAddress) {
  _GPSAppInfo app{};
  app.nWebPort = 8080;
  std::strcpy(app.szWebHost, "192.168.10.20");
  // Set before the plug-in is loaded and shown, as the window title is expected to carry this host
  // and port.
  CLoginInfo::GetInstance()->SetAppInfo(&app);
  plugin_.Load(BUS_ROUTE_PLUGIN);
  ASSERT_TRUE(plugin_.IsLoaded());
  std::wstring title;
  plugin_.ShowBusRouteInfo();
  HWND window = FindBasicInfo(&title);
  ASSERT_NE(window, nullptr) << "an empty fleet still opens the window";
  EXPECT_EQ(L"Basic information - 192.168.10.20:8080", title);
  // The window itself answers the list box message, one row per vehicle; 0 holds only while no
  // earlier test has left vehicles in the fleet.
  EXPECT_EQ(0, SendMessageW(window, LB_GETCOUNT, 0, 0));

  // One vehicle online and one offline, and both are expected in the list.
  qt::AddFleetVehicle("Bus 1", {.online = 1});
  qt::AddFleetVehicle("Bus 2", {.online = 0});
  plugin_.ShowBusRouteInfo();
  window = FindBasicInfo(&title);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(2, SendMessageW(window, LB_GETCOUNT, 0, 0));
  // The handle is kept across the unload so that IsWindow can tell whether the window went with
  // the library.
  plugin_.Unload();
  EXPECT_FALSE(IsWindow(window)) << "the close export takes the window down";
  EXPECT_FALSE(plugin_.IsLoaded());
}

TEST_F(BusRoutePluginTest, AMissingLibraryShowsNothing) {
  plugin_.Load(L"libplugin_NoSuchRoute.dll");
  EXPECT_FALSE(plugin_.IsLoaded());
  // Called without a library on purpose: it must return quietly and open no window.
  plugin_.ShowBusRouteInfo();
  std::wstring title;
  EXPECT_EQ(nullptr, FindBasicInfo(&title));
}

}  // namespace
