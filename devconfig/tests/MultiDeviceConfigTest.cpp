// The multi-device parameter window against the sim: the file saved by the
// plug-in is uploaded once and written to every listed device; a second run
// passes over the devices already written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "DevBase.h"
#include "DevUserAnswer.h"
#include "DlgParamerMutConf.h"
#include "Language.h"
#include "PluginDeviceConfigEntity.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qt/SimLogin.h"
#include "wirox_testhook.h"

namespace {

// Runs one plug-in configuration through the window that writes it to several devices, and counts
// the transfer calls this takes. SaveMultiConfig plays the plug-in: it writes a small file and
// returns what is held here, 1 with changed parameters and 0 without. A plain function pointer
// carries no state, so the test steers it through this static, which SetUp puts back to 1 because
// it outlives a test. The calls are counted from the hook's record, which SetUp empties.
int& SaveAnswer() {
  static int answer = 1;
  return answer;
}

// Has the calling convention and signature of the plug-in entry it is assigned to in SetUp. The
// file is written whatever the answer, so only the return value differs between the two windows of
// the test.
int WINAPI SaveMultiConfig(const char* file, int) {
  std::ofstream(file) << "[Record]\nFrameRate=10\n";
  return SaveAnswer();
}

class MultiDeviceConfigTest : public qt::MainWindowFixture {
 protected:
  MultiDeviceConfigTest() : qt::MainWindowFixture(REAL_CLOCK) {}
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
    // The process id keeps test processes that run side by side from sharing this folder and
    // deleting each other's files.
    dir_ = std::filesystem::temp_directory_path() / ("qorvi-multi-config-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    plugin_.MDVR_SaveLocalCfgFile = &SaveMultiConfig;
    SaveAnswer() = 1;
    wiroxhook::ClearCalls();
  }
  void TearDown() override {
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that cannot be removed still
    // lets the base's TearDown run.
    std::filesystem::remove_all(dir_, ignored);
    qt::MainWindowFixture::TearDown();
  }
  // Counts the recorded calls that begin with `name`. rfind from position 0 can match only at the
  // start, so whatever follows the name in the record does not matter.
  static int CallCount(const std::string& name) {
    int count = 0;
    for (const std::string& call : wiroxhook::Calls()) count += call.rfind(name, 0) == 0 ? 1 : 0;
    return count;
  }
  CPluginDeviceConfigEntity plugin_;
  std::filesystem::path dir_;
};

TEST_F(MultiDeviceConfigTest, TheFileIsUploadedOnceAndWrittenToEachDevice) {
  qt::SimLogin login("multi-config", 3, 95);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  std::list<int> devIds;
  for (const auto& simVehicle : login.GetFleet().vehicles) {
    const std::string& idno = simVehicle.devices[0].idno;
    login.Sim().SetOnline(idno, true);
    CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str());
    if (vehicle == nullptr) vehicle = qt::AddFleetVehicle(simVehicle.plate.c_str(), {.online = 1, .idno = idno.c_str()});
    devIds.push_back(vehicle->GetMainDevice()->GetDevId());
  }
  // The first device is listed twice on purpose: four ids have to give three rows.
  devIds.push_back(devIds.front());
  DevUserAnswer tips;
  const CString working((dir_ / "all.cfg").c_str()), changed((dir_ / "changed.cfg").c_str());
  CDlgParamerMutConf window(devIds, &plugin_, working, changed, &main_);
  ASSERT_TRUE(window.Create(CDlgParamerMutConf::IDD, &main_));
  CListCtrl& rows = window.GetDeviceList();
  ASSERT_EQ(3, rows.GetItemCount()) << "each device once";
  EXPECT_TRUE(window.GetDlgItem(CDlgParamerMutConf::IDC_CHANGED)->IsWindowEnabled());
  // No mode chosen, then the changed parameters to every device.
  window.OnConfigure();
  EXPECT_EQ(tips.Tips(), 1);
  window.CheckDlgButton(CDlgParamerMutConf::IDC_CHANGED, BST_CHECKED);
  window.OnConfigure();
  // The tips add up over the whole test: 1 for the missing mode, 2 after this run, 3 after the
  // second and 4 for the empty list.
  ASSERT_TRUE(qt::PumpUntil([&] { return !window.IsRunning() && tips.Tips() == 2; }, 20000));
  EXPECT_EQ(LangText(60008), window.GetStatusText());
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(L"SUCCESS", rows.GetItemText(row, CDlgParamerMutConf::COL_RESULT)) << row;
    EXPECT_EQ(LangText(60019), rows.GetItemText(row, CDlgParamerMutConf::COL_STATE)) << row;
  }
  // One upload serves the three device writes; the file is not sent again for each row.
  EXPECT_EQ(1, CallCount("WIROX_ULOpenDevParamFile"));
  EXPECT_EQ(3, CallCount("WIROX_ULOpenSetDevCfg"));
  // Run again: every device is written already.
  window.OnConfigure();
  ASSERT_TRUE(qt::PumpUntil([&] { return !window.IsRunning() && tips.Tips() == 3; }, 20000));
  // The total has not moved: the second run ends with its tip but opens no device write.
  EXPECT_EQ(3, CallCount("WIROX_ULOpenSetDevCfg"));
  window.OnClear();
  window.OnConfigure();
  EXPECT_EQ(tips.Tips(), 4) << "text 60015: no rows";
  window.DestroyWindow();

  // A plug-in without a changed-parameter file offers only the whole configuration.
  SaveAnswer() = 0;
  CDlgParamerMutConf whole(devIds, &plugin_, working, changed, &main_);
  ASSERT_TRUE(whole.Create(CDlgParamerMutConf::IDD, &main_));
  // Checked without pumping, so the modes on offer must be settled by the time Create returns.
  EXPECT_FALSE(whole.GetDlgItem(CDlgParamerMutConf::IDC_CHANGED)->IsWindowEnabled());
  EXPECT_EQ(BST_CHECKED, whole.IsDlgButtonChecked(CDlgParamerMutConf::IDC_ALL));
  whole.DestroyWindow();
}

}  // namespace
