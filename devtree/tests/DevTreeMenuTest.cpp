/*
 * Checks which items the device tree's context menu offers, in which order and with which texts,
 * and what choosing some of them does. Part of the tests hand a device straight to the menu
 * manager; the others select a tree item, let the pane build the menu and compare the complete
 * list of ids. Rights, function flags, server version and media state are shared by the whole
 * process, so the fixture sets them before each test and puts them back afterwards. Tests that
 * change them half way restore them before the next case.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ConfigNames.h"
#include "ConfigSelvoINI.h"
#include "DevCtrlMgr.h"
#include "DevMDVR.h"
#include "DevTreeFixture.h"
#include "DlgPaneDev.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "MenuCommandIds.h"
#include "MenuManager.h"
#include "MenuMediaState.h"
#include "SvrVersion.h"
#include "UserPrivilegeManger.h"
#include "qt/ConfigSetting.h"
#include "qt/ModalScript.h"
#include "qt/ProcessRecorder.h"
#include "qt/Pump.h"


using devtreetest::AddGroup;
using devtreetest::AddSecondDevice;
using devtreetest::AddVehicle;
using devtreetest::FindChild;
using devtreetest::FindCompany;

namespace {

// GetMenuItemID returns 0 for a separator and -1 for a sub-menu. Taking these values over lets an
// expected menu be written as a plain list of numbers.
constexpr int SEP = 0;
constexpr int POPUP = -1;
constexpr wchar_t kFunction[] = L"FUNCTION";

// Item ids from the top: SEP for a separator, POPUP for a sub-menu.
std::vector<int> Ids(CMenu* menu) {
  std::vector<int> ids;
  for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
    const UINT id = menu->GetMenuItemID(i);
    ids.push_back(id == static_cast<UINT>(-1) ? POPUP : static_cast<int>(id));
  }
  return ids;
}

// Searches by command id; the text stays empty if the menu has no such item, and then no expected
// language text matches it.
CString ItemText(CMenu* menu, UINT id) {
  CString text;
  menu->GetMenuString(id, text, MF_BYCOMMAND);
  return text;
}


// Talk-back, listening and recordings as a test sets them.
class FakeMediaState : public IMenuMediaState {
 public:
  std::string talkingTo;
  std::set<std::pair<int, int>> listening;
  std::set<std::pair<int, int>> recording;

  // Compares the whole IDNO, so a longer one that merely begins alike does not count as talking.
  bool IsTalkingTo(const char* idno) override { return talkingTo == idno; }
  bool IsListeningTo(int devId, int channel) override { return listening.count({devId, channel}) != 0; }
  // Keyed by the vehicle id, while listening above is keyed by the device id. The fleet helper
  // gives both the same number, so a test here would not notice if they were swapped.
  bool IsRecording(int vehicleId, int channel) override { return recording.count({vehicleId, channel}) != 0; }
};

// A device whose service fee the test decides.
class CExpiringDevice : public CDevMDVR {
 public:
  // Any value other than 0 is passed on as expired; the menu asks for it when it is built, so it
  // can be set after the device record.
  int expired = 0;
  int IsPayExpired() override { return expired; }
};

// The pane with the video view and the recorder as a test sets them.
class MenuPaneDev : public CDlgPaneDev {
 public:
  using CDlgPaneDev::CDlgPaneDev;
  std::set<std::pair<int, int>> shownStreams;  // (channel, main stream)
  CString recordFile;

 protected:
  // The first argument is ignored: an entry counts as shown for whatever value is passed. The
  // result is 1 or 0 and says no more than shown or not shown.
  int FindShownChannelWindow(int, int channel, int mainStream) override {
    return shownStreams.count({channel, mainStream}) != 0 ? 1 : 0;
  }
  CString RecordFileName(int, int) override { return recordFile; }
  // The offline task window the scripted choice would open is not these tests' concern.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // Returning TRUE reports the command as handled, so the offline task goes no further. Other
    // commands, such as browsing the recordings, reach the real pane.
    return LOWORD(wParam) == ID_DEV_OFFLINE_TASK ? TRUE : CDlgPaneDev::OnCommand(wParam, lParam);
  }
};

class DevTreeMenuTest : public DevPaneFixture<MenuPaneDev> {
 protected:
  // The base class makes the pane first. Then all rights and flags are set to a known start,
  // because an earlier test in the same process may have changed them.
  void SetUp() override {
    DevPaneFixture<MenuPaneDev>::SetUp();
    CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
    SetFuncFlags(1);
    CMenuManager::SetMediaState(&media_);
    ASSERT_TRUE(menu_.CreatePopupMenu());
  }
  void TearDown() override {
    // The manager holds a plain pointer to a member of this fixture, so it is taken away before
    // the fixture is destroyed.
    CMenuManager::SetMediaState(nullptr);
    CSvrVersion::Set(0);
    CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
    SetFuncFlags(1);
    DevPaneFixture<MenuPaneDev>::TearDown();
  }

  // Gives all flags one value and then puts entries 11 and 12 back to 0, whatever the value was.
  static void SetFuncFlags(uint8_t value) {
    tagClientFuncFlags flags;
    memset(flags.flags, value, sizeof(flags.flags));
    flags.flags[11] = 0;
    flags.flags[12] = 0;
    CLayoutMgr::GetInstance()->SetClientFuncFlags(flags);
  }
  // Limits the user to the listed rights until SetPrivilege(0, "") grants all of them again. Tests
  // that go on to other cases have to make that call themselves.
  static void SetRights(const char* rights) { CUserPrivilegeManger::GetInstance()->SetPrivilege(1, rights); }

  CWndTree& Tree() { return pane_->GetTree(); }
  // A vehicle of its own company in the loaded tree.
  CVehicleBase* AddOwnVehicle(const char* company, int online = 1) {
    CDevGroup* group = AddGroup(0, company);
    return AddVehicle(group->GetInfo()->nID, "Van", online);
  }
  // Loads the tree again on each call, so vehicles and devices added since the last call are in
  // it. The parent is opened before the vehicle, and the handle returned belongs to this load.
  HTREEITEM VehicleItem(CVehicleBase* vehicle) {
    pane_->LoadDevInfo();
    const HTREEITEM item = pane_->FindVehicleItem(vehicle->GetId());
    Tree().Expand(Tree().GetParentItem(item), TVE_EXPAND);
    Tree().Expand(item, TVE_EXPAND);
    return item;
  }
  // A channel's picture comes with the vehicle's first refresh.
  HTREEITEM ChannelItem(CVehicleBase* vehicle, int channel) {
    // Counts channels from 0 along the children of the vehicle: channel 1 is the second child.
    // Beyond the last child the result is null.
    const HTREEITEM vehicleItem = VehicleItem(vehicle);
    CDevCtrlMgr::GetInstance()->UpdateVehicleItem(vehicle, &Tree(), nullptr);
    HTREEITEM item = Tree().GetChildItem(vehicleItem);
    for (int i = 0; i < channel && item != nullptr; ++i) item = Tree().GetNextSiblingItem(item);
    return item;
  }
  // The pane builds the menu for the selected item, so the selection comes first. Repeated calls
  // use the same menu and compare complete lists, so items of an earlier build must not remain.
  // The menu stays filled afterwards, which lets a test ask for its texts.
  std::vector<int> MenuOf(HTREEITEM item) {
    Tree().SelectItem(item);
    pane_->BuildContextMenu(&menu_);
    return Ids(&menu_);
  }
  // Sends the notification a tree control sends for a right click. It carries no position, so the
  // test selects the item beforehand. Pumping then handles whatever the pane has posted.
  void RightClick() {
    NMHDR header{Tree().GetSafeHwnd(), CDlgPaneDev::IDC_TREE, static_cast<UINT>(NM_RCLICK)};
    pane_->SendMessage(WM_NOTIFY, CDlgPaneDev::IDC_TREE, reinterpret_cast<LPARAM>(&header));
    qt::PumpUntilIdle();
  }

  FakeMediaState media_;
  CMenu menu_;
};

// ---- The device group of items ------------------------------------------------------------------

TEST_F(DevTreeMenuTest, DeviceItemsFollowRightsStateAndConfiguration) {
  // The three bits give 2 + 4 + 8 = 14. They add the message, power and oil items, as the first
  // two rows show; bit 1 alone is enough for the oil items in the text test below.
  constexpr int kOilPowerSms = (1 << 1) | (1 << 2) | (1 << 3);
  // Each row gives the complete menu, separators included. The two rows with a switch turned off
  // equal "no modules" less one item, and the separator of the group stays because the group still
  // has another item.
  const struct {
    const char* name;
    const char* rights;  // null: every right
    int modules;
    int expired;
    int positionOnly;
    const wchar_t* configKey;  // [CONFIG] or [FUNCTION] switch turned the other way, or null
    std::vector<int> ids;
  } cases[] = {
      {"every module and right", nullptr, kOilPowerSms, 0, 0, nullptr,
       {ID_DEV_SEND_MESSAGE, SEP, ID_DEV_POWER_OFF, ID_DEV_POWER_ON, SEP, ID_DEV_OIL_CUT, ID_DEV_OIL_RESTORE, SEP,
        ID_DEV_RESTART, ID_DEV_FACTORY_RESET, SEP, ID_DEV_MILEAGE_CLEAR, ID_DEV_ALARM_CLEAR, SEP, ID_DEV_PARAM_CONFIG,
        ID_DEV_INFO, SEP, ID_DEV_TRANS_DATA, SEP, ID_DEV_SEND_FILE, ID_DEV_OFFLINE_TASK, ID_DEV_UPGRADE}},
      // The restart group keeps its leading separator even at the top.
      {"no modules", nullptr, 0, 0, 0, nullptr,
       {SEP, ID_DEV_RESTART, ID_DEV_FACTORY_RESET, SEP, ID_DEV_MILEAGE_CLEAR, ID_DEV_ALARM_CLEAR, SEP,
        ID_DEV_PARAM_CONFIG, ID_DEV_INFO, SEP, ID_DEV_TRANS_DATA, SEP, ID_DEV_SEND_FILE, ID_DEV_OFFLINE_TASK,
        ID_DEV_UPGRADE}},
      {"restart switched off", nullptr, 0, 0, 0, L"RestartDev",
       {SEP, ID_DEV_FACTORY_RESET, SEP, ID_DEV_MILEAGE_CLEAR, ID_DEV_ALARM_CLEAR, SEP, ID_DEV_PARAM_CONFIG,
        ID_DEV_INFO, SEP, ID_DEV_TRANS_DATA, SEP, ID_DEV_SEND_FILE, ID_DEV_OFFLINE_TASK, ID_DEV_UPGRADE}},
      {"mileage switched off", nullptr, 0, 0, 0, L"MileageClear",
       {SEP, ID_DEV_RESTART, ID_DEV_FACTORY_RESET, SEP, ID_DEV_ALARM_CLEAR, SEP, ID_DEV_PARAM_CONFIG, ID_DEV_INFO,
        SEP, ID_DEV_TRANS_DATA, SEP, ID_DEV_SEND_FILE, ID_DEV_OFFLINE_TASK, ID_DEV_UPGRADE}},
      {"control right only", "656", kOilPowerSms, 0, 0, nullptr,
       {ID_DEV_SEND_MESSAGE, SEP, ID_DEV_POWER_OFF, ID_DEV_POWER_ON, SEP, ID_DEV_OIL_CUT, ID_DEV_OIL_RESTORE, SEP,
        ID_DEV_RESTART, ID_DEV_FACTORY_RESET, SEP, ID_DEV_MILEAGE_CLEAR, ID_DEV_ALARM_CLEAR, SEP, ID_DEV_TRANS_DATA,
        SEP, ID_DEV_SEND_FILE, ID_DEV_OFFLINE_TASK}},
      {"no rights", "1", kOilPowerSms, 0, 0, nullptr,
       {ID_DEV_TRANS_DATA, SEP, ID_DEV_SEND_FILE, ID_DEV_OFFLINE_TASK}},
      {"position-only records", nullptr, kOilPowerSms, 0, 1, nullptr, {ID_DEV_INFO, SEP, ID_DEV_OFFLINE_TASK}},
      {"service expired", nullptr, kOilPowerSms, 1, 0, nullptr,
       {ID_DEV_SEND_FILE, ID_DEV_OFFLINE_TASK, ID_DEV_UPGRADE}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.rights != nullptr) SetRights(c.rights);
    std::unique_ptr<qt::ConfigValue> config;
    // Held by pointer so that the changed setting lasts until the end of the row. An object
    // declared inside the if would be gone before the menu is built.
    if (c.configKey != nullptr) config = std::make_unique<qt::ConfigValue>(kFunction, c.configKey, 0, 1);
    // Belongs to no vehicle and no tree: the menu manager is given the device directly, which
    // keeps the node menus out of this test.
    CExpiringDevice device;
    _GPSDeviceInfo info{};
    info.nID = qt::NextFleetId();
    info.nDevType = 1;
    info.nOnline = 1;
    info.nModule = c.modules;
    device.SetDevInfo(info);
    device.expired = c.expired;
    if (c.positionOnly) device.GetStatusRecord()->Gps.uHeading = 0x9000;
    CMenu menu;
    menu.CreatePopupMenu();
    int pos = 0;
    CMenuManager::GetInstance()->AddDeviceMenu(&menu, pos, &device);
    EXPECT_EQ(c.ids, Ids(&menu));
    // The position is passed by reference and moves on by one for each item or separator added.
    // With "no rights" four entries are added and it ends at 4, the place where a caller would
    // insert next.
    EXPECT_EQ(static_cast<int>(c.ids.size()), pos);
    // The next row may have no rights of its own and then counts on having all of them.
    CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
  }
}

TEST_F(DevTreeMenuTest, ExpiredDeviceKeepsTrafficAndFenceItemsWhenSwitchedOn) {
  // Both settings are in place before the menu is built. Compared with "service expired" above,
  // they add the two traffic items with a separator and put the fence item between sending a file
  // and the offline task.
  qt::ConfigValue traffic(SECTION_CONFIG, L"SHOW_3G_NETWORK_MENU", 1, 0);
  qt::ConfigValue fence(SECTION_CUSTOM, L"IS_SHOW_WIFI_AREA_CONF", 1, 0);
  CExpiringDevice device;
  _GPSDeviceInfo info{};
  info.nDevType = 1;
  info.nOnline = 1;
  device.SetDevInfo(info);
  device.expired = 1;
  int pos = 0;
  CMenuManager::GetInstance()->AddDeviceMenu(&menu_, pos, &device);
  const std::vector<int> expected = {ID_DEV_TRAFFIC_STATISTIC, ID_DEV_TRAFFIC_CONFIG, SEP,           ID_DEV_SEND_FILE,
                                     ID_DEV_WIFI_AREA_CONF,    ID_DEV_OFFLINE_TASK,   ID_DEV_UPGRADE};
  EXPECT_EQ(expected, Ids(&menu_));
}

TEST_F(DevTreeMenuTest, ItemTextsFollowServerAndConfiguration) {
  CExpiringDevice device;
  _GPSDeviceInfo info{};
  info.nDevType = 1;
  info.nOnline = 1;
  info.nModule = 1 << 1;
  device.SetDevInfo(info);
  // Runs all four combinations, which shows that the door setting changes just the two oil texts
  // and the server version just the text of the info item.
  for (const int door : {0, 1}) {
    for (const int version : {1, 2}) {
      // Lives for one pass, so each combination starts from the setting's previous state. The
      // server version has no such guard, but it is set anew in each pass and put back by the
      // tear-down.
      qt::ConfigValue openDoor(SECTION_CUSTOM, L"IS_SHOW_OPEN_DOOR", door, 0);
      CSvrVersion::Set(version);
      CMenu menu;
      menu.CreatePopupMenu();
      int pos = 0;
      CMenuManager::GetInstance()->AddDeviceMenu(&menu, pos, &device);
      EXPECT_EQ(LangText(door ? 17001 : 16070), ItemText(&menu, ID_DEV_OIL_CUT));
      EXPECT_EQ(LangText(door ? 17000 : 16071), ItemText(&menu, ID_DEV_OIL_RESTORE));
      EXPECT_EQ(LangText(version == 2 ? 82311 : 16078), ItemText(&menu, ID_DEV_INFO));
    }
  }
}

// ---- The menus of the tree's nodes ---------------------------------------------------------------

TEST_F(DevTreeMenuTest, VehicleMenuOffersTalkbackRecordingAndItsDevice) {
  CVehicleBase* van = AddOwnVehicle("!Menu Vehicle Co");
  const HTREEITEM item = VehicleItem(van);
  // The vehicle has none of the oil, power or text modules, so this common part begins with the
  // separator of the restart group.
  const std::vector<int> deviceItems = {SEP,
                                        ID_DEV_RESTART,
                                        ID_DEV_FACTORY_RESET,
                                        SEP,
                                        ID_DEV_MILEAGE_CLEAR,
                                        ID_DEV_ALARM_CLEAR,
                                        SEP,
                                        ID_DEV_PARAM_CONFIG,
                                        ID_DEV_INFO,
                                        SEP,
                                        ID_DEV_TRANS_DATA,
                                        SEP,
                                        ID_DEV_SEND_FILE,
                                        ID_DEV_OFFLINE_TASK,
                                        ID_DEV_UPGRADE,
                                        ID_DEV_BROWSE_REC_FILES};
  // Takes the first items by value and appends the common part, so the common list itself is never
  // changed.
  const auto with = [&](std::vector<int> head) {
    head.insert(head.end(), deviceItems.begin(), deviceItems.end());
    return head;
  };
  EXPECT_EQ(with({ID_DEV_TALKBACK_START, ID_DEV_RECORD_ALL_START}), MenuOf(item));
  // The stop items follow what runs at the moment the menu opens.
  media_.talkingTo = van->GetLastDevice()->GetIdno();
  // One of the vehicle's two channels now records, so starting all and stopping all are both
  // offered. Once channel 0 records too, nothing is left to start and just the stop item remains.
  media_.recording.insert({van->GetId(), 1});
  EXPECT_EQ(with({ID_DEV_TALKBACK_STOP, ID_DEV_RECORD_ALL_START, ID_DEV_RECORD_ALL_STOP}), MenuOf(item));
  EXPECT_EQ(LangText(16016), ItemText(&menu_, ID_DEV_TALKBACK_STOP));
  media_.recording.insert({van->GetId(), 0});
  // The IDNO with a 0 added names another device, so the start item has to come back. A comparison
  // by prefix would still offer the stop item.
  media_.talkingTo = std::string(van->GetLastDevice()->GetIdno()) + "0";
  EXPECT_EQ(with({ID_DEV_TALKBACK_START, ID_DEV_RECORD_ALL_STOP}), MenuOf(item));
  // These rights leave no talk-back and no recording item, and of the device items above the data
  // transfer just the parameter one. With no restart group left, no separator leads the menu.
  SetRights("621,651");
  EXPECT_EQ((std::vector<int>{ID_DEV_PARAM_CONFIG, SEP, ID_DEV_TRANS_DATA, SEP, ID_DEV_SEND_FILE,
                              ID_DEV_OFFLINE_TASK, ID_DEV_BROWSE_REC_FILES}),
            MenuOf(item));
}

TEST_F(DevTreeMenuTest, VehicleMenuByDeviceCountServiceAndPlatform) {
  CVehicleBase* single = AddOwnVehicle("!Menu Count Co");
  CVehicleBase* pair = AddVehicle(single->GetGroupId(), "Pair", 1);
  CVehicleBase* triple = AddVehicle(single->GetGroupId(), "Triple", 1);
  AddSecondDevice(pair, "PAIR-B");
  AddSecondDevice(triple, "TRIPLE-B");
  AddSecondDevice(triple, "TRIPLE-C");
  // Few rights keep the device items short, so the rows below differ by the number of devices: one
  // puts its items into the menu itself, two get a sub-menu each, and with three there are no
  // device items.
  SetRights("623,627");

  EXPECT_EQ((std::vector<int>{ID_DEV_TALKBACK_START, ID_DEV_RECORD_ALL_START, SEP, ID_DEV_TRANS_DATA, SEP,
                              ID_DEV_SEND_FILE, ID_DEV_OFFLINE_TASK, ID_DEV_BROWSE_REC_FILES}),
            MenuOf(VehicleItem(single)));
  EXPECT_EQ((std::vector<int>{ID_DEV_TALKBACK_START, ID_DEV_RECORD_ALL_START, POPUP, POPUP}),
            MenuOf(VehicleItem(pair)));
  // A sub-menu has no command id, so its caption is read by position: 2 is the first device,
  // behind the talk-back and recording items.
  EXPECT_EQ(LangText(84304), [&] {
    CString text;
    menu_.GetMenuString(2, text, MF_BYPOSITION);
    return text;
  }());
  EXPECT_EQ((std::vector<int>{ID_DEV_TRANS_DATA, SEP, ID_DEV_SEND_FILE, ID_DEV_OFFLINE_TASK}),
            Ids(menu_.GetSubMenu(3)));
  EXPECT_EQ((std::vector<int>{ID_DEV_TALKBACK_START, ID_DEV_RECORD_ALL_START}), MenuOf(VehicleItem(triple)));

  {
    CSvrVersion::Set(2);
    qt::ConfigValue events(SECTION_CONFIG, L"EVENT_MENU", 1, 0);
    // Its devices report no talk-back module to a version-2 server, so the
    // platform items come first, without a separator above them.
    EXPECT_EQ((std::vector<int>{ID_DEV_JT809_RESEND_POSITION, ID_DEV_JT809_APPLY_EXCHANGE, ID_DEV_JT809_RESEND_DYNAMIC,
                                ID_DEV_JT809_CANCEL_EXCHANGE, ID_DEV_JT809_ALARM_REPORT}),
              MenuOf(VehicleItem(triple)));
    // Set back by hand, because the rest of the test expects the menus of the earlier version; the
    // event setting ends with the block.
    CSvrVersion::Set(0);
  }

  // An expired vehicle gets no menu at all.
  _GPSVehicleInfo info = *single->GetVehicleInfo();
  // Payment is switched on with no paid month and no days of grace, counted from 3 * 86400 =
  // 259200 seconds ago. The service has therefore run out, and the clock's exact time of day does
  // not matter.
  info.ucPayEnable = 1;
  info.cPayMonth = 0;
  info.cPayDelayDay = 0;
  info.nPayBegin = static_cast<int32_t>(std::time(nullptr)) - 3 * 86400;
  single->SetVehicleInfo(&info);
  EXPECT_TRUE(MenuOf(VehicleItem(single)).empty());
  // Besides the empty list, the real right click is tried: the script notes each menu that opens,
  // and none may.
  qt::ModalScript script;
  Tree().SelectItem(VehicleItem(single));
  RightClick();
  EXPECT_TRUE(script.Shown().empty());
}

// A vehicle with two devices has a sub-menu for each, and both hold the same command ids. The pane
// therefore remembers which sub-menu was opened last and keeps that as the device index.
TEST_F(DevTreeMenuTest, SecondPopupSteersTheDeviceCommandsUntilTheNextMenu) {
  CVehicleBase* pair = AddOwnVehicle("!Menu Popup Co");
  AddSecondDevice(pair, "POPUP-B");
  Tree().SelectItem(VehicleItem(pair));
  {
    qt::ModalScript script;
    // The choice is prepared before the click, since the menu is modal. The pane class of these
    // tests swallows the offline task, so no window follows.
    script.AnswerMenu(ID_DEV_OFFLINE_TASK);
    RightClick();
    ASSERT_EQ(1u, script.Shown().size());
  }
  // The scripted choice opens the first pop-up that holds the command.
  EXPECT_EQ(0, pane_->GetMenuDeviceIndex());

  CMenu menu;
  menu.CreatePopupMenu();
  pane_->BuildContextMenu(&menu);
  // Imitates the message sent when a sub-menu opens, with its position in the last parameter. The
  // sub-menus stand at 2 and 3 behind two plain items, so position 3 gives device 1 and position 2
  // gives device 0.
  pane_->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu.GetSubMenu(3)->GetSafeHmenu()), 3);
  EXPECT_EQ(1, pane_->GetMenuDeviceIndex());
  pane_->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu.GetSubMenu(2)->GetSafeHmenu()), 2);
  EXPECT_EQ(0, pane_->GetMenuDeviceIndex());
  // Leaves the index at 1 on purpose; otherwise the check for 0 after the next menu would hold
  // without any reset.
  pane_->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu.GetSubMenu(3)->GetSafeHmenu()), 3);
  EXPECT_EQ(1, pane_->GetMenuDeviceIndex());
  menu.DestroyMenu();

  CVehicleBase* single = AddVehicle(pair->GetGroupId(), "Single", 1);
  // Building a menu for another vehicle is enough to reset the index; no sub-menu has to open.
  MenuOf(VehicleItem(single));
  EXPECT_EQ(0, pane_->GetMenuDeviceIndex());
}

TEST_F(DevTreeMenuTest, ChannelMenuByRightsStreamsAndRecording) {
  CVehicleBase* van = AddOwnVehicle("!Menu Channel Co");
  // The shown set holds pairs of channel and main stream, so {1, 1} is the main stream of channel
  // 1. A text id of 0 means that the row has no stream item whose text could be checked.
  const struct {
    const char* name;
    const char* rights;
    std::set<std::pair<int, int>> shown;
    bool recording;
    int protocol;
    int factory;
    std::vector<int> ids;
    int mainText;
  } cases[] = {
      {"idle channel", nullptr, {}, false, 0, 0,
       {ID_DEV_MAIN_STREAM, ID_DEV_SUB_STREAM, ID_DEV_SNAPSHOT, ID_DEV_MONITOR_START, ID_DEV_RECORD_START}, 16050},
      {"main stream shown", nullptr, {{1, 1}}, false, 0, 0,
       {ID_DEV_MAIN_STREAM, ID_DEV_SUB_STREAM, ID_DEV_SNAPSHOT, ID_DEV_MONITOR_START, ID_DEV_RECORD_START}, 82305},
      {"recording with its file", nullptr, {}, true, 0, 0,
       {ID_DEV_MAIN_STREAM, ID_DEV_SUB_STREAM, ID_DEV_SNAPSHOT, ID_DEV_MONITOR_START, ID_DEV_RECORD_STOP,
        ID_DEV_BROWSE_REC_FILES},
       16050},
      {"protocol 1, factory 4", nullptr, {}, false, 1, 4,
       {ID_DEV_MAIN_STREAM, ID_DEV_SUB_STREAM, ID_DEV_SNAPSHOT, ID_DEV_MONITOR_START, ID_DEV_RECORD_START,
        ID_DEV_MOTION_DETECT, ID_DEV_RECORDING_START, ID_DEV_RECORDING_STOP},
       16050},
      {"snapshot right only", "625", {}, false, 0, 0, {ID_DEV_SNAPSHOT}, 0},
      {"no rights", "1", {}, false, 1, 4, {ID_DEV_RECORDING_START, ID_DEV_RECORDING_STOP}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.rights != nullptr) SetRights(c.rights);
    pane_->shownStreams = c.shown;
    // The path alone counts here; the test creates no such file. It is set together with the
    // recording, and the row expects both the stop item and the browse item.
    pane_->recordFile = c.recording ? L"C:\\rec\\1.avi" : L"";
    media_.recording.clear();
    // Uses the vehicle id and channel 1, the same channel whose item is selected below. A
    // recording on another channel should not change this menu.
    if (c.recording) media_.recording.insert({van->GetId(), 1});
    // Protocol 1 with factory type 4 adds the motion and device recording items. The row without
    // rights still has the two recording items, so those need no right, while motion detection
    // does.
    van->GetMainDevice()->SetProtocol(static_cast<uint8_t>(c.protocol));
    van->GetMainDevice()->SetFactoryType(static_cast<uint8_t>(c.factory));
    EXPECT_EQ(c.ids, MenuOf(ChannelItem(van, 1)));
    if (c.mainText != 0) {
      EXPECT_EQ(LangText(c.mainText), ItemText(&menu_, ID_DEV_MAIN_STREAM));
    }
    CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
  }
  // Back to the plain device, so that the checks below see no items from the last row's protocol
  // and factory type.
  van->GetMainDevice()->SetProtocol(0);
  van->GetMainDevice()->SetFactoryType(0);
  {
    // The item for several snapshots needs this setting as well as the snapshot right: the row
    // with right 625 above had the single snapshot item alone.
    qt::ConfigValue multiple(SECTION_SNAPSHOT_MULTIPLE, L"IsEnable", 1, 0);
    SetRights("625");
    EXPECT_EQ((std::vector<int>{ID_DEV_SNAPSHOT, ID_DEV_SNAPSHOT_MULTIPLE}), MenuOf(ChannelItem(van, 0)));
  }
  van->GetMainDevice()->SetOnline(0);
  EXPECT_TRUE(MenuOf(ChannelItem(van, 0)).empty());
  // Switching the device on again brings the menu back, which shows that it was empty because the
  // device was offline. The snapshot right set above is still in force, so the menu is short but
  // not empty.
  van->GetMainDevice()->SetOnline(1);
  EXPECT_FALSE(MenuOf(ChannelItem(van, 0)).empty());
}

TEST_F(DevTreeMenuTest, GroupAndTopLevelOfferMessagesFeesAndAreaUpload) {
  CVehicleBase* van = AddOwnVehicle("!Menu Group Co");
  // Called for its effect of loading the tree; the item it returns is not needed.
  VehicleItem(van);
  const HTREEITEM company = FindCompany(Tree(), L"!Menu Group Co");
  // A group and the root have to offer the same menu. Right 621 does not cover messages, so the
  // first item goes while the fee and area items stay, and all rights are given back for the
  // second pass.
  for (const HTREEITEM item : {company, Tree().GetRootItem()}) {
    EXPECT_EQ((std::vector<int>{ID_DEV_SEND_MESSAGE, ID_DEV_FEE_STATISTIC, ID_DEV_AREA_UPLOAD}), MenuOf(item));
    SetRights("621");
    EXPECT_EQ((std::vector<int>{ID_DEV_FEE_STATISTIC, ID_DEV_AREA_UPLOAD}), MenuOf(item));
    CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
  }
}

// ---- Commands --------------------------------------------------------------------------------------

// The IDNO names the folder; one with separators stays a single folder name
// below the recordings.
TEST_F(DevTreeMenuTest, BrowseRecordingsCreatesTheVehicleFolderAndOpensIt) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folders.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("qorvi-menu-drives-" + std::to_string(::getpid()));
  // The folder "c" takes the place of drive C below the storage root. The folders beneath it are
  // left for the command to create.
  std::filesystem::create_directories(root / "c");
  setenv("QORVI_STORAGE_ROOT", root.string().c_str(), 1);
  CDevGroup* group = AddGroup(0, "!Menu Browse Co");
  const struct {
    const char* idno;
    const wchar_t* folder;
  } cases[] = {{"123", L"123"}, {"..\\..\\evil", L".._.._evil"}};
  // In the second IDNO both backslashes become underscores: "..\..\evil" gives the folder
  // ".._.._evil". It is then one name, and its dots no longer lead up and out of the recordings
  // folder.
  for (const auto& c : cases) {
    // The values go by position: group, online, device type, number of channels and IDNO.
    CVehicleBase* van = qt::AddFleetVehicle("Browse", {group->GetInfo()->nID, 1, 1, 2, c.idno});
    Tree().SelectItem(VehicleItem(van));
    // Made anew for each IDNO, so exactly one launch is expected, and the first entry is the one
    // of this pass.
    qt::ProcessRecorder launches;
    qt::ModalScript script;
    script.AnswerMenu(ID_DEV_BROWSE_REC_FILES);
    RightClick();
    const std::filesystem::path folder = root / "c" / "gStorage" / "RECORD_FILE" / CStringA(c.folder).GetString();
    // The file manager is asked to show the folder.
    ASSERT_EQ(1u, launches.Launches().size());
    // The path is passed as one argument of its own and ends in a slash.
    EXPECT_EQ((std::vector<std::string>{"xdg-open", folder.string() + "/"}), launches.Launches()[0].argv);
    // The test made no more than the root and "c", so a directory here proves that the command
    // created the whole path.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
  }
  // The variable belongs to the whole process, so it is removed before later tests ask for a
  // storage path.
  unsetenv("QORVI_STORAGE_ROOT");
  std::filesystem::remove_all(root);
}

}  // namespace
