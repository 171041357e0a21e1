#include <gtest/gtest.h>

#include "Monitors.h"
#include "qw/Desktop.h"

namespace {

class MonitorsTest : public ::testing::Test {
 protected:
  void TearDown() override { qw::SetMonitors({}); }
};

TEST_F(MonitorsTest, TheFirstMonitorThatIsNotPrimaryIsChosenElseThePrimary) {
  struct Case {
    const char* name;
    std::vector<qw::MonitorLayout> layout;
    RECT expected;
  };
  const RECT primary{0, 0, 1920, 1080};
  const RECT left{-1280, 0, 0, 1024};
  const RECT right{1920, 0, 3200, 1024};
  const Case cases[] = {
      {"alone", {{primary}}, primary},
      {"second on the right", {{primary}, {right}}, right},
      {"two more: the first listed", {{primary}, {left}, {right}}, left},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qw::SetMonitors(c.layout);
    const CMonitors monitors;
    EXPECT_EQ(monitors.GetCount(), static_cast<int>(c.layout.size()));
    RECT chosen{};
    monitors.GetFirstSecondaryOrPrimary().GetMonitorRect(&chosen);
    EXPECT_TRUE(EqualRect(&chosen, &c.expected));
  }
}

TEST_F(MonitorsTest, OnlyThePrimaryMonitorSaysSoAndAnIndexOutOfRangeIsNoMonitor) {
  qw::SetMonitors({{{0, 0, 1920, 1080}}, {{1920, 0, 3200, 1024}}});
  const CMonitors monitors;
  EXPECT_TRUE(monitors.GetMonitor(0).IsPrimaryMonitor());
  EXPECT_FALSE(monitors.GetMonitor(1).IsPrimaryMonitor());
  EXPECT_FALSE(monitors.GetMonitor(2).IsMonitor());
  RECT work{};
  monitors.GetMonitor(0).GetWorkAreaRect(&work);
  EXPECT_EQ(work.bottom, 1080 - qw::kTaskBarHeight) << "the task bar is kept free";
}

}  // namespace
