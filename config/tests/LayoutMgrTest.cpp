#include "LayoutMgr.h"

#include <gtest/gtest.h>

#include <set>

#include "ConfigSelvoINI.h"
#include "LanguageTestFolder.h"

namespace {

std::set<int> g_missingRights;
int HasRight(int right) { return g_missingRights.count(right) == 0 ? 1 : 0; }

class LayoutMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder.Write("config.ini", "[CLIENT_LAYOUT]\nLayout=3\n");
    CConfigSelvoINI::GetInstance()->SetFolder(m_folder.Windows().c_str(), m_folder.Windows().c_str());
    g_missingRights.clear();
    m_layout.SetPrivilegeCheck(HasRight);
  }
  int LayoutFor(int configured, bool mapSwitch, std::set<int> missingRights) {
    CConfigSelvoINI::GetInstance()->SetLayout(configured);
    g_missingRights = std::move(missingRights);
    tagClientFuncFlags flags = {};
    for (auto& flag : flags.flags) flag = 1;
    flags.flags[5] = mapSwitch ? 1 : 0;
    m_layout.SetClientFuncFlags(flags);
    return m_layout.GetLayout();
  }
  LanguageTestFolder m_folder;
  CLayoutMgr m_layout;
};

TEST_F(LayoutMgrTest, LayoutFollowsTheSwitchesAndRights) {
  struct Case {
    int configured;
    bool mapSwitch;
    std::set<int> missingRights;
    int expected;
  };
  const Case cases[] = {
      {2, false, {}, 0},    {2, true, {613}, 0}, {2, true, {621}, 1},
      {0, false, {621}, 1}, {4, false, {621}, 4}, {3, true, {}, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LayoutFor(c.configured, c.mapSwitch, c.missingRights), c.expected) << c.configured;
  }
}

TEST_F(LayoutMgrTest, InitialSwitchesAndCameraPane) {
  EXPECT_EQ(m_layout.GetLayout(), 3);
  EXPECT_EQ(m_layout.IsPluginTabEnabled(), 0);
  EXPECT_EQ(m_layout.IsMapEnabled(), 1);
  CConfigSelvoINI::GetInstance()->SetShowPaneNav(0);
  EXPECT_EQ(m_layout.IsCamPaneEnabled(), 0);
  m_layout.SetShowPaneNav(1);
  EXPECT_EQ(m_layout.IsCamPaneEnabled(), 1);
  m_layout.ToggleVideoPaneMax();
  EXPECT_EQ(m_layout.IsVideoPaneMax(), 1);
}

}  // namespace
