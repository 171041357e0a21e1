// The event pane's side lists: passenger-flow and school-bus rows read from
// the descriptions of device-event alarms, OBD and device-data rows, snapshot
// rows and the system events' own commands.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "DlgPaneEvent.h"
#include "EventPaneFixture.h"
#include "GpsRecords.h"
#include "Language.h"
#include "SnapshotPictureInfo.h"
#include "VehicleBase.h"
#include "LogUtility.h"
#include "qt/ConfigSetting.h"
#include "qt/Pump.h"

namespace {

// The event pane as these tests need it: created under the main window with English texts and
// reloaded, so its lists can be filled and read back. Each test gets a new pane, so the row counts
// in the lists start from nothing.
class DlgPaneEventRowsTest : public EventPaneFixture {
 protected:
  void SetUp() override {
    EventPaneFixture::SetUp();
    // The expected cells, such as "Boarding" and "Duration: 1min", are English words, so the
    // language file is chosen before the pane is made and filled.
    CLanguage::GetInstance()->SetLangFile(CString(GetModuleFolder()) + L"Language\\english");
    pane_ = std::make_unique<CDlgPaneEvent>(&main_);
    ASSERT_TRUE(pane_->Create(CDlgPaneEvent::IDD, &main_));
    pane_->MoveWindow(0, 0, 900, 260);
    pane_->SendMessage(WM_PANE_EVENT_RELOAD);
  }
  void TearDown() override {
    // The pane goes before the base fixture is torn down, since its window is a child of main_.
    pane_->DestroyWindow();
    pane_.reset();
    EventPaneFixture::TearDown();
  }
  // Builds a zeroed alarm record from device 10086. The info number tells the kinds of row apart:
  // the tests use 15 for passenger flow and 51 for the school bus, and desc carries the
  // comma-separated fields to be parsed.
  static _GPSVehicleAlarm Alarm(int16_t info, const char* desc, int32_t status1) {
    _GPSVehicleAlarm alarm = {};
    std::strcpy(alarm.szDevIDNO, "10086");
    alarm.sAlarmType = 113;
    alarm.sAlarmInfo = info;
    // Copying one byte less than the array leaves the last zero of the cleared record as
    // terminator, even for a description that is too long.
    std::strncpy(alarm.szDesc, desc, sizeof(alarm.szDesc) - 1);
    alarm.Gps.nStatus[0] = status1;
    // Positions are whole numbers of millionths of a degree: 113250000 is shown as 113.250000.
    alarm.Gps.nLongitude = 113250000;
    alarm.Gps.nLatitude = 23120000;
    // The single-digit date and time parts make padding visible: passenger rows show them as
    // 2026-3-4 5:6:7, school-bus rows as 2026-03-04 05:06:07.
    alarm.AlarmTime.SetYear(2026);
    alarm.AlarmTime.SetMonth(3);
    alarm.AlarmTime.SetDay(4);
    alarm.AlarmTime.SetHour(5);
    alarm.AlarmTime.SetMinute(6);
    alarm.AlarmTime.SetSecond(7);
    return alarm;
  }
  // Reads row 0, so a test sees the row it has just added only because these lists put the newest
  // row on top.
  CString Cell(CDlgPaneEvent::PaneList list, int column) { return pane_->GetList(list).GetItemText(0, column); }

  std::unique_ptr<CDlgPaneEvent> pane_;
  // Both settings are members, so they are constructed before SetUp runs and are already in force
  // when the pane is created.
  qt::ConfigValue passenger_{L"CUSTOM", L"IS_SHOW_PASSENGER", 1, 0};
  qt::ConfigValue schoolBus_{L"CUSTOM", L"IS_SHOW_SCHOOL_BUS", 1, 0};
};

// The second and third fields are the numbers up and down, read as numbers, so "12x" gives 12. A
// seventh field gives the number inside; with six fields the cell shows 0. Five fields or an empty
// text add no row.
TEST_F(DlgPaneEventRowsTest, PassengerFlowRows) {
  struct Case {
    const char* desc;
    // Goes into Gps.nStatus[0]. The case with 1 here expects zeros in the position cell, the cases
    // with 0 expect the coordinates of the record.
    int32_t status1;
    bool added;
    const wchar_t* up;
    const wchar_t* down;
    const wchar_t* inside;
    const wchar_t* gps;
  } cases[] = {
      {"0,12,3,door1,front,0", 0, true, L"12", L"3", L"0", L"113.250000, 23.120000"},
      {"0,12x,3,door1,front,0,41", 0, true, L"12", L"3", L"41", L"113.250000, 23.120000"},
      {"0,1,2,door1,front,0,5", 1, true, L"1", L"2", L"5", L"0.000000, 0.000000"},
      {"0,1,2,door1,front", 0, false, nullptr, nullptr, nullptr, nullptr},
      {"", 0, false, nullptr, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    // Rows of earlier cases stay in the list, so each case is judged by the growth and not by the
    // total.
    const int before = pane_->GetList(CDlgPaneEvent::LIST_PASSENGER).GetItemCount();
    pane_->AddPassengerRow(Alarm(15, c.desc, c.status1));
    // Stops the test on a wrong count, since the cell checks below would otherwise read the row of
    // an earlier case.
    ASSERT_EQ(before + (c.added ? 1 : 0), pane_->GetList(CDlgPaneEvent::LIST_PASSENGER).GetItemCount());
    if (!c.added) continue;
    EXPECT_EQ(L"10086", Cell(CDlgPaneEvent::LIST_PASSENGER, 0));
    EXPECT_EQ(c.up, Cell(CDlgPaneEvent::LIST_PASSENGER, 1));
    EXPECT_EQ(c.down, Cell(CDlgPaneEvent::LIST_PASSENGER, 2));
    EXPECT_EQ(c.inside, Cell(CDlgPaneEvent::LIST_PASSENGER, 3));
    EXPECT_EQ(L"2026-3-4 5:6:7", Cell(CDlgPaneEvent::LIST_PASSENGER, 4));
    EXPECT_EQ(c.gps, Cell(CDlgPaneEvent::LIST_PASSENGER, 5));
  }
  // The IDNO column is the device's IDNO as it stands, of any length or letters.
  for (const char* idno : {"013812345678", "BUS-7"}) {
    // Treating the IDNO as a number would lose the leading zero of the first and the letters of
    // the second, and 13812345678 does not fit in 32 bits.
    _GPSVehicleAlarm alarm = Alarm(15, "0,12,3,door1,front,0", 0);
    std::strcpy(alarm.szDevIDNO, idno);
    pane_->AddPassengerRow(alarm);
    EXPECT_EQ(CString(idno), Cell(CDlgPaneEvent::LIST_PASSENGER, 0));
  }
}

// The text holds the pupil, an event code, a time and, for code 2, a duration in seconds: 119
// becomes 1min, cut down and not rounded. Code 2 without its duration, the unknown code 3 and a
// time that stops at the hour add no row.
TEST_F(DlgPaneEventRowsTest, SchoolBusRows) {
  struct Case {
    const char* desc;
    bool added;
    const wchar_t* event;
    const wchar_t* details;
  } cases[] = {
      {"Pupil 1,0,2026-3-4-5-6-7", true, L"Boarding", L"Boarding time: 2026-03-04 05:06:07"},
      {"Pupil 2,1,2026-03-04-05-16-00", true, L"Alighting", L"Alighting time: 2026-03-04 05:16:00"},
      {"Pupil 3,2,2026-03-04-05-06-07,119", true, L"Left on the bus",
       L"Boarding time: 2026-03-04 05:06:07, Duration: 1min"},
      {"Pupil 4,2,2026-03-04-05-06-07", false, nullptr, nullptr},
      {"Pupil 5,3,2026-03-04-05-06-07", false, nullptr, nullptr},
      {"Pupil 6,0,2026-03-04-05", false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    const int before = pane_->GetList(CDlgPaneEvent::LIST_SCHOOL_BUS).GetItemCount();
    pane_->AddSchoolBusRow(Alarm(51, c.desc, 0));
    ASSERT_EQ(before + (c.added ? 1 : 0), pane_->GetList(CDlgPaneEvent::LIST_SCHOOL_BUS).GetItemCount());
    if (!c.added) continue;
    EXPECT_EQ(L"10086", Cell(CDlgPaneEvent::LIST_SCHOOL_BUS, 0));
    // The pupil's name is the first field, and "Pupil 1" to "Pupil 6" are all seven characters
    // long.
    EXPECT_EQ(CString(c.desc).Left(7), Cell(CDlgPaneEvent::LIST_SCHOOL_BUS, 1));
    EXPECT_EQ(c.event, Cell(CDlgPaneEvent::LIST_SCHOOL_BUS, 2));
    EXPECT_EQ(c.details, Cell(CDlgPaneEvent::LIST_SCHOOL_BUS, 3));
    // This column is the time of the alarm record, not the one in the text: Pupil 2 alights at
    // 05:16:00, yet the cell stays at 05:06:07.
    EXPECT_EQ(L"2026-03-04 05:06:07", Cell(CDlgPaneEvent::LIST_SCHOOL_BUS, 4));
    EXPECT_EQ(L"113.250000, 23.120000", Cell(CDlgPaneEvent::LIST_SCHOOL_BUS, 5));
  }
}

// Rows of a whole working day: each list keeps the newest ones.
TEST_F(DlgPaneEventRowsTest, PassengerAndSchoolBusListsKeepTheNewestRows) {
  // The loop runs one time more than a list has room for, so row 0 must have been dropped and the
  // number kMaxRows must be on top.
  for (int n = 0; n <= CDlgPaneEvent::kMaxRows; ++n) {
    const std::string count = std::to_string(n);
    pane_->AddPassengerRow(Alarm(15, ("0," + count + ",0,door1,front,0").c_str(), 0));
    pane_->AddSchoolBusRow(Alarm(51, ("Pupil " + count + ",0,2026-3-4-5-6-7").c_str(), 0));
  }
  const CString newest = CString(std::to_string(CDlgPaneEvent::kMaxRows).c_str());
  EXPECT_EQ(CDlgPaneEvent::kMaxRows, pane_->GetList(CDlgPaneEvent::LIST_PASSENGER).GetItemCount());
  EXPECT_EQ(newest, Cell(CDlgPaneEvent::LIST_PASSENGER, 1));
  EXPECT_EQ(CDlgPaneEvent::kMaxRows, pane_->GetList(CDlgPaneEvent::LIST_SCHOOL_BUS).GetItemCount());
  EXPECT_EQ(L"Pupil " + newest, Cell(CDlgPaneEvent::LIST_SCHOOL_BUS, 1));
}

// A malformed school-bus text adds no row, but the alarm is listed.
TEST_F(DlgPaneEventRowsTest, ASchoolBusAlarmIsListedEvenWithoutARow) {
  const _GPSVehicleAlarm alarm = Alarm(51, "Pupil 5,3,2026-03-04-05-06-07", 0);
  // Takes the full path of an incoming alarm instead of calling AddSchoolBusRow, because the alarm
  // list is filled there too.
  pane_->AddVehiAlarm(&alarm, 0);
  EXPECT_EQ(0, pane_->GetList(CDlgPaneEvent::LIST_SCHOOL_BUS).GetItemCount());
  EXPECT_EQ(1, pane_->GetAlarmCount());
}

// A transparent-data record of a device: kind and text.
char* TranRecord(const char* idno, int kind, const char* text) {
  char* record = new char[1180]();
  std::strncpy(record, idno, 31);
  std::memcpy(record + 148, &kind, sizeof(kind));
  std::strncpy(record + 156, text, 1000);
  return record;
}

// Kind 12 fills the OBD list. Columns 1 to 3 take the first three fields and column 4 the twelfth,
// which is empty when the text is shorter. A second report of a vehicle overwrites its row, so the
// third case still expects two rows.
TEST_F(DlgPaneEventRowsTest, ObdDataKeepsOneRowPerVehicle) {
  CVehicleBase* first = eventtest::AddVehicle("OBD one");
  CVehicleBase* second = eventtest::AddVehicle("OBD two");
  CXListCtrl& list = pane_->GetList(CDlgPaneEvent::LIST_OBD);
  struct Case {
    CVehicleBase* vehicle;
    const char* text;
    int rows;
    const wchar_t* columns[5];
  } cases[] = {
      {first, "a,b,c", 1, {L"OBD one", L"a", L"b", L"c", L""}},
      {second, "0,1,2,3,4,5,6,7,8,9,10,eleven,12", 2, {L"OBD two", L"0", L"1", L"2", L"eleven"}},
      {first, "x,y,z,3,4,5,6,7,8,9,10,11", 2, {L"OBD one", L"x", L"y", L"z", L"11"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    pane_->ShowDevTran(TranRecord(c.vehicle->GetIdno(), 12, c.text));
    ASSERT_EQ(c.rows, list.GetItemCount());
    EXPECT_EQ(c.rows, pane_->GetObdCount());
    // The row is looked up by vehicle name, so the test does not depend on the order of the list.
    int row = 0;
    while (row < list.GetItemCount() && list.GetItemText(row, 0) != c.columns[0]) ++row;
    ASSERT_LT(row, list.GetItemCount());
    for (int column = 1; column < 5; ++column) EXPECT_EQ(c.columns[column], list.GetItemText(row, column)) << column;
  }
  pane_->ShowDevTran(TranRecord("NO-SUCH-DEVICE", 12, "a,b,c"));
  EXPECT_EQ(2, list.GetItemCount()) << "an unknown device's data is dropped";

  // A name that starts another's is a vehicle of its own.
  CVehicleBase* shorter = eventtest::AddVehicle("Bus1");
  CVehicleBase* longer = eventtest::AddVehicle("Bus12");
  // The longer name reports first: a search by prefix for "Bus1" would then hit the row of "Bus12"
  // and overwrite it, leaving three rows instead of four.
  pane_->ShowDevTran(TranRecord(longer->GetIdno(), 12, "long"));
  pane_->ShowDevTran(TranRecord(shorter->GetIdno(), 12, "short"));
  ASSERT_EQ(4, list.GetItemCount());
  for (int row = 0; row < list.GetItemCount(); ++row) {
    if (list.GetItemText(row, 0) == L"Bus12") EXPECT_EQ(L"long", list.GetItemText(row, 1));
    if (list.GetItemText(row, 0) == L"Bus1") EXPECT_EQ(L"short", list.GetItemText(row, 1));
  }
}

TEST_F(DlgPaneEventRowsTest, DeviceDataRowsAreEmptiedWhenFull) {
  CVehicleBase* vehicle = eventtest::AddVehicle("Data");
  CXListCtrl& list = pane_->GetList(CDlgPaneEvent::LIST_DEV_DATA);
  pane_->ShowDevTran(TranRecord(vehicle->GetIdno(), 3, "payload"));
  ASSERT_EQ(1, list.GetItemCount());
  EXPECT_EQ(L"Data", list.GetItemText(0, 0));
  EXPECT_EQ(L"payload", list.GetItemText(0, 3));
  // Starts at 1 because one row is already there, so the list ends exactly full and not yet
  // emptied.
  for (int n = 1; n < CDlgPaneEvent::kMaxDevDataRows; ++n) pane_->ShowDevTran(TranRecord(vehicle->GetIdno(), 3, "more"));
  ASSERT_EQ(CDlgPaneEvent::kMaxDevDataRows, list.GetItemCount());
  // The row that no longer fits empties the list and becomes its first row, unlike the passenger
  // list, which drops just its oldest.
  pane_->ShowDevTran(TranRecord(vehicle->GetIdno(), 3, "after"));
  EXPECT_EQ(1, list.GetItemCount());
  EXPECT_EQ(1, pane_->GetDevDataCount());
  EXPECT_EQ(L"after", list.GetItemText(0, 3));
}

TEST_F(DlgPaneEventRowsTest, SnapshotRowsAndTheirSelection) {
  CXListCtrl& list = pane_->GetList(CDlgPaneEvent::LIST_SNAPSHOT);
  auto post = [&](const wchar_t* file) {
    auto* picture = new SnapshotPictureInfo{};
    // No vehicle has the device id -1, so the cells that depend on the vehicle have to stay empty.
    picture->nDevId = -1;
    picture->nSourceText = 33031;
    wcscpy(picture->szFile, file);
    pane_->SendMessage(WM_EVENT_SNAPSHOT_PICTURE, reinterpret_cast<WPARAM>(picture));
  };
  post(L"/tmp/a.jpg");
  post(L"/tmp/a.jpg");
  ASSERT_EQ(1, list.GetItemCount()) << "the same file twice is one row";
  EXPECT_EQ(L"/tmp/a.jpg", list.GetItemText(0, 6));
  for (int column = 2; column <= 5; ++column) {
    EXPECT_EQ(L"", list.GetItemText(0, column)) << "an unknown device leaves column " << column << " empty";
  }
  pane_->SelectSnapshotAt(3);
  EXPECT_EQ(0, pane_->GetSelectedSnapshot()) << "one row: nothing moves";
  post(L"/tmp/b.jpg");
  post(L"/tmp/c.jpg");
  ASSERT_EQ(3, list.GetItemCount());
  // The first column counts the pictures in order of arrival, so the newest, on top, carries the
  // highest number.
  EXPECT_EQ(L"3", list.GetItemText(0, 0));
  EXPECT_EQ(0, pane_->GetSelectedSnapshot()) << "a new picture is selected";
  // With three rows the index wraps round: 3 is one past the end and gives 0, -1 gives the last
  // row, 2.
  const struct {
    int asked;
    int selected;
  } moves[] = {{1, 1}, {3, 0}, {-1, 2}, {2, 2}};
  for (const auto& move : moves) {
    pane_->SelectSnapshotAt(move.asked);
    EXPECT_EQ(move.selected, pane_->GetSelectedSnapshot()) << move.asked;
  }
  pane_->ClearSnapshots();
  EXPECT_EQ(0, list.GetItemCount());
  EXPECT_EQ(0, pane_->GetSnapshotCount());
}

TEST_F(DlgPaneEventRowsTest, SendResultsBecomeSystemEventsAndClearingReturnsTheRows) {
  CVehicleBase* vehicle = eventtest::AddVehicle("Sender");
  // The result carries just a device id, and the event text must begin with the vehicle's name, so
  // the pane has to find the vehicle by its device.
  const int devId = vehicle->GetMainDevice()->GetDevId();
  const struct {
    int result;
    int action;
    int alarm;
  } cases[] = {{0, 3, 0}, {49, 1, 1}, {7, 9, 1}};
  for (const auto& c : cases) {
    auto* result = new SendResultInfo{c.result, devId, c.action, {0, 0}};
    pane_->SendMessage(WM_PANE_EVENT_SEND_RESULT, reinterpret_cast<WPARAM>(result));
    // Row 0 is the event just added. Result 0 gives a plain event, the other two results are
    // marked as alarms.
    EXPECT_EQ(c.alarm, pane_->GetRow(0).nAlarm) << c.result;
    EXPECT_EQ(0, pane_->GetRow(0).strText.Find(L"Sender(")) << c.result;
  }
  EXPECT_EQ(3, pane_->GetRowCount());
  // Taken while the three events are still listed, so clearing must raise it by exactly three;
  // fewer would mean rows lost to the pool.
  const int free = CDlgPaneEvent::EventPool().GetFreeCount();
  pane_->SendMessage(WM_COMMAND, CDlgPaneEvent::ID_CLEAR_EVENTS);
  EXPECT_EQ(0, pane_->GetRowCount());
  EXPECT_EQ(0, pane_->GetList(CDlgPaneEvent::LIST_EVENT).GetItemCount());
  EXPECT_EQ(free + 3, CDlgPaneEvent::EventPool().GetFreeCount());
}

}  // namespace
