// The parameter-file and WiFi area senders against the sim: the file written
// (by the configuration plug-in, or as wifi_areas.xml), uploaded and given to
// every ticked vehicle's device as an offline task; refusals and stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CoordConverterLib.h"
#include "DevCtrlMgr.h"
#include "DlgSendOfflineDevConf.h"
#include "DlgSendWifiAreaConf.h"
#include "Language.h"
#include "OflFileRecords.h"
#include "OfflineTestFleet.h"
#include "PluginDeviceConfigEntity.h"
#include "qt/Pump.h"
#include "qt/TipCloser.h"
#include "wirox.h"
#include "wirox_testhook.h"

namespace {

// The configuration plug-in's two saves: the file named, and the flag.
std::vector<std::string>& SavedFiles() {
  // The plug-in's saves are plain function pointers with no room for a user argument, so they
  // record their calls in this shared list. It outlives a test, which is why SetUp clears it.
  static std::vector<std::string> saved;
  return saved;
}

// Writes a short file and returns 1, which the sender takes as something to send. The word in
// front of the record tells this save from the one for the whole configuration.
int WINAPI SaveParamFile(const char* file, int flag) {
  SavedFiles().push_back(std::string("changed ") + file + " " + std::to_string(flag));
  std::ofstream(file) << "[video]\nchannels=4\n";
  return 1;
}

int WINAPI SaveAllParamFile(const char* file, int flag) {
  SavedFiles().push_back(std::string("all ") + file + " " + std::to_string(flag));
  std::ofstream(file) << "[video]\nchannels=4\n[net]\napn=cmnet\n";
  return 1;
}

// The offline task the sim holds for a device, read through the library.
struct DeviceTask {
  // Stays false when the device has no task or the reading timed out; task is then all zeros and
  // its strings are empty.
  bool found = false;
  DevOflTaskInfo task{};
};

// Turns the library's asynchronous reading into a plain call: open, set the device and file type,
// set the callback, start, then pump until an end code comes in. It needs a login to have
// something to read.
DeviceTask ReadDeviceTask(const char* idno, int fileType) {
  struct Inbox {
    // Zero means not ended yet. It is atomic because the library may call back on another thread,
    // and storing it after the record is copied makes the record visible to the pumping side.
    std::atomic<int> end{0};
    DeviceTask result;
    static void On(int code, const void* record, void* user) {
      auto* inbox = static_cast<Inbox*>(user);
      if (code == 1 && record != nullptr) {
        // Copies the record while the callback runs, so the result does not depend on how long the
        // library keeps its buffer. A code other than 1, or a missing record, counts as the end.
        std::memcpy(&inbox->result.task, record, sizeof(DevOflTaskInfo));
        inbox->result.found = true;
      } else {
        inbox->end.store(code);
      }
    }
  } inbox;
  void* handle = nullptr;
  WIROX_OFLOpenGetDevOflTask(&handle);
  WIROX_OFLSetGetDevTaskInfo(handle, idno, fileType);
  WIROX_OFLSetGetDevTaskCB(handle, &inbox, &Inbox::On);
  WIROX_OFLStartGetDevTask(handle);
  qt::PumpUntil([&] { return inbox.end.load() != 0; }, 10000);
  // Stopped and closed before returning, because the callback was given the address of inbox,
  // which lives on this stack frame.
  WIROX_OFLStopGetDevTask(handle);
  WIROX_OFLCloseGetDevTask(handle);
  return inbox.result;
}

// Shared by the parameter and area tests: it loads the English texts and gives each test a scratch
// folder for the files the plug-in writes. SendDone and Column are how the tests wait for a send
// and then read the outcome for all rows at once.
class OfflineSendersTest : public qt::MainWindowFixture {
 protected:
  OfflineSendersTest() : qt::MainWindowFixture(REAL_CLOCK) {}
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
    dir_ = std::filesystem::temp_directory_path() / ("qorvi-offline-senders-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    SavedFiles().clear();
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    qt::MainWindowFixture::TearDown();
  }
  static bool SendDone(CDlgOflSendBase& sender) {
    // Returns false if the send does not end within the timeout. After the end it drains the
    // queue, so late reports have reached the rows before they are compared.
    return qt::PumpUntil([&] { return !sender.IsSending(); }, 30000) && (qt::PumpUntilIdle(), true);
  }
  static std::vector<std::wstring> Column(CListCtrl& list, int column) {
    std::vector<std::wstring> cells;
    for (int row = 0; row < list.GetItemCount(); ++row) cells.emplace_back(list.GetItemText(row, column).GetString());
    return cells;
  }
  std::filesystem::path dir_;
};

TEST_F(OfflineSendersTest, ParametersGoToTwentyDevicesAsOneOfflineTask) {
  qt::SimLogin login("param-sender", 20, 91);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  std::vector<CVehicleBase*> vehicles = OnlineFleetVehicles(login);
  CPluginDeviceConfigEntity plugin;
  // The test's own functions take the place of the plug-in's exports, so each save is recorded and
  // what it writes is known.
  plugin.MDVR_SaveLocalCfgFile = &SaveParamFile;
  plugin.MDVR_SaveLocalCfgFileAll = &SaveAllParamFile;
  const std::string changed = (dir_ / "changed.cfg").string(), all = (dir_ / "all.cfg").string();
  TipCloser tips;
  CDlgSendOfflineDevConf sender(&plugin, CString(changed.c_str()), CString(all.c_str()), &main_);
  ASSERT_TRUE(sender.Create(CDlgSendOfflineDevConf::IDD, &main_));
  EXPECT_EQ(BST_CHECKED, sender.IsDlgButtonChecked(CDlgSendOfflineDevConf::IDC_CHANGED));
  // Nothing ticked: nothing sent, nothing removed.
  sender.OnOK();
  sender.OnRemoveDevices();
  sender.AddVehicles(vehicles);
  // Both vehicles are already listed, so the count stays at 20 and no device would be given the
  // task twice.
  sender.AddVehicles({vehicles[3], vehicles[0]});
  CListCtrl& rows = sender.GetDeviceList();
  ASSERT_EQ(20, rows.GetItemCount()) << "each vehicle once";
  // The third field of SYSTEMTIME is the day of the week and the fourth the day, so this is 5
  // March 2024, 07:08:09, as the version text below confirms.
  sender.SetSendTime(SYSTEMTIME{2024, 3, 2, 5, 7, 8, 9, 0});
  sender.OnOK();
  // Saving the file is done by the time OnOK returns, but the upload only goes on while messages
  // are pumped, so the upload stage can still be seen here.
  EXPECT_TRUE(sender.IsBlinking());
  EXPECT_EQ(CDlgOflSendBase::IDC_STAGE_UPLOAD, sender.GetCurrentStage());
  ASSERT_TRUE(SendDone(sender));
  // Only the save for changed parameters was called, and once for all twenty devices.
  EXPECT_EQ((std::vector<std::string>{"changed " + changed + " 1"}), SavedFiles());
  // The bar has two halves: 100 for the upload and 100 for the assignment. A send whose assignment
  // is refused stays at 100.
  EXPECT_EQ(200, sender.GetProgress().GetPos());
  EXPECT_EQ(CDlgOflSendBase::IDC_STAGE_DONE, sender.GetCurrentStage());
  EXPECT_FALSE(sender.IsBlinking());
  EXPECT_EQ(std::vector<std::wstring>(20, L"100%"), Column(rows, CDlgOflSendBase::COL_PROGRESS));
  EXPECT_EQ(std::vector<std::wstring>(20, LangText(40217).GetString()), Column(rows, CDlgOflSendBase::COL_STATE));
  // The owner has to close finished requests, so an uploader or assigner still open here would
  // have been left behind by the window.
  EXPECT_FALSE(sender.GetUploader().IsOpen());
  EXPECT_FALSE(sender.GetAssigner().IsOpen());
  for (CVehicleBase* vehicle : vehicles) {
    // Asks the sim, not the window, so the rows cannot claim an assignment that did not reach the
    // device.
    const DeviceTask read = ReadDeviceTask(vehicle->GetMainDevIdno(), OFL_FILE_DEV_PARAM);
    ASSERT_TRUE(read.found) << vehicle->GetMainDevIdno();
    EXPECT_STREQ("changed.cfg", read.task.file.szName);
    // The version is the send time with two digits for each part after the year, a comma and the
    // device id of the first vehicle. All devices share one file and so one version.
    EXPECT_EQ(std::string("v2024.03.05.07.08.09,") + vehicles[0]->GetMainDevIdno(), read.task.file.szVersion);
  }
  // The whole configuration to the ticked rows only.
  sender.CheckRadioButton(CDlgSendOfflineDevConf::IDC_CHANGED, CDlgSendOfflineDevConf::IDC_ALL,
                          CDlgSendOfflineDevConf::IDC_ALL);
  // Added vehicles come ticked, so inverting clears all twenty rows and the next line leaves row
  // 19 as the only one ticked.
  sender.OnInvertDevices();
  rows.SetCheck(19, TRUE);
  sender.OnOK();
  ASSERT_TRUE(SendDone(sender));
  EXPECT_EQ("all " + all + " 1", SavedFiles().back());
  EXPECT_STREQ("all.cfg", ReadDeviceTask(vehicles[19]->GetMainDevIdno(), OFL_FILE_DEV_PARAM).task.file.szName);
  // Row 18 was not ticked the second time, so its device still has the task from the first send.
  EXPECT_STREQ("changed.cfg", ReadDeviceTask(vehicles[18]->GetMainDevIdno(), OFL_FILE_DEV_PARAM).task.file.szName);
  ASSERT_TRUE(qt::PumpUntil([&] { return tips.Closed() == 4; }, 5000));
  // Two refusals for an empty list, then one ending for each of the two sends.
  EXPECT_EQ((std::vector<CString>{LangText(40202), LangText(40202), LangText(40220), LangText(40220)}),
            tips.Messages());
  sender.DestroyWindow();
}

TEST_F(OfflineSendersTest, AStopAsksThenReturnsToTheStartAndARefusalMarksTheRows) {
  qt::SimLogin login("sender-stop", 2, 92);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  std::vector<CVehicleBase*> vehicles = OnlineFleetVehicles(login);
  TipCloser tips;
  const std::string changed = (dir_ / "stop.cfg").string();
  std::ofstream(changed) << "[video]\n";
  // Without a plug-in nothing is saved and the file already at the path is sent as it is, which is
  // why it was written above.
  CDlgSendOfflineDevConf sender(nullptr, CString(changed.c_str()), CString(changed.c_str()), &main_);
  ASSERT_TRUE(sender.Create(CDlgSendOfflineDevConf::IDD, &main_));
  sender.AddVehicles(vehicles);
  sender.OnOK();
  // The stop below is only worth testing while the upload is open, so this is a fatal check.
  ASSERT_TRUE(sender.GetUploader().IsOpen());
  // CheckStop asks first, and the TipCloser confirms the question. The result tells whether the
  // window may close: false when a send had to be stopped, true when none was running.
  EXPECT_FALSE(sender.CheckStop()) << "a confirmed stop still keeps the window";
  EXPECT_FALSE(sender.IsSending());
  EXPECT_FALSE(sender.GetUploader().IsOpen());
  EXPECT_EQ(CDlgOflSendBase::IDC_STAGE_START, sender.GetCurrentStage());
  EXPECT_TRUE(sender.CheckStop()) << "nothing runs";
  // A device the platform does not know refuses the whole assignment.
  sender.AddVehicles({qt::AddFleetVehicle("X-404", {.online = 1, .idno = "NO-SUCH-404"})});
  // Two inversions put each tick back where it was, so all three rows take part in the next send.
  sender.OnInvertDevices();
  sender.OnInvertDevices();
  sender.OnOK();
  ASSERT_TRUE(SendDone(sender));
  // The two known devices are marked as refused along with the unknown one, because the assignment
  // is a single request for all of them.
  EXPECT_EQ(std::vector<std::wstring>(3, LangText(39930).GetString()),
            Column(sender.GetDeviceList(), CDlgOflSendBase::COL_STATE));
  // The upload filled its half of the bar; the refused assignment added nothing.
  EXPECT_EQ(100, sender.GetProgress().GetPos());
  // The question's own message loop may let the first send end before the
  // answer: the question and the refusal are told, an ending in between may be.
  ASSERT_TRUE(qt::PumpUntil([&] { return tips.Closed() >= 2 && tips.Messages().back().Find(LangText(69515)) == 0; },
                            5000));
  const std::vector<CString>& shown = tips.Messages();
  // The question is searched for and not expected at a fixed place, since the order of the tips
  // can vary.
  EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), LangText(40213)));
  sender.DestroyWindow();
}

// An upload the library cannot open or start never reports back: the window
// says so and is ready for another try instead of staying at "sending".
TEST_F(OfflineSendersTest, AnUploadThatCannotStartIsToldAndLeavesTheWindowReady) {
  const std::string changed = (dir_ / "nostart.cfg").string();
  std::ofstream(changed) << "[video]\n";
  CVehicleBase* vehicle = qt::AddFleetVehicle("U-601", {.online = 1});
  // Opening the upload, describing the file and starting it are three separate calls. Each pass
  // makes one of them fail, so every way out of the start is walked. No login is needed.
  for (const char* call : {"WIROX_ULOpenFile2SvrMD5Ex", "WIROX_ULSetFileInfoMD5ExW", "WIROX_ULStartUpload"}) {
    SCOPED_TRACE(call);
    // A new recorder for each pass, so the count of one tip belongs to this call alone.
    TipCloser tips;
    CDlgSendOfflineDevConf sender(nullptr, CString(changed.c_str()), CString(changed.c_str()), &main_);
    ASSERT_TRUE(sender.Create(CDlgSendOfflineDevConf::IDD, &main_));
    sender.AddVehicles({vehicle});
    // Set just before OnOK and cleared right after it, so the forced error hits this one start and
    // does not reach the next pass.
    wiroxhook::SetResult(call, WIROX_ERR_ARGUMENT);
    sender.OnOK();
    wiroxhook::ClearResults();
    // Checked without pumping: the failure is known when OnOK returns, and no later report will
    // come to reset the window.
    EXPECT_FALSE(sender.IsSending());
    EXPECT_FALSE(sender.IsBlinking());
    EXPECT_FALSE(sender.GetUploader().IsOpen());
    EXPECT_NE(CDlgOflSendBase::IDC_STAGE_UPLOAD, sender.GetCurrentStage());
    ASSERT_TRUE(qt::PumpUntil([&] { return tips.Closed() == 1; }, 5000));
    EXPECT_EQ(0, tips.Messages().front().Find(LangText(40103)));
    EXPECT_TRUE(sender.CheckStop()) << "nothing runs";
    sender.DestroyWindow();
  }
}

// The plug-in's saves when nothing was changed or the file came out empty.
int WINAPI SaveNothing(const char* file, int) {
  // A temporary stream creates the file, or empties an existing one, and closes it at once. The
  // braces matter: with parentheses the line would declare a variable called file.
  std::ofstream{file};
  // Zero tells the sender that nothing was changed, so it must stop before uploading.
  return 0;
}

// Claims success with an empty file. The sender goes on to upload it, and the refusal has to come
// from the server.
int WINAPI SaveEmptyFile(const char* file, int) {
  std::ofstream{file};
  return 1;
}

// A send that would leave the devices as they were is never reported as
// assigned: nothing changed is told before any upload, and an empty
// configuration file is refused by the platform.
TEST_F(OfflineSendersTest, NoParametersToSendIsNeverReportedAsAssigned) {
  qt::SimLogin login("empty-params", 2, 93);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  std::vector<CVehicleBase*> vehicles = OnlineFleetVehicles(login);
  CPluginDeviceConfigEntity plugin;
  plugin.MDVR_SaveLocalCfgFile = &SaveNothing;
  plugin.MDVR_SaveLocalCfgFileAll = &SaveEmptyFile;
  const std::string changed = (dir_ / "none.cfg").string(), all = (dir_ / "empty.cfg").string();
  // The chosen radio button selects the save: the changed parameters end before any upload, the
  // whole configuration goes out and fails there.
  const struct {
    int radio;
    bool uploads;
    CString tip;
  } cases[] = {
      {CDlgSendOfflineDevConf::IDC_CHANGED, false, LangText(60036)},
      {CDlgSendOfflineDevConf::IDC_ALL, true, LangText(40103)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radio);
    TipCloser tips;
    CDlgSendOfflineDevConf sender(&plugin, CString(changed.c_str()), CString(all.c_str()), &main_);
    ASSERT_TRUE(sender.Create(CDlgSendOfflineDevConf::IDD, &main_));
    sender.AddVehicles(vehicles);
    sender.CheckRadioButton(CDlgSendOfflineDevConf::IDC_CHANGED, CDlgSendOfflineDevConf::IDC_ALL, c.radio);
    sender.OnOK();
    // Read straight after OnOK, before any pumping, which is what tells a send refused at once
    // from one that is under way.
    EXPECT_EQ(c.uploads, sender.IsSending());
    ASSERT_TRUE(SendDone(sender));
    ASSERT_TRUE(qt::PumpUntil([&] { return tips.Closed() == 1; }, 10000));
    EXPECT_EQ(0, tips.Messages().front().Find(c.tip)) << CStringA(tips.Messages().front()).GetString();
    // The rows keep the state text that a device not taking part has, not the one for an assigned
    // or refused task.
    EXPECT_EQ(std::vector<std::wstring>(2, LangText(40045).GetString()),
              Column(sender.GetDeviceList(), CDlgOflSendBase::COL_STATE));
    // Neither case may leave a task on the sim, whatever the window shows.
    EXPECT_FALSE(ReadDeviceTask(vehicles[0]->GetMainDevIdno(), OFL_FILE_DEV_PARAM).found);
    sender.DestroyWindow();
  }
}

TEST_F(OfflineSendersTest, TheVehicleListFollowsTheRegistryWhileTheWindowIsOpen) {
  CVehicleBase* kept = qt::AddFleetVehicle("L-501", {.online = 1});
  CVehicleBase* moved = qt::AddFleetVehicle("L-502", {.online = 1});
  CVehicleBase* other = qt::AddFleetVehicle("L-503", {.online = 1});
  CDevCtrlMgr* manager = CDevCtrlMgr::GetInstance();
  // Taken before the window exists, so the test can tell that the window registers one listener on
  // creation and takes it away again on destruction.
  const int adapters = manager->GetCtrlCount();
  // Held by pointer, so the object can be destroyed in the middle of the test and the manager
  // called afterwards.
  auto sender = std::make_unique<CDlgSendOfflineDevConf>(nullptr, L"", L"", &main_);
  ASSERT_TRUE(sender->Create(CDlgSendOfflineDevConf::IDD, &main_));
  EXPECT_EQ(adapters + 1, manager->GetCtrlCount());
  sender->AddVehicles({kept, moved});
  // Makes the manager tell its listeners that the device data was loaded again, upon which the
  // window checks its rows.
  manager->ReFillDevInfo();
  EXPECT_EQ((std::vector<std::wstring>{L"L-501", L"L-502"}), Column(sender->GetDeviceList(), 0))
      << "vehicles that still own their devices stay";
  // A reload gave the device to another vehicle: its row goes, and the
  // vehicle may be listed again once it owns the device again.
  const int devId = moved->GetMainDevId();
  // Changing the owner alone is not announced; the row goes when the refill below makes the window
  // compare owners.
  CVMgrVehicle::GetInstance()->SetOwner(devId, other);
  manager->ReFillDevInfo();
  EXPECT_EQ((std::vector<std::wstring>{L"L-501"}), Column(sender->GetDeviceList(), 0));
  CVMgrVehicle::GetInstance()->SetOwner(devId, moved);
  // The row for kept is still there and is not doubled. The other vehicle comes back ticked, so
  // dropping its row also dropped it from the record of vehicles already listed.
  sender->AddVehicles({kept, moved});
  EXPECT_EQ((std::vector<std::wstring>{L"L-501", L"L-502"}), Column(sender->GetDeviceList(), 0));
  EXPECT_TRUE(sender->GetDeviceList().GetCheck(1));
  sender->DestroyWindow();
  sender.reset();
  EXPECT_EQ(adapters, manager->GetCtrlCount());
  // With the window gone, a listener left behind would be called through a dangling pointer here.
  manager->ReFillDevInfo();
}

// Adds helpers for the area window: building a triangle, finding a row by its name and reading
// back the file written. The store of areas is shared by the whole process, so a test gives its
// areas ids of their own and removes them at the end.
class WifiAreaSenderTest : public OfflineSendersTest {
 protected:
  static _tagMyMapInfo Area(int id, const char* name, int coordType, uint8_t wifiBits) {
    _tagMyMapInfo area;
    area.Info.nId = id;
    area.Info.nType = 3;
    std::strncpy(area.Info.szName, name, sizeof(area.Info.szName) - 1);
    area.Info.wCoordType = static_cast<uint16_t>(coordType);
    area.Info.byWifiAttr = wifiBits;
    // Three pairs, longitude before latitude. The count passed on is that of the points, 3, not of
    // the six numbers.
    const float points[] = {113.9f, 22.5f, 114.0f, 22.5f, 114.0f, 22.6f};
    area.SetPointPairs(points, 3);
    return area;
  }
  // Looks in column 0 and gives -1 when the area is not listed. Rows are looked up by name because
  // the store may hold other areas.
  static int Row(CListCtrl& areas, const char* name) {
    for (int row = 0; row < areas.GetItemCount(); ++row) {
      if (areas.GetItemText(row, 0) == CString(name)) return row;
    }
    return -1;
  }
  static std::string ReadAreaFile() {
    CString path = CDlgSendWifiAreaConf::AreaFilePath();
    // The program builds the path with backslashes; the standard library here needs forward
    // slashes to find the file.
    path.Replace(L'\\', L'/');
    std::ifstream in(std::filesystem::path(path.GetString()));
    std::stringstream text;
    // A missing file gives an empty string, which then fails the comparison instead of throwing.
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(WifiAreaSenderTest, TickedAreasAreWrittenInGpsCoordinates) {
  // Fatal when the conversion library cannot be loaded, since the converted area below depends on
  // it.
  ASSERT_TRUE(CoordConverterLib::GetInstance()->Load()) << "libQuorlen in the program folder";
  CVMgrMyMapInfomation* store = CVMgrMyMapInfomation::GetInstance();
  store->AddArea(Area(7101, "wa-plain", 0, 0x00));
  store->AddArea(Area(7102, "wa-bits", 0, 0x0D));
  // Coordinate type 2 is the one that has to be converted; the others use type 0 and are written
  // as they stand.
  store->AddArea(Area(7103, "wa-baidu", 2, 0x00));
  // Stays unticked, so the exact comparison below also proves that it is left out of the file.
  store->AddArea(Area(7104, "wa-unticked", 0, 0x00));
  CDlgSendWifiAreaConf sender(&main_);
  ASSERT_TRUE(sender.Create(CDlgSendWifiAreaConf::IDD, &main_));
  CListCtrl& areas = sender.GetAreaList();
  for (const char* name : {"wa-plain", "wa-bits"}) {
    ASSERT_GE(Row(areas, name), 0) << name;
    areas.SetCheck(Row(areas, name), TRUE);
  }
  ASSERT_TRUE(sender.WriteAreaFile());
  // The points are stored as float, and 113.9 has no exact float value, so six decimals print
  // 113.900002. The file puts latitude first although the pairs were given longitude first.
  EXPECT_EQ(
      "<Areas>\n"
      "    <RpPoly_s>\n"
      "        <name>wa-plain</name>\n"
      "        <id>7101</id>\n"
      "        <attr>1024</attr>\n"
      "        <num>3</num>\n"
      "        <RpPoint_s>\n"
      "            <Lat>22.500000</Lat>\n"
      "            <Long>113.900002</Long>\n"
      "        </RpPoint_s>\n"
      "        <RpPoint_s>\n"
      "            <Lat>22.500000</Lat>\n"
      "            <Long>114.000000</Long>\n"
      "        </RpPoint_s>\n"
      "        <RpPoint_s>\n"
      "            <Lat>22.600000</Lat>\n"
      "            <Long>114.000000</Long>\n"
      "        </RpPoint_s>\n"
      "    </RpPoly_s>\n"
      "    <RpPoly_s>\n"
      "        <name>wa-bits</name>\n"
      "        <id>7102</id>\n"
      "        <attr>11776</attr>\n"
      "        <num>3</num>\n"
      "        <RpPoint_s>\n"
      "            <Lat>22.500000</Lat>\n"
      "            <Long>113.900002</Long>\n"
      "        </RpPoint_s>\n"
      "        <RpPoint_s>\n"
      "            <Lat>22.500000</Lat>\n"
      "            <Long>114.000000</Long>\n"
      "        </RpPoint_s>\n"
      "        <RpPoint_s>\n"
      "            <Lat>22.600000</Lat>\n"
      "            <Long>114.000000</Long>\n"
      "        </RpPoint_s>\n"
      "    </RpPoly_s>\n"
      "</Areas>\n",
      ReadAreaFile());
  // A converted area is written converted, the same each time; the row keeps its map coordinates.
  sender.OnInvertAreas();
  // Sets each tick outright, whatever the inversion left, so that only the area to be converted is
  // written.
  for (int row = 0; row < areas.GetItemCount(); ++row) areas.SetCheck(row, row == Row(areas, "wa-baidu"));
  ASSERT_TRUE(sender.WriteAreaFile());
  const std::string first = ReadAreaFile();
  // Writing twice shows that the conversion works on a copy. If it changed the stored points, the
  // second file would be shifted twice.
  ASSERT_TRUE(sender.WriteAreaFile());
  EXPECT_EQ(first, ReadAreaFile());
  // The original longitude must not appear, or the area went out unconverted.
  EXPECT_EQ(std::string::npos, first.find("<Long>113.900002</Long>")) << first;
  EXPECT_FLOAT_EQ(113.9f, sender.GetArea(Row(areas, "wa-baidu")).Points[0].first);
  // The values start from 1024; bit 0 adds 512, bit 2 adds 2048, bit 3 adds 8192 and bit 1 adds
  // nothing. So 0x09 gives 1024 + 512 + 8192 = 9728, and 0x0F gives 11776, the same as 0x0D in the
  // file above.
  const struct {
    uint8_t bits;
    int attr;
  } attrs[] = {{0x00, 1024}, {0x01, 1536}, {0x02, 1024}, {0x04, 3072}, {0x08, 9216}, {0x09, 9728}, {0x0F, 11776}};
  for (const auto& a : attrs) EXPECT_EQ(a.attr, CDlgSendWifiAreaConf::AreaAttr(a.bits)) << int{a.bits};
  sender.DestroyWindow();
  // The store outlives the window and the test, so areas left in it would show up in later lists.
  for (int id : {7101, 7102, 7103, 7104}) store->RemoveObject(id);
}

TEST_F(WifiAreaSenderTest, TheAreaFileGoesToTheTickedDevices) {
  qt::SimLogin login("wifi-area-sender", 3, 93);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  std::vector<CVehicleBase*> vehicles = OnlineFleetVehicles(login);
  CVMgrMyMapInfomation* store = CVMgrMyMapInfomation::GetInstance();
  store->AddArea(Area(7201, "Depot", 0, 0x01));
  store->AddArea(Area(7202, "Harbour", 0, 0x00));
  TipCloser tips;
  CDlgSendWifiAreaConf sender(&main_);
  ASSERT_TRUE(sender.Create(CDlgSendWifiAreaConf::IDD, &main_));
  sender.AddVehicles(vehicles);
  sender.OnOK();  // devices but no area
  CListCtrl& areas = sender.GetAreaList();
  areas.SetCheck(Row(areas, "Depot"), TRUE);
  areas.SetCheck(Row(areas, "Harbour"), TRUE);
  // Devices come ticked and areas do not, so the areas are ticked by hand while one device is
  // taken out.
  sender.GetDeviceList().SetCheck(1, FALSE);
  // The 2 is the day of the week and the 15 the day, giving 2026.12.15.10.20.30 in the version.
  sender.SetSendTime(SYSTEMTIME{2026, 12, 2, 15, 10, 20, 30, 0});
  sender.OnOK();
  ASSERT_TRUE(SendDone(sender));
  for (size_t i = 0; i < vehicles.size(); ++i) {
    const DeviceTask read = ReadDeviceTask(vehicles[i]->GetMainDevIdno(), OFL_FILE_WIFI_AREA);
    // The middle device was unticked, so the sim must hold a task for the first and third and none
    // for it.
    EXPECT_EQ(i != 1, read.found) << i;
    if (!read.found) continue;
    EXPECT_STREQ("wifi_areas.xml", read.task.file.szName);
    // The part after the comma holds the names of the ticked areas joined by a space, where the
    // parameter sender puts a device id.
    EXPECT_STREQ("v2026.12.15.10.20.30,Depot Harbour", read.task.file.szVersion);
  }
  // The row left out of the send keeps the state it had before.
  EXPECT_EQ(LangText(40045), sender.GetDeviceList().GetItemText(1, CDlgOflSendBase::COL_STATE));
  ASSERT_TRUE(qt::PumpUntil([&] { return tips.Closed() == 2; }, 5000));
  // The first tip is for the send without an area, which stopped before any upload; the second is
  // for the finished send.
  EXPECT_EQ((std::vector<CString>{LangText(40214), LangText(40220)}), tips.Messages());
  sender.DestroyWindow();
  for (int id : {7201, 7202}) store->RemoveObject(id);
}

}  // namespace
