// The alarm linkage page: what a row shows of a stored linkage, what saving
// writes back through the plug-in, the shield list sent with a save, and the
// default linkage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DevActionInfo.h"
#include "DlgLinkageAlarm.h"
#include "MgrConfig.h"
#include "AlarmLinkPluginFixture.h"
#include "EventPaneFixture.h"
#include "Language.h"
#include "LogUtility.h"
#include "PluginAlarmMgr.h"
#include "VMgrDeviceUserAlarmShield.h"
#include "qt/Pump.h"
#include "qt/SimLogin.h"
#include "TaskDesk.h"
#include "wirox.h"
#include "wirox_testhook.h"

namespace {

// Stands in for the two prompts the page would open, so a button click runs to its end inside the
// test. Each tip is recorded and answered with OK; tips pile up across clicks, so a test that
// counts them per click has to clear the vector first.
class TestLinkagePage : public CDlgLinkageAlarm {
 public:
  using CDlgLinkageAlarm::CDlgLinkageAlarm;
  std::vector<CString> tips;
  // Handed over as the user's choice of vehicles. The prompt reports acceptance even when this is
  // empty, so an empty list tests a choice that was confirmed with nothing in it.
  std::list<int> picked;

 protected:
  int ShowTip(const CString& text) override {
    tips.push_back(text);
    return IDOK;
  }
  bool PickVehicles(std::list<int>* vehicleIds) override {
    *vehicleIds = picked;
    return true;
  }
};

// Puts a single space in the sound name, which is the blank entry the page writes back for a row
// without a known sound. Starting from it keeps the sound field out of the byte comparison of a
// saved record.
DevActionInfo LinkRecord(int vehicle, int type) {
  DevActionInfo action = BaseLinkRecord(vehicle, type);
  std::strcpy(action.Settings.szSoundFile, " ");
  return action;
}

class DlgLinkageAlarmTest : public SimWindowFixture {
 protected:
  static void SetUpTestSuite() { StartSim("linkage-table"); }
  void SetUp() override {
    SimWindowFixture::SetUp();
    // The plug-in is filed before the page is created and removed only after the page is gone, so
    // the page can read and write linkages through it for its whole life.
    LinkTablePlugin::File();
    vehicle_ = eventtest::AddVehicle("linkage-1");
    page_ = std::make_unique<TestLinkagePage>(&main_);
    ASSERT_TRUE(page_->Create(CDlgLinkageAlarm::IDD, &main_));
  }
  void TearDown() override {
    page_->DestroyWindow();
    page_.reset();
    CPluginAlarmMgr::GetInstance()->RemovePlugin(LinkTablePlugin::kFileName);
    SimWindowFixture::TearDown();
  }
  // Sent, not posted, so the rows are reloaded when this returns. Tests call it again to drop
  // unsaved edits and read back what is stored.
  void SetVehicle() { page_->SendMessage(WM_LINKAGE_SET_VEHICLE, 0, reinterpret_cast<LPARAM>(vehicle_)); }
  // Looks a row up by alarm type because the table lists the types in reverse order of reporting.
  // Gives -1 when the type has no row, and callers pass that on unchecked.
  int Row(int type) {
    for (int row = 0; row < page_->GetTable().GetItemCount(); ++row) {
      if (page_->GetRowType(row) == type) return row;
    }
    return -1;
  }
  CString Cell(int type, int column) { return page_->GetTable().GetItemText(Row(type), column); }
  // Sends the notification straight to the page, so it reaches the handler even while the button
  // is disabled.
  void Click(int id) { page_->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // Puts the record directly into the plug-in's table without going through a save, so it does not
  // add to the written list that the tests count.
  void Store(const DevActionInfo& action) { LinkTablePlugin::stored[LinkKey(action)] = action; }

  CVehicleBase* vehicle_ = nullptr;
  std::unique_ptr<TestLinkagePage> page_;
};


TEST_F(DlgLinkageAlarmTest, ButtonsWaitForAVehicleAndRowsFollowThePlugins) {
  EXPECT_FALSE(page_->GetDlgItem(CDlgLinkageAlarm::IDC_SAVE)->IsWindowEnabled());
  // The button is disabled here, so this shows that the handler itself also refuses to save
  // without a vehicle.
  Click(CDlgLinkageAlarm::IDC_SAVE);
  EXPECT_TRUE(LinkTablePlugin::written.empty());
  SetVehicle();
  EXPECT_TRUE(page_->GetDlgItem(CDlgLinkageAlarm::IDC_SAVE)->IsWindowEnabled());
  // Each type is put at the top, so the last one reported comes first.
  ASSERT_EQ(3, page_->GetTable().GetItemCount());
  EXPECT_EQ(40, page_->GetRowType(0));
  EXPECT_EQ(11, page_->GetRowType(2));
  EXPECT_STREQ(L"Alarm 9", Cell(39, CDlgLinkageAlarm::COL_NAME).GetString());
  EXPECT_EQ(22, page_->GetTable().GetColumns());
}

TEST_F(DlgLinkageAlarmTest, CellsShowTheStoredLinkageOrTheirFallbacks) {
  // Each row sets values just inside or outside what a cell accepts. Count 7, interval 30,
  // recording 1800 and plays 10 are shown as stored; counts 0 and 16 fall back to 3, intervals 40
  // and 0 to 5, recordings 10 and 1801 to 30, and plays 12 and 0 to 3. Auto-close depends on flag
  // 0x20: 90 is shown as 0 without it and as 90 with it.
  struct Case {
    int16_t count, interval, recording;
    int32_t plays;
    uint8_t flags;
    uint16_t autoClose;
    const char* sound;
    const wchar_t* expected[6];  // count, interval, recording, plays, auto-close, sound
  } cases[] = {
      {0, 40, 10, 12, 0, 90, "missing.wav", {L"3", L"5", L"30", L"3", L"0", L" "}},
      {7, 30, 1800, 10, 0x20, 90, " ", {L"7", L"30", L"1800", L"10", L"90", L" "}},
      {16, 0, 1801, 0, 0x20, 5, "", {L"3", L"5", L"30", L"3", L"5", L" "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    DevActionInfo action = LinkRecord(vehicle_->GetId(), 39);
    action.Settings.sSnapshotCount = c.count;
    action.Settings.sSnapshotInterval = c.interval;
    action.Settings.sRecordSeconds = c.recording;
    action.Settings.nSoundCount = c.plays;
    action.Settings.ucSwitches = c.flags;
    action.Settings.usKeepViews = c.autoClose;
    // Wipes the space left by LinkRecord, so that nothing of the former name stays behind the
    // terminator of the new one.
    std::memset(action.Settings.szSoundFile, 0, sizeof(action.Settings.szSoundFile));
    std::strcpy(action.Settings.szSoundFile, c.sound);
    Store(action);
    SetVehicle();
    const int columns[] = {CDlgLinkageAlarm::COL_SNAPSHOT_COUNT, CDlgLinkageAlarm::COL_SNAPSHOT_INTERVAL,
                           CDlgLinkageAlarm::COL_RECORD_TIME,    CDlgLinkageAlarm::COL_PLAY_COUNT,
                           CDlgLinkageAlarm::COL_AUTO_CLOSE,     CDlgLinkageAlarm::COL_SOUND};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(c.expected[i], Cell(39, columns[i])) << i;
  }
}

TEST_F(DlgLinkageAlarmTest, SavingWritesTheRowAndKeepsWhatTheTableDoesNotShow) {
  DevActionInfo original = LinkRecord(vehicle_->GetId(), 40);
  // Marks bytes that have no cell. A save that built the record from the cells alone would lose
  // them.
  std::memset(original.Settings.ucReserve5, 0xAB, sizeof(original.Settings.ucReserve5));
  original.Settings.ucReserve1[2] = 0x5C;
  original.Settings.cStopStream = 1;
  original.Settings.uPreviewChannels = 0x43;  // channels 1, 2 and 7
  original.Settings.uRecordChannels = 0x0F0F;
  // 0x20 is the flag that makes the auto-close time count, and it goes away with the edit below.
  // 0x80 has to come back unchanged.
  original.Settings.ucSwitches = AlarmLinkSettings::LINK_PREVIEW | AlarmLinkSettings::LINK_ALARM_DEAL | 0x20 | 0x80;
  original.Settings.usKeepViews = 120;
  original.Settings.ucTalkback = 0x03;
  Store(original);
  SetVehicle();
  CMultiListCtrl& table = page_->GetTable();
  const int row = Row(40);
  table.SetCheckbox(row, CDlgLinkageAlarm::COL_TALKBACK, 0);
  // Zero switches auto-close off by clearing flag 0x20. The stored time stays at 120, as checked
  // at the end, although the cell says 0.
  table.SetItemText(row, CDlgLinkageAlarm::COL_AUTO_CLOSE, L"0");
  Click(CDlgLinkageAlarm::IDC_SAVE);
  ASSERT_EQ(1u, page_->tips.size());
  EXPECT_STREQ(L"Saved successfully.", page_->tips[0].GetString());

  // Starts from a copy of the original, so only the differences are listed. Preview channels 0x43
  // lose bit 6 and become 0x03, and talkback 0x03 loses bit 0 with its checkbox and becomes 0x02.
  DevActionInfo expected = original;
  expected.Settings.cStopStream = 0;
  expected.Settings.uPreviewChannels = 0x03;  // channels 5 and above are not in the table
  expected.Settings.ucSwitches &= static_cast<uint8_t>(~0x20);
  expected.Settings.ucTalkback = 0x02;
  const DevActionInfo& saved = LinkTablePlugin::stored[{vehicle_->GetId(), 40}];
  // Compares the whole record, so a change to any field not listed above also fails.
  EXPECT_EQ(0, std::memcmp(&expected, &saved, sizeof(saved)));
  EXPECT_EQ(120, int{saved.Settings.usKeepViews});
  // A save writes one record for each of the three rows, including the two that were not edited.
  EXPECT_EQ(3u, LinkTablePlugin::written.size());
}

TEST_F(DlgLinkageAlarmTest, ASoundNameIsCutTo31Characters) {
  DevActionInfo action = LinkRecord(vehicle_->GetId(), 11);
  Store(action);
  SetVehicle();
  CMultiListCtrl& table = page_->GetTable();
  table.SetItemText(Row(11), CDlgLinkageAlarm::COL_SOUND, CString(L'a', 40));
  Click(CDlgLinkageAlarm::IDC_SAVE);
  const DevActionInfo& saved = LinkTablePlugin::stored[{vehicle_->GetId(), 11}];
  // The string is read up to its terminator, so this checks both that 31 of the 40 characters are
  // kept and that the name ends there.
  EXPECT_EQ(std::string(31, 'a'), std::string(saved.Settings.szSoundFile));
  // An unknown name is shown and written back as the blank entry.
  EXPECT_EQ(std::string(" "), std::string(LinkTablePlugin::stored[{vehicle_->GetId(), 39}].Settings.szSoundFile));
}

TEST_F(DlgLinkageAlarmTest, RowsNotEnabledAreSentAsTheShieldAndKeptOnceAccepted) {
  SetVehicle();
  CMultiListCtrl& table = page_->GetTable();
  // With nothing shielded, the rows start out enabled; clearing the box is what puts a type on the
  // shield list.
  for (int type : kLinkTypes) EXPECT_EQ(1, table.GetCheckbox(Row(type), CDlgLinkageAlarm::COL_ENABLED));
  table.SetCheckbox(Row(11), CDlgLinkageAlarm::COL_ENABLED, 0);
  table.SetCheckbox(Row(40), CDlgLinkageAlarm::COL_ENABLED, 0);
  Click(CDlgLinkageAlarm::IDC_SAVE);
  // The list follows the table from the top down, so 40 comes before 11.
  EXPECT_EQ((std::vector<int>{40, 11}), page_->GetShieldList());
  const std::vector<std::string> calls = wiroxhook::Calls();
  // The number at the end goes with the length of the list: 2 for two types here, 1 in the next
  // test, where a single type is cleared.
  EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "WIROX_MCSetUsrAlarmShield 2"));
  // The answer to the request comes later through the message loop. The registry is read only once
  // the request is no longer pending and the queued work has run.
  ASSERT_TRUE(qt::PumpUntil([this] { return !page_->IsShieldPending(); }));
  qt::PumpUntilIdle();
  CVMgrDeviceUserAlarmShield* shield = CVMgrDeviceUserAlarmShield::GetInstance();
  EXPECT_TRUE(shield->IsShielded(11));
  EXPECT_TRUE(shield->IsShielded(40));
  EXPECT_FALSE(shield->IsShielded(39));
  // Reloads the rows, so the boxes now come from the accepted shield and not from the clicks
  // above.
  SetVehicle();
  EXPECT_EQ(0, table.GetCheckbox(Row(11), CDlgLinkageAlarm::COL_ENABLED));
  EXPECT_EQ(1, table.GetCheckbox(Row(39), CDlgLinkageAlarm::COL_ENABLED));
  EXPECT_EQ(0, table.GetCheckbox(Row(40), CDlgLinkageAlarm::COL_ENABLED));
}

TEST_F(DlgLinkageAlarmTest, RefusedOrWithdrawnShieldLeavesTheRegistry) {
  SetVehicle();
  page_->GetTable().SetCheckbox(Row(39), CDlgLinkageAlarm::COL_ENABLED, 0);
  // Makes the simulated request fail. It is set back to 0 only after the answer has arrived, so
  // that the requests further down are not refused as well.
  sim_->Sim().Tasks().SetFailure("config", 3);
  Click(CDlgLinkageAlarm::IDC_SAVE);
  ASSERT_TRUE(qt::PumpUntil([this] { return !page_->IsShieldPending(); }));
  qt::PumpUntilIdle();
  sim_->Sim().Tasks().SetFailure("config", 0);
  EXPECT_FALSE(CVMgrDeviceUserAlarmShield::GetInstance()->IsShielded(39));
  // A refused shield adds a second tip to the one a plain save gives.
  ASSERT_EQ(2u, page_->tips.size());

  // A second save before the answer withdraws the first request and sends nothing.
  wiroxhook::ClearCalls();
  // Row 39 is still cleared, as the vehicle was not set again, so this click sends a shield of one
  // type. The next click only takes it back, which is why a single call is counted.
  Click(CDlgLinkageAlarm::IDC_SAVE);
  EXPECT_TRUE(page_->IsShieldPending());
  Click(CDlgLinkageAlarm::IDC_SAVE);
  EXPECT_FALSE(page_->IsShieldPending());
  const std::vector<std::string> calls = wiroxhook::Calls();
  EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "WIROX_MCSetUsrAlarmShield 1"));
  // Lets a late answer to the withdrawn request come in; it must not shield the type.
  qt::PumpUntilIdle();
  EXPECT_FALSE(CVMgrDeviceUserAlarmShield::GetInstance()->IsShielded(39));
}

TEST_F(DlgLinkageAlarmTest, SaveToSeveralVehiclesStoresOneRecordPerVehicle) {
  struct Case {
    // An empty choice writes nothing and gives no tip. Three vehicles with three rows each make 3
    // * 3 = 9 records and a single tip.
    std::list<int> picked;
    size_t written;
  } cases[] = {{{}, 0}, {{501, 502, 503}, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    LinkTablePlugin::written.clear();
    page_->tips.clear();
    SetVehicle();
    // Has to follow SetVehicle, which reloads the rows and would undo the tick.
    page_->GetTable().SetCheckbox(Row(39), CDlgLinkageAlarm::COL_MAP_LOCK, 1);
    page_->picked = c.picked;
    Click(CDlgLinkageAlarm::IDC_SAVE_SEVERAL);
    EXPECT_EQ(c.written, LinkTablePlugin::written.size());
    EXPECT_EQ(c.written == 0 ? 0u : 1u, page_->tips.size());
  }
  for (int id : {501, 502, 503}) {
    const DevActionInfo& saved = LinkTablePlugin::stored[{id, 39}];
    // Indexing adds a fresh record when the key is missing, so the type is checked to tell a
    // stored record from such an entry.
    EXPECT_EQ(39, int{saved.nAlarmType});
    EXPECT_NE(0, saved.Settings.ucSwitches & AlarmLinkSettings::LINK_MONITOR) << id;
  }
  EXPECT_FALSE(page_->IsShieldPending());
}

// Each way of saving says whether the plug-ins stored what it gave them.
TEST_F(DlgLinkageAlarmTest, EverySaveSaysWhetherItWasStored) {
  const CString failed = L"Failed to save: " + CMgrConfig::GetInstance()->GetAlarmActionFolder();
  for (int result : {0, -1}) {
    SCOPED_TRACE(result);
    // 0 makes the plug-in report success and -1 failure; the failure tip also names the folder of
    // the alarm actions.
    LinkTablePlugin::storeResult = result;
    SetVehicle();
    page_->picked = {501};
    for (int button : {CDlgLinkageAlarm::IDC_SAVE, CDlgLinkageAlarm::IDC_SAVE_SEVERAL, CDlgLinkageAlarm::IDC_SET_DEFAULT}) {
      SCOPED_TRACE(button);
      page_->tips.clear();
      Click(button);
      // Lets the work left by this click finish before the next button is pressed.
      qt::PumpUntilIdle();
      ASSERT_FALSE(page_->tips.empty());
      // Only the first tip is compared, since it is the one that tells how storing went.
      EXPECT_EQ(result == 0 ? CString(L"Saved successfully.") : failed, page_->tips[0]);
    }
  }
}

TEST_F(DlgLinkageAlarmTest, DefaultsNeedAnOrderedArmingPeriodAndLoadIntoTheRows) {
  SetVehicle();
  auto setTimes = [this](int start, int end) {
    // The picker takes a complete SYSTEMTIME, so the date is filled from the clock; an all-zero
    // date would not be valid. Only the time of day is then replaced.
    SYSTEMTIME time = {};
    ::GetLocalTime(&time);
    for (auto [id, seconds] : {std::pair{CDlgLinkageAlarm::IDC_ARM_START, start}, {CDlgLinkageAlarm::IDC_ARM_END, end}}) {
      // Splits seconds since midnight: 8 * 3600 - 1 = 28799 gives 7 hours, 479 % 60 = 59 minutes
      // and 59 seconds.
      time.wHour = static_cast<WORD>(seconds / 3600);
      time.wMinute = static_cast<WORD>(seconds / 60 % 60);
      time.wSecond = static_cast<WORD>(seconds % 60);
      page_->SendDlgItemMessage(id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
    }
  };
  // The end is one second before the start, the smallest period out of order. Equal times, set
  // further down, are accepted.
  setTimes(8 * 3600, 8 * 3600 - 1);
  Click(CDlgLinkageAlarm::IDC_SET_DEFAULT);
  EXPECT_TRUE(LinkTablePlugin::defaults.empty());
  ASSERT_EQ(1u, page_->tips.size());
  EXPECT_STREQ(L"The start time must not be later than the end time.", page_->tips[0].GetString());
  EXPECT_TRUE(page_->GetDlgItem(CDlgLinkageAlarm::IDC_SET_DEFAULT)->IsWindowEnabled());

  setTimes(8 * 3600, 8 * 3600);
  page_->GetTable().SetCheckbox(Row(11), CDlgLinkageAlarm::COL_RECORD, 1);
  Click(CDlgLinkageAlarm::IDC_SET_DEFAULT);
  ASSERT_EQ(3u, LinkTablePlugin::defaults.size());
  const DevActionInfo& stored = LinkTablePlugin::defaults[11];
  EXPECT_EQ(1, int{stored.nEnable});
  EXPECT_EQ(8 * 3600, int{stored.nBeginSecond});
  EXPECT_EQ(8 * 3600, int{stored.nEndSecond});
  EXPECT_NE(0, stored.Settings.ucSwitches & AlarmLinkSettings::LINK_RECORD);

  // The vehicle's own rows come back with the next notice; Load default shows the defaults.
  SetVehicle();
  // The box was ticked only for the defaults, so the vehicle's own linkage must still have it
  // clear.
  EXPECT_EQ(0, page_->GetTable().GetCheckbox(Row(11), CDlgLinkageAlarm::COL_RECORD));
  Click(CDlgLinkageAlarm::IDC_LOAD_DEFAULT);
  EXPECT_EQ(1, page_->GetTable().GetCheckbox(Row(11), CDlgLinkageAlarm::COL_RECORD));
  // Storing and loading defaults fills their own table and the rows; no vehicle's linkage is
  // written.
  EXPECT_TRUE(LinkTablePlugin::written.empty());
}

}  // namespace
