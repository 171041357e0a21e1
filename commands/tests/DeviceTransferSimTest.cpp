// The windows that send files to devices, against an in-process qorvi-sim:
// a firmware file uploaded once and installed on ten devices one after
// another with a stop and a resume and a device that refuses in the middle;
// a file pushed to devices; upgrade notices to devices online and offline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "CodeText.h"
#include "DevBase.h"
#include "DlgDevUpgrade.h"
#include "DlgEquipmentPromote.h"
#include "DlgSendFileToDev.h"
#include "Language.h"
#include "SimServer.h"
#include "SvrVersion.h"
#include "TaskDesk.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qt/SimLogin.h"
#include "qt/TipCloser.h"
#include "wirox_testhook.h"

namespace {

namespace fs = std::filesystem;

// Device jobs of devices whose id ends in 7 are refused by the sim.
constexpr int kRefusingDigit = 7;
// Rows of refusing devices are expected to show GetErrorCodeText of this code, so it must match
// the code the sim answers a refused job with.
constexpr int kRefusedCode = 23;

// Counts the recorded library calls of exactly this name. A record is either the bare name or the
// name followed by a space and more text. The space matters: without it "WIROX_MCSendText" would
// also count "WIROX_MCSendTextEx", and sums over such variants would count calls twice.
size_t CountCalls(const std::string& name) {
  const auto calls = wiroxhook::Calls();
  return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&](const std::string& call) {
    return call == name || call.rfind(name + " ", 0) == 0;
  }));
}

// Gives each test a scratch directory for the files it sends and a list of which rows belong to
// refusing devices. The dialogs are driven through their controls and the message loop, and the
// outcome is read from their list texts and from the recorded library calls.
class DeviceTransferSimTest : public qt::MainWindowFixture {
 protected:
  DeviceTransferSimTest() : qt::MainWindowFixture(REAL_CLOCK) {}
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    // The tests compare shown texts such as "Stop" and "Upgraded", so the English texts have to be
    // loaded before a dialog is created.
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
    // The process id keeps test processes that run at the same time out of each other's files.
    // Tests in one process get the same path again, which works because TearDown removes it.
    dir_ = fs::temp_directory_path() / ("qorvi-transfer-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    qt::MainWindowFixture::TearDown();
  }

  // The first `count` vehicles of the sim's fleet, online there and in the
  // client's registries; their client device ids in fleet order.
  std::vector<int> AddFleet(qt::SimLogin& login, size_t count) {
    // Ids and refusal flags are pushed in step, so index i in both is row i of a dialog that gets
    // the ids in this order. The result is shorter than count if the sim's fleet is smaller. The
    // flags are appended without clearing, so a test calls this once.
    std::vector<int> ids;
    const qorvisim::Fleet& fleet = login.GetFleet();
    for (size_t i = 0; i < count && i < fleet.vehicles.size(); ++i) {
      const std::string& idno = fleet.vehicles[i].devices[0].idno;
      login.Sim().SetOnline(idno, true);
      qt::FleetVehicle wanted;
      wanted.online = 1;
      wanted.idno = idno.c_str();
      const std::string name = "Up " + std::to_string(i);
      // A device that the client already knows keeps its vehicle; only an unknown one is added, so
      // no device is registered twice.
      CVehicleBase* known = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str());
      CVehicleBase* vehicle = known != nullptr ? known : qt::AddFleetVehicle(name.c_str(), wanted);
      // A vehicle found in the registry has not gone through `wanted`, so its online state is set
      // here for both cases.
      vehicle->GetMainDevice()->SetOnline(1);
      ids.push_back(vehicle->GetMainDevId());
      // The test is on the device id in the sim's fleet, not on the client id pushed above: id 17
      // gives 17 % 10 = 7 and refuses, id 71 gives 1 and does not.
      refusing_.push_back(fleet.vehicles[i].devices[0].id % 10 == kRefusingDigit);
    }
    return ids;
  }

  // The stream is a temporary that ends with its statement, so the bytes are flushed and the file
  // is closed before the path is handed out.
  CString WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return CString((dir_ / name).c_str());
  }

  // Builds a firmware file that the promote dialog accepts: a 4-byte tag, two 4-byte integers and
  // a 48-byte text field make a 60-byte head, and 200000 filler bytes bring the file to 200060.
  static std::string UpgradeFile() {
    std::string bytes = "QVUP";
    const int32_t version = 1;
    const int32_t module = 1;
    // The length is given because the integers contain zero bytes, at which an append of a C
    // string would stop.
    bytes.append(reinterpret_cast<const char*>(&version), 4);
    bytes.append(reinterpret_cast<const char*>(&module), 4);
    std::string text = "MDVR V3.1.4";
    // Pads the 11 characters with zeros to the fixed width of the field, so that the filler starts
    // at byte 60.
    text.resize(48, '\0');
    return bytes + text + std::string(200000, 'f');
  }

  // Sends the dialog the command its button would send. SendMessage returns only when the handler
  // is through, including a question it puts up, so the checks after a click see its direct
  // effects.
  static void Click(CWnd& dialog, int id) {
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)->m_hWnd));
  }

  fs::path dir_;
  // Indexed by list row. A test that deletes a row from the list must erase the same index here.
  std::vector<bool> refusing_;
};

TEST_F(DeviceTransferSimTest, FirmwareIsUploadedOnceAndInstalledOnTenDevicesInTurnWithStopAndResume) {
  qt::SimLogin login("promote", 10, 71);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  login.Sim().Update([](qorvisim::SimSettings& settings) { settings.jobStepMs = 40; });
  const std::vector<int> ids = AddFleet(login, 10);
  // With no refusing device among the ten, the checks for a refused row further down would never
  // run and the test would still pass.
  ASSERT_EQ(1, std::count(refusing_.begin(), refusing_.end(), true)) << "one device of the ten refuses";

  CDlgEquipmentPromote dialog(&main_);
  ASSERT_TRUE(dialog.Create(CDlgEquipmentPromote::IDD, &main_));
  for (int id : ids) dialog.AddDevices(3, id);
  CListCtrl& list = dialog.GetList();
  ASSERT_EQ(10, list.GetItemCount());
  dialog.ChooseFile(WriteFile("fw_mdvr_v3.bin", UpgradeFile()));
  ASSERT_FALSE(dialog.GetFilePath().IsEmpty()) << "the file suits the devices";
  EXPECT_FALSE(dialog.IsExtended());
  // Drops what login and file choice recorded, so the counts at the end cover the start, the stop
  // and the resume only.
  wiroxhook::ClearCalls();

  // Must exist before the clicks: the question asked at the stop is modal, and the click would not
  // return until it is answered.
  TipCloser tips;
  Click(dialog, CDlgEquipmentPromote::IDC_START);
  EXPECT_TRUE(dialog.IsUploading());
  auto done = [&](int row) { return list.GetItemText(row, CDlgEquipmentPromote::COL_DONE) == L"SUCCESS"; };
  auto doneCount = [&] {
    int count = 0;
    for (int row = 0; row < list.GetItemCount(); ++row) count += done(row) ? 1 : 0;
    return count;
  };
  // Waiting for a served device as well as three finished ones makes the stop hit the middle of a
  // job rather than the gap between two devices.
  ASSERT_TRUE(qt::PumpUntil([&] { return doneCount() >= 3 && dialog.IsServingDevice(); }))
      << "three upgraded";
  const int closedBefore = tips.Closed();
  Click(dialog, CDlgEquipmentPromote::IDC_START);
  // A device may finish while the question is up and the next one start:
  // the stop lands on the row served when it is answered.
  const int stoppedRow = dialog.GetCurrentRow();
  EXPECT_LT(closedBefore, tips.Closed()) << "the operator is asked before the device phase stops";
  EXPECT_FALSE(dialog.IsServingDevice());
  EXPECT_EQ(CString(L"Stop"), list.GetItemText(stoppedRow, CDlgEquipmentPromote::COL_STATE));
  // Each row before the stop is either upgraded or refused, which shows that the rows are served
  // in list order and that a refusal does not end the run.
  for (int row = 0; row < stoppedRow; ++row) EXPECT_TRUE(done(row) || refusing_[row]) << row;

  // The same button that started and stopped the run now resumes it.
  Click(dialog, CDlgEquipmentPromote::IDC_START);
  // The last row has index 9, so a current row of 10 means that the run has passed the end of the
  // list.
  ASSERT_TRUE(qt::PumpUntil([&] { return dialog.GetCurrentRow() == 10 && !dialog.IsServingDevice(); }))
      << "the run goes past the last row";
  for (int row = 0; row < 10; ++row) {
    SCOPED_TRACE(row);
    if (refusing_[row]) {
      EXPECT_FALSE(done(row));
      EXPECT_EQ(GetErrorCodeText(kRefusedCode), list.GetItemText(row, CDlgEquipmentPromote::COL_STATE));
    } else {
      EXPECT_TRUE(done(row));
      EXPECT_EQ(CString(L"Upgraded"), list.GetItemText(row, CDlgEquipmentPromote::COL_STATE));
      EXPECT_EQ(CString(L"100%"), list.GetItemText(row, CDlgEquipmentPromote::COL_PROGRESS));
    }
  }
  EXPECT_EQ(1u, CountCalls("WIROX_ULOpenDevUpgradeFileW")) << "the file is uploaded once";
  // Every device once; again the one stopped and a refusing one before it,
  // which the start marked waiting.
  const auto refusingBefore = std::count(refusing_.begin(), refusing_.begin() + stoppedRow, true);
  // Ten rows once plus the stopped row again make 11. If row 6 refuses and the stop was on row 8,
  // row 6 is tried again too and the count is 12; with the stop on row 4 it stays 11. The range
  // ends before the stopped row, whose repeat is already in the 11.
  EXPECT_EQ(static_cast<size_t>(11 + refusingBefore), CountCalls("WIROX_DUOpenDevUpgrade"));
  EXPECT_TRUE(wiroxhook::OpenHandles("DevTransfer").empty()) << "every device session is closed";
  EXPECT_TRUE(wiroxhook::OpenHandles("Upload").empty());
  dialog.DestroyWindow();
}

// A list of two device types: the file goes only to the devices of the type
// it was chosen for, and the others say why. Another file, of any type,
// upgrades again the rows marked done for the file before.
TEST_F(DeviceTransferSimTest, FirmwareGoesOnlyToTheDevicesOfItsOwnTypeAndANewFileUpgradesEveryRowAgain) {
  qt::SimLogin login("promotetypes", 4, 74);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  login.Sim().Update([](qorvisim::SimSettings& settings) { settings.jobStepMs = 20; });
  const std::vector<int> ids = AddFleet(login, 4);
  CDevBase* other = CVMgrDevice::GetInstance()->FindById(ids[1]);
  const int ownType = other->GetDevType();
  // Picks a type that surely differs: 3 becomes 1, and whatever else becomes 3. The device belongs
  // to the shared registry, so the test puts its own type back at the end.
  other->GetDevInfo()->nDevType = ownType == 3 ? 1 : 3;

  CDlgEquipmentPromote dialog(&main_);
  ASSERT_TRUE(dialog.Create(CDlgEquipmentPromote::IDD, &main_));
  for (int id : ids) dialog.AddDevices(3, id);
  CListCtrl& list = dialog.GetList();
  ASSERT_EQ(4, list.GetItemCount());
  const CString file = WriteFile("fw_mdvr_v3.bin", UpgradeFile());
  dialog.ChooseFile(file);
  ASSERT_FALSE(dialog.GetFilePath().IsEmpty());
  // The file takes the type of the device in the first row, which still has its own type.
  EXPECT_EQ(ownType, dialog.GetFileDevType());
  auto done = [&](int row) { return list.GetItemText(row, CDlgEquipmentPromote::COL_DONE) == L"SUCCESS"; };
  // Clears the recorded calls first, so each run is counted by itself. The row count is read anew
  // on each check because the test shortens the list between runs.
  auto runToEnd = [&] {
    wiroxhook::ClearCalls();
    Click(dialog, CDlgEquipmentPromote::IDC_START);
    return qt::PumpUntil([&] { return dialog.GetCurrentRow() == list.GetItemCount() && !dialog.IsServingDevice(); });
  };

  TipCloser tips;
  ASSERT_TRUE(runToEnd());
  // Four rows less the one of the other type. A refusing device counts as well, since its session
  // is opened before the refusal arrives.
  EXPECT_EQ(3u, CountCalls("WIROX_DUOpenDevUpgrade")) << "the device of the other type is not served";
  EXPECT_FALSE(done(1));
  EXPECT_EQ(CString(L"Unsupported device type"), list.GetItemText(1, CDlgEquipmentPromote::COL_STATE));
  for (int row : {0, 2, 3}) EXPECT_TRUE(done(row) || refusing_[row]) << row;

  // The operator takes the first row away: the list now starts with the
  // other type, and its file is chosen.
  list.DeleteItem(0);
  // Keeps the flags in line with the rows after the deletion.
  refusing_.erase(refusing_.begin());
  dialog.ChooseFile(file);
  EXPECT_EQ(other->GetDevType(), dialog.GetFileDevType());
  // The path is the same as before, yet choosing it clears the done marks; a mark left standing
  // would keep its row out of the next run.
  for (int row = 0; row < list.GetItemCount(); ++row) EXPECT_FALSE(done(row)) << row;

  // Back to the first type: both of its devices get the file again.
  list.DeleteItem(0);
  refusing_.erase(refusing_.begin());
  dialog.ChooseFile(file);
  ASSERT_TRUE(runToEnd());
  EXPECT_EQ(2u, CountCalls("WIROX_DUOpenDevUpgrade"));
  for (int row = 0; row < list.GetItemCount(); ++row) EXPECT_TRUE(done(row) || refusing_[row]) << row;
  other->GetDevInfo()->nDevType = ownType;
  dialog.DestroyWindow();
}

TEST_F(DeviceTransferSimTest, AFileIsPushedToEachDeviceAndAnOfflineOneIsMarkedAndSkipped) {
  qt::SimLogin login("sendfile", 4, 72);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  const std::vector<int> ids = AddFleet(login, 4);

  CDlgSendFileToDev dialog(&main_);
  ASSERT_TRUE(dialog.Create(CDlgSendFileToDev::IDD, &main_));
  ResetSendFileDlg(&dialog);
  auto* start = static_cast<CCxButton*>(dialog.GetDlgItem(IDOK));
  EXPECT_EQ(CString(L"Send"), start->GetCaption(0)) << "the opener's reset names the window's own action";
  for (int id : ids) dialog.AddDevices(3, id);
  CListCtrl& list = dialog.GetList();
  ASSERT_EQ(4, list.GetItemCount());
  // CB_SETCURSEL selects the entry without sending CBN_SELCHANGE, so a handler for that
  // notification does not run here.
  dialog.SendDlgItemMessage(CDlgSendFileToDev::IDC_FILE_KIND, CB_SETCURSEL, 1);
  dialog.ChooseFile(WriteFile("route.txt", std::string(50000, 'r')));
  // Only the client's registry is changed, after the device was listed; the sim still has it
  // online. The mark on row 1 therefore comes from the client's own check.
  CVMgrDevice::GetInstance()->FindById(ids[1])->SetOnline(0);
  wiroxhook::ClearCalls();

  TipCloser tips;
  Click(dialog, IDOK);
  EXPECT_EQ(0, tips.Closed()) << "the file passes its check";
  ASSERT_TRUE(qt::PumpUntil([&] { return dialog.GetCurrentRow() == 4 && !dialog.IsServingDevice(); }));
  EXPECT_EQ(CString(L"Device is busy"), list.GetItemText(1, CDlgSendFileToDev::COL_STATE)) << "offline";
  for (int row : {0, 2, 3}) {
    SCOPED_TRACE(row);
    const bool refused = refusing_[row];
    EXPECT_EQ(refused ? GetErrorCodeText(kRefusedCode) : CString(L"Done"),
              list.GetItemText(row, CDlgSendFileToDev::COL_STATE));
    // A refused row shows the error as its state but keeps "Waiting" in the done column.
    EXPECT_EQ(refused ? CString(L"Waiting") : CString(L"SUCCESS"), list.GetItemText(row, CDlgSendFileToDev::COL_DONE));
  }
  // The file may go up as either kind, but in one upload for all the devices.
  EXPECT_EQ(1u, CountCalls("WIROX_ULOpenDevParamFileW") + CountCalls("WIROX_ULOpenDevUpgradeFileW"));
  // Four rows less the offline one, for which no session is opened.
  EXPECT_EQ(3u, CountCalls("WIROX_DUOpenDevUploadFile"));
  CVMgrDevice::GetInstance()->FindById(ids[1])->SetOnline(1);
  dialog.DestroyWindow();
}

// On a version-2 server the file goes up as an upgrade file; stopped and
// started again, it goes up as the same kind.
TEST_F(DeviceTransferSimTest, AStoppedUploadStartsAgainAsTheSameKindOfFile) {
  qt::SimLogin login("sendfilerestart", 2, 75);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  const std::vector<int> ids = AddFleet(login, 2);
  // The server version is global to the process, so the old value is kept and put back at the end.
  const int version = CSvrVersion::Get();
  CSvrVersion::Set(2);

  CDlgSendFileToDev dialog(&main_);
  ASSERT_TRUE(dialog.Create(CDlgSendFileToDev::IDD, &main_));
  ResetSendFileDlg(&dialog);
  for (int id : ids) dialog.AddDevices(3, id);
  dialog.SendDlgItemMessage(CDlgSendFileToDev::IDC_FILE_KIND, CB_SETCURSEL, 1);
  dialog.ChooseFile(WriteFile("fw_mdvr_v3.bin", UpgradeFile()));
  wiroxhook::ClearCalls();

  TipCloser tips;
  Click(dialog, IDOK);
  // The next click means "stop" only while an upload runs; otherwise it would start one.
  ASSERT_TRUE(dialog.IsUploading());
  Click(dialog, IDOK);
  ASSERT_FALSE(dialog.IsUploading()) << "stopped";
  Click(dialog, IDOK);
  EXPECT_TRUE(dialog.IsUploading()) << "started again";
  // One call for each of the two starts, both of the upgrade kind.
  EXPECT_EQ(2u, CountCalls("WIROX_ULOpenDevUpgradeFileW"));
  EXPECT_EQ(0u, CountCalls("WIROX_ULOpenDevParamFileW"));
  CSvrVersion::Set(version);
  dialog.DestroyWindow();
}

TEST_F(DeviceTransferSimTest, UpgradeNoticesAreDeliveredToOnlineDevicesAndOfflineOnesAreMarked) {
  qt::SimLogin login("notice", 3, 73);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  const std::vector<int> ids = AddFleet(login, 3);

  CDlgDevUpgrade dialog(&main_);
  ASSERT_TRUE(dialog.Create(CDlgDevUpgrade::IDD, &main_));
  for (int id : ids) dialog.AddDevices(3, id);
  CListCtrl& devices = dialog.GetDeviceList();
  ASSERT_EQ(3, devices.GetItemCount());
  // The content is nothing but the letter c, so the version expected in the list can only come
  // from the file name.
  const CString path = WriteFile("cam_V2.1_b.bin", std::string(30000, 'c'));
  dialog.ChooseFile(path);
  CListCtrl& files = dialog.GetFileList();
  ASSERT_EQ(1, files.GetItemCount());
  EXPECT_EQ(CString(L"V2.1"), files.GetItemText(0, CDlgDevUpgrade::FILE_COL_VERSION));
  // Choosing a file already starts its upload, and the row's item data tells how far it is. The
  // second choice below must wait for this state to show that the upload is not repeated.
  ASSERT_TRUE(qt::PumpUntil([&] { return files.GetItemData(0) == CDlgDevUpgrade::FILE_UPLOADED; }));
  wiroxhook::ClearCalls();
  dialog.ChooseFile(path);
  EXPECT_EQ(0u, CountCalls("WIROX_ULOpenFile2SvrMD5W")) << "an uploaded file is not uploaded again";

  CVehicleBase* offline = CVMgrVehicle::GetInstance()->FindByDevId(ids[2]);
  offline->GetMainDevice()->SetOnline(0);
  // Fleet order is row order, so vehicle 1 is the device in row 1.
  const std::string refusing = login.GetFleet().vehicles[1].devices[0].idno;
  login.Sim().Tasks().SetRefusal(refusing, 3);
  files.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  TipCloser tips;
  dialog.SendNotices();
  EXPECT_TRUE(dialog.IsSendingNotices()) << "the window does not wait for the replies";
  // SendNotices returns before the replies are in. The one message box that closes the run is the
  // sign that the rows have their final states.
  ASSERT_TRUE(qt::PumpUntil([&] { return tips.Closed() == 1; })) << "the notices end with their message";
  EXPECT_FALSE(dialog.IsSendingNotices());
  EXPECT_EQ(CString(L"Delivered"), devices.GetItemText(0, CDlgDevUpgrade::DEV_COL_STATE));
  EXPECT_EQ(CString(L"Not delivered"), devices.GetItemText(1, CDlgDevUpgrade::DEV_COL_STATE))
      << "the device's reply refused the notice";
  login.Sim().Tasks().SetRefusal(refusing, 0);
  EXPECT_EQ(CString(L"Device is busy"), devices.GetItemText(2, CDlgDevUpgrade::DEV_COL_STATE));
  // Three devices less the offline one. The refusing device counts, as its notice is sent and then
  // turned down. The sum accepts whichever of the three send functions is used.
  EXPECT_EQ(2u, CountCalls("WIROX_MCSendText") + CountCalls("WIROX_MCSendTextEx") +
                    CountCalls("WIROX_MCSendTextMoreEx"));
  offline->GetMainDevice()->SetOnline(1);
  dialog.DestroyWindow();
}

}  // namespace
