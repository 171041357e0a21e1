// The area upload window: the area file as the devices read it, the checks
// before a run, the upload's progress line, and a run against an in-process
// sim that serves two devices and marks one that went offline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CodeText.h"
#include "DevBase.h"
#include "DevGroup.h"
#include "DlgAreaUpload.h"
#include "Language.h"
#include "MgrConfig.h"
#include "MyMapInfo.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qt/SimLogin.h"
#include "qt/TipCloser.h"
#include "qw/Paths.h"
#include "wirox_testhook.h"

namespace {

// Points are pairs of longitude and latitude, handed over as one flat run of floats. The count is
// in points, so two pairs pass 2, not 4.
_tagMyMapInfo Area(int id, const char* name, const std::vector<std::pair<float, float>>& points) {
  _tagMyMapInfo area;
  area.Info.nId = id;
  area.Info.nAreaType = 1;
  strncpy(area.Info.szName, name, sizeof(area.Info.szName));
  area.SetPointPairs(reinterpret_cast<const float*>(points.data()), static_cast<int>(points.size()));
  return area;
}

// Binary mode keeps line endings as written, so the comparison is byte for byte. A file that can't
// be opened reads as empty text and fails the comparison instead of stopping the test.
std::string ReadFile(const CString& path) {
  std::ifstream in(qw::ToNativePath(std::wstring(path.GetString())), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Creates the upload window on the fixture's main window with an empty area list. Areas live in
// two places here, as rows in the window and as objects in the shared store, which lets a test
// take one away and leave the other.
class AreaUploadTest : public qt::MainWindowFixture {
 protected:
  // The tips are ended from a thread timer, on real time.
  AreaUploadTest() : qt::MainWindowFixture(REAL_CLOCK) {}
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
    CMgrConfig::GetInstance()->InitFolders(1, L"areas", L"127.0.0.1");
    // Removes a file left by an earlier run, so a test can't pass on old contents.
    DeleteFileW(dialog_.GetAreaFilePath());
    ASSERT_TRUE(dialog_.Create(CDlgAreaUpload::IDD, &main_));
    // Only the rows a test lists: other tests' areas may still be stored.
    dialog_.GetAreaList().DeleteAllItems();
  }
  void TearDown() override {
    // TearDown also runs after a failed ASSERT in SetUp, when the window may not have been
    // created.
    if (dialog_.GetSafeHwnd()) dialog_.DestroyWindow();
    // May pass ids that a test has already removed, such as 14 and 21.
    for (int id : ids_) CVMgrMyMapInfomation::GetInstance()->RemoveObject(id);
    qt::MainWindowFixture::TearDown();
  }

  // Areas stored and listed as rows, ticked or not.
  void ListArea(const _tagMyMapInfo& area, bool ticked) {
    CVMgrMyMapInfomation::GetInstance()->AddArea(area);
    ids_.push_back(area.Info.nId);
    CListCtrl& list = dialog_.GetAreaList();
    dialog_.AppendAreaRow(area);
    // The tick goes on the last row, so this counts on AppendAreaRow adding at the end.
    list.SetCheck(list.GetItemCount() - 1, ticked ? TRUE : FALSE);
  }

  // Sends instead of posting, so the button's handler has run when this returns. The dialog must
  // have a control with this id, as its handle goes into the message.
  static void Click(CWnd& dialog, int id) {
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)->m_hWnd));
  }

  CDlgAreaUpload dialog_;
  std::vector<int> ids_;
};

// Four rows, two of them written: 12, and 13 although it has no points. 14 is ticked but gone from
// the store, and 15 is stored but not ticked.
TEST_F(AreaUploadTest, TheFileHoldsTheTickedAreasThatStillExistLatitudeFirst) {
  ListArea(Area(12, "A1", {{116.4f, 39.9f}, {116.5f, 40.0f}}), true);
  ListArea(Area(13, "Yard & gate", {}), true);
  ListArea(Area(14, "Gone", {{1.0f, 2.0f}}), true);
  ListArea(Area(15, "Unticked", {{3.0f, 4.0f}}), false);
  CVMgrMyMapInfomation::GetInstance()->RemoveObject(14);

  // The 1 is not a count of areas, as two are written.
  ASSERT_EQ(dialog_.WriteAreaFile(), 1);
  // Coordinates are floats printed with six decimals, so 39.9 shows as 39.900002 and 116.4 as
  // 116.400002, while 40 and 116.5 are exact. The ampersand in the second name is escaped for XML.
  EXPECT_EQ(ReadFile(dialog_.GetAreaFilePath()),
            "<Areas>\n"
            "    <RpPoly_s>\n"
            "        <name>A1</name>\n"
            "        <id>12</id>\n"
            "        <attr>0</attr>\n"
            "        <btime>0,0,0,0,0,0</btime>\n"
            "        <etime>0,0,0,0,0,0</etime>\n"
            "        <maxspd>80</maxspd>\n"
            "        <ostime>30</ostime>\n"
            "        <num>2</num>\n"
            "        <RpPoint_s>\n"
            "            <Lat>39.900002</Lat>\n"
            "            <Long>116.400002</Long>\n"
            "        </RpPoint_s>\n"
            "        <RpPoint_s>\n"
            "            <Lat>40.000000</Lat>\n"
            "            <Long>116.500000</Long>\n"
            "        </RpPoint_s>\n"
            "    </RpPoly_s>\n"
            "    <RpPoly_s>\n"
            "        <name>Yard &amp; gate</name>\n"
            "        <id>13</id>\n"
            "        <attr>0</attr>\n"
            "        <btime>0,0,0,0,0,0</btime>\n"
            "        <etime>0,0,0,0,0,0</etime>\n"
            "        <maxspd>80</maxspd>\n"
            "        <ostime>30</ostime>\n"
            "        <num>0</num>\n"
            "    </RpPoly_s>\n"
            "</Areas>\n");
}

// What a start refuses before anything is uploaded.
TEST_F(AreaUploadTest, ARunNeedsATickedDeviceAndATickedAreaThatStillExists) {
  ListArea(Area(21, "Depot", {{1.0f, 2.0f}}), false);
  CVehicleBase* vehicle = qt::AddFleetVehicle("Area 1", {.online = 1});
  CDevBase* device = vehicle->GetMainDevice();
  device->SetProtocol(1);
  device->SetFactoryType(7);
  dialog_.AddDevices(3, device->GetDevId(), TRUE);
  CListCtrl& devices = dialog_.GetDeviceList();
  ASSERT_EQ(devices.GetItemCount(), 1);
  wiroxhook::ClearCalls();

  // Set up before the first click, which may raise a tip at once.
  TipCloser tips;
  // Three refusals in turn: no device ticked gives 40407, no area ticked gives 40410, and a ticked
  // area that has left the store gives 40410 again.
  Click(dialog_, IDOK);
  devices.SetCheck(0, TRUE);
  Click(dialog_, IDOK);
  dialog_.GetAreaList().SetCheck(0, TRUE);
  CVMgrMyMapInfomation::GetInstance()->RemoveObject(21);
  Click(dialog_, IDOK);
  qt::PumpUntilIdle();
  EXPECT_EQ(tips.Messages(), (std::vector<CString>{LangText(40407), LangText(40410), LangText(40410)}));
  EXPECT_FALSE(dialog_.IsUploading());
  EXPECT_TRUE(wiroxhook::Calls().empty()) << "nothing reached the library";
}

// Which devices the window takes: model 7 on protocol 1, online, once.
TEST_F(AreaUploadTest, OnlyOnlineDevicesOfTheAreaModelAreListedOnce) {
  struct Case {
    const char* name;
    int protocol;
    int factory;
    int online;
    bool listed;
  } const cases[] = {
      {"Area model", 1, 7, 1, true},
      {"Offline", 1, 7, 0, false},
      {"Other factory", 1, 5, 1, false},
      {"Other protocol", 2, 7, 1, false},
  };
  for (const Case& c : cases) {
    CDevBase* device = qt::AddFleetVehicle(c.name, {.online = c.online})->GetMainDevice();
    device->SetProtocol(static_cast<uint8_t>(c.protocol));
    device->SetFactoryType(static_cast<uint8_t>(c.factory));
    // TRUE starts the list afresh: the offline case expects 0 rows although the case before it
    // left one. FALSE adds to the rows already there, and must not list the same device twice.
    dialog_.AddDevices(3, device->GetDevId(), TRUE);
    dialog_.AddDevices(3, device->GetDevId(), FALSE);
    EXPECT_EQ(dialog_.GetDeviceList().GetItemCount(), c.listed ? 1 : 0) << c.name;
  }
}

// A group or the whole fleet lists its area-model devices whatever their
// device type.
TEST_F(AreaUploadTest, AGroupOrTheFleetListsItsAreaModelDevicesOfEveryType) {
  const int groupId = qt::AddFleetGroup(0, "Area group")->GetInfo()->nID;
  std::vector<int> devIds;
  for (int devType : {1, 2, 3}) {
    const std::string name = "Area type " + std::to_string(devType);
    CDevBase* device =
        qt::AddFleetVehicle(name.c_str(), {.groupId = groupId, .online = 1, .devType = devType})->GetMainDevice();
    device->SetProtocol(1);
    device->SetFactoryType(7);
    devIds.push_back(device->GetDevId());
  }
  // Kind 2 takes a group id and kind 1 means the whole fleet, with 0 as the id; kind 3, used by
  // the other tests here, takes a single device.
  for (const auto& [kind, id] : {std::pair{2, groupId}, std::pair{1, 0}}) {
    SCOPED_TRACE(kind);
    dialog_.AddDevices(kind, id, TRUE);
    std::set<int> listed;
    CListCtrl& list = dialog_.GetDeviceList();
    // Rows carry the device id as item data. The test looks for its own three ids rather than a
    // total, since the fleet may hold devices added elsewhere.
    for (int row = 0; row < list.GetItemCount(); ++row) listed.insert(static_cast<int>(list.GetItemData(row)));
    for (int devId : devIds) EXPECT_EQ(1u, listed.count(devId)) << devId;
  }
}

TEST_F(AreaUploadTest, TheFileGoesToTheServerThenToEachTickedDeviceAndAnOfflineOneIsMarked) {
  // Three of the last of nine (the other sim tests here register the first
  // ones), none of the sim's refusing devices (ids ending in 7).
  qt::SimLogin login("area-upload", 9, 116);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  ListArea(Area(31, "Depot", {{114.1f, 22.6f}, {114.2f, 22.7f}, {114.3f, 22.6f}}), true);
  std::vector<int> ids;
  const std::vector<qorvisim::SimVehicle>& fleet = login.GetFleet().vehicles;
  // Walks the fleet from the back; devices passed over don't count towards the three.
  for (auto simVehicle = fleet.rbegin(); simVehicle != fleet.rend() && ids.size() < 3; ++simVehicle) {
    if (simVehicle->devices.front().id % 10 == 7) continue;
    const std::string& idno = simVehicle->devices.front().idno;
    login.Sim().SetOnline(idno, true);
    // A vehicle already registered under this idno is reused rather than added twice. Its state
    // may stem from another test, so online, protocol and factory type are set in both cases.
    CVehicleBase* known = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str());
    CVehicleBase* vehicle = known != nullptr ? known : qt::AddFleetVehicle(simVehicle->plate.c_str(),
                                                                           {.online = 1, .idno = idno.c_str()});
    CDevBase* device = vehicle->GetMainDevice();
    device->SetOnline(1);
    device->SetProtocol(1);
    device->SetFactoryType(7);
    ids.push_back(device->GetDevId());
    dialog_.AddDevices(3, device->GetDevId(), FALSE);
  }
  CListCtrl& devices = dialog_.GetDeviceList();
  ASSERT_EQ(devices.GetItemCount(), 3);
  for (int row = 0; row < 3; ++row) devices.SetCheck(row, TRUE);
  // Taken offline after it was listed, since AddDevices refuses offline devices. The row keeps its
  // tick, so the run itself has to notice.
  CVMgrDevice::GetInstance()->FindById(ids[1])->SetOnline(0);
  wiroxhook::ClearCalls();

  TipCloser tips;
  Click(dialog_, IDOK);
  EXPECT_TRUE(dialog_.IsUploading());
  EXPECT_FALSE(devices.IsWindowEnabled()) << "the lists wait for the run";
  // The click has merely started the run; pumping messages lets it go on to its closing notice.
  ASSERT_TRUE(qt::PumpUntil([&] { return tips.Messages().size() == 1; })) << "the run ends with its notice";
  EXPECT_EQ(tips.Messages().front(), LangText(39901));
  EXPECT_EQ(dialog_.GetStatusText(), LangText(40405) + L"100%");
  EXPECT_TRUE(devices.IsWindowEnabled());
  for (int row : {0, 2}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(devices.GetItemText(row, CDlgAreaUpload::DEV_COL_STATE), LangText(82509));
    EXPECT_EQ(devices.GetItemText(row, CDlgAreaUpload::DEV_COL_PROGRESS), L"100%");
    EXPECT_FALSE(devices.GetCheck(row)) << "served rows are unticked";
  }
  EXPECT_EQ(devices.GetItemText(1, CDlgAreaUpload::DEV_COL_STATE), LangText(10544));
  EXPECT_TRUE(devices.GetCheck(1)) << "the offline device waits for the next run";
  const std::vector<std::string> calls = wiroxhook::Calls();
  // Two device uploads for three ticked rows: none is opened for the offline device.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& call) { return call.rfind("WIROX_DUOpenDevUploadFile", 0) == 0; }),
            2);
  // A finished run must have closed its transfer and upload handles.
  EXPECT_TRUE(wiroxhook::OpenHandles("DevTransfer").empty());
  EXPECT_TRUE(wiroxhook::OpenHandles("Upload").empty());
}

}  // namespace
