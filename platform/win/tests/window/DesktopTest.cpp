#include "WindowFixture.h"
#include "qw/Desktop.h"

namespace {

class DesktopTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_TRUE(qw::ParseMonitorLayout("1920x1080+0+0,1280x1024+1920+0", &layout_));
    qw::SetMonitors(layout_);
  }
  void TearDown() override {
    qw::SetMonitors({});
    WindowFixture::TearDown();
  }

  std::vector<qw::MonitorLayout> layout_;
};

BOOL CALLBACK CountMonitor(HMONITOR, HDC, LPRECT, LPARAM data) {
  ++*reinterpret_cast<int*>(data);
  return TRUE;
}

TEST_F(DesktopTest, TwoMonitorsAnswerPointsAndInformation) {
  const HMONITOR primary = MonitorFromPoint(POINT{100, 100}, MONITOR_DEFAULTTONULL);
  const HMONITOR second = MonitorFromPoint(POINT{2000, 500}, MONITOR_DEFAULTTONULL);
  ASSERT_NE(primary, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(primary, second);
  EXPECT_EQ(MonitorFromPoint(POINT{5000, 100}, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_EQ(MonitorFromPoint(POINT{5000, 100}, MONITOR_DEFAULTTONEAREST), second);
  EXPECT_EQ(MonitorFromPoint(POINT{5000, 100}, MONITOR_DEFAULTTOPRIMARY), primary);
  RECT straddling{1800, 0, 2300, 100};
  EXPECT_EQ(MonitorFromRect(&straddling, MONITOR_DEFAULTTONULL), second);

  MONITORINFOEXW info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetMonitorInfoW(second, reinterpret_cast<MONITORINFO*>(&info)));
  EXPECT_EQ(info.rcMonitor, (RECT{1920, 0, 3200, 1024}));
  EXPECT_EQ(info.rcWork, info.rcMonitor);
  EXPECT_EQ(info.dwFlags, 0u);
  EXPECT_STREQ(info.szDevice, L"\\\\.\\DISPLAY2");
  MONITORINFO primaryInfo{sizeof(primaryInfo), {}, {}, 0};
  ASSERT_TRUE(GetMonitorInfoW(primary, &primaryInfo));
  EXPECT_EQ(primaryInfo.rcWork, (RECT{0, 0, 1920, 1080 - qw::kTaskBarHeight}));
  EXPECT_EQ(primaryInfo.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));

  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
  EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1080);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  int count = 0;
  EnumDisplayMonitors(nullptr, nullptr, CountMonitor, reinterpret_cast<LPARAM>(&count));
  EXPECT_EQ(count, 2);
}

TEST_F(DesktopTest, MalformedLayoutsAreRefused) {
  std::vector<qw::MonitorLayout> monitors;
  for (const char* text : {"", "1920x1080", "1920x1080+0", "0x10+0+0", "1920x1080+0+0,", "axb+0+0"}) {
    EXPECT_FALSE(qw::ParseMonitorLayout(text, &monitors)) << text;
  }
  ASSERT_TRUE(qw::ParseMonitorLayout("800x600-800+0", &monitors));
  EXPECT_EQ(monitors[0].bounds.left, -800);
}

}  // namespace
