/*
 * Binds a report pane to the sample plug-in and checks, from the library's own record, which calls
 * it received and in what order. The fixture loads the library and makes a host window; MakePane
 * creates the pane and notes the length of the record, and NewCalls returns what was added since.
 * The fleet and the map configuration are shared by the whole process. The first test needs both
 * untouched and leaves both filled, so it must stay ahead of anything that sets them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "qt/FleetFixture.h"
#include "DevBase.h"
#include "DlgPaneReport.h"
#include "FactoryDevice.h"
#include "FactoryVehicle.h"
#include "GpsRecords.h"
#include "PluginReportEntity.h"
#include "UserMapConfig.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/Pump.h"
#include "qw/Paths.h"

namespace {

std::vector<std::string> Calls(const CPluginReportEntity& entity) {
  auto calls = reinterpret_cast<const char* (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(entity.GetModule(), "SamplePageCalls")));
  std::vector<std::string> lines;
  // A missing export reads as an empty record instead of a call through null.
  std::istringstream text(calls != nullptr ? calls() : "");
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

void AddVehicle(int id, const char* idno) {
  qt::AddFleetVehicle(idno, {.online = 1, .channels = 0, .idno = idno, .id = id});
}

class ReportPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600),
                                 nullptr, 0));
    ASSERT_EQ(entity_.Load(qw::Utf8ToWide(std::string(PAGE_PLUGIN_DIR) + "riziravevi_Sample/riziravevi_Sample.so").c_str()),
              0);
  }
  void TearDown() override {
    // A test may end before MakePane ran, so the pane is destroyed only if it has a window, and
    // before its parent.
    if (pane_.GetSafeHwnd()) pane_.DestroyWindow();
    parent_.DestroyWindow();
    qt::PumpUntilIdle();
  }
  void MakePane() {
    ASSERT_TRUE(pane_.Create(CDlgPaneReport::IDD, &parent_));
    pane_.MoveWindow(10, 10, 500, 300);
    // Taken last, so calls made while loading the library or creating the pane do not count as
    // new.
    baseline_ = Calls(entity_).size();
  }
  // The plug-in's calls since the pane was made.
  std::vector<std::string> NewCalls() const {
    // Relies on the record only growing: with 2 calls at the baseline and 9 now, the last 7 are
    // returned.
    const std::vector<std::string> calls = Calls(entity_);
    return std::vector<std::string>(calls.begin() + static_cast<long>(baseline_), calls.end());
  }

  CWnd parent_;
  CPluginReportEntity entity_;
  // Declared after entity_ and so destroyed before it; the pane never outlives the holder bound to
  // it.
  CDlgPaneReport pane_;
  size_t baseline_ = 0;
};

// Binding before the map configuration arrived and with an empty fleet; then
// a second plug-in copy sees the configuration and two vehicles.
TEST_F(ReportPaneTest, BindingInitialisesTheLibraryAndHandsOverItsData) {
  MakePane();
  // The whole sequence is compared, so an added, dropped or reordered call fails. The last entry
  // reads as handle 1 and 0 vehicles.
  pane_.AttachPlugin(&entity_);
  EXPECT_EQ(NewCalls(), (std::vector<std::string>{"CP_Initialize", "CP_SetURL 1 0", "CP_OpenHandle",
                                                       "CP_MSG 0x4000001 1 1", "CP_MSG 0x4000002 1 1", "CP_MoveWnd 1",
                                                       "CP_SetDevList 1 0"}));
  EXPECT_EQ(pane_.GetPageHandle(), 1);
  // The page follows the pane.
  CWnd* page = pane_.GetWindow(GW_CHILD);
  while (page != nullptr && page->GetDlgCtrlID() == CDlgPaneReport::IDC_PLUGIN_FRAME) page = page->GetWindow(GW_HWNDNEXT);
  // The walk above stops at the first child that is not the frame control, which is the plug-in's
  // page.
  ASSERT_NE(page, nullptr);
  pane_.MoveWindow(0, 0, 640, 320);
  CRect area;
  page->GetClientRect(&area);
  EXPECT_EQ(area.Size(), CSize(640, 320));
  EXPECT_EQ(Calls(entity_).back(), "CP_MoveWnd 1");

  // RP-B goes in first and with the lower id, so the expected RP-A, RP-B can come neither from the
  // order of adding nor from the ids.
  AddVehicle(960001, "RP-B");
  AddVehicle(960002, "RP-A");
  uint8_t config[CUserMapConfig::kConfigSize] = {1};
  CUserMapConfig::GetInstance()->SetConfig(1, config);
  CDlgPaneReport second;
  ASSERT_TRUE(second.Create(CDlgPaneReport::IDD, &parent_));
  // A baseline of its own, since NewCalls would also return the calls of the first binding.
  const size_t before = Calls(entity_).size();
  second.AttachPlugin(&entity_);
  const std::vector<std::string> calls = Calls(entity_);
  const std::vector<std::string> added(calls.begin() + static_cast<long>(before), calls.end());
  // One more than the seven of the first binding: the configuration message comes in at index 5,
  // which moves the vehicle list to index 7.
  ASSERT_EQ(added.size(), 8u);
  EXPECT_EQ(added[5], "CP_MSG 0x1000001 1 1");
  EXPECT_EQ(added[7], "CP_SetDevList 1 2 RP-A RP-B") << "whole records in the order of their IDNOs";
  second.DestroyWindow();
}

TEST_F(ReportPaneTest, PageWithoutHandleGetsNoResizeNotices) {
  MakePane();
  // Clearing the pointer in the holder stands for a library that lacks this export.
  entity_.CP_OpenHandle = nullptr;
  pane_.AttachPlugin(&entity_);
  pane_.MoveWindow(0, 0, 300, 200);
  const std::vector<std::string> calls = NewCalls();
  // rfind with position 0 matches only at the start of the text, so this is a prefix test.
  for (const std::string& call : calls) EXPECT_NE(call.rfind("CP_MoveWnd", 0), 0u) << call;
  ASSERT_FALSE(calls.empty());
  // The vehicle count after the handle is left open, because it depends on which tests ran before.
  EXPECT_EQ(calls.back().rfind("CP_SetDevList 0 ", 0), 0u) << "the list is still sent, with handle 0";
}

// The library stays loaded but unbound, so its record must not grow, not even when the pane is
// resized.
TEST_F(ReportPaneTest, NullHolderLeavesThePaneEmpty) {
  MakePane();
  pane_.AttachPlugin(nullptr);
  pane_.MoveWindow(0, 0, 300, 200);
  EXPECT_EQ(pane_.GetPlugin(), nullptr);
  EXPECT_EQ(pane_.GetPageHandle(), 0);
  EXPECT_TRUE(NewCalls().empty());
}

}  // namespace
