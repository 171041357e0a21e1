// The recent vehicle alarms pop-up: which rows the alarm plug-ins let in and
// where the list sits.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "DevBase.h"
#include "DlgPaneVehicleAlarm.h"
#include "EventPaneFixture.h"
#include "Language.h"
#include "PluginAlarmMgr.h"
#include "VehicleBase.h"

using eventtest::AddVehicle;

namespace {

// The plug-ins find the alarm type where a record keeps it, at byte 144,
// which is byte 112 of the part they are handed.
int TypeOf(const void* alarmInfo) {
  int16_t type = 0;
  std::memcpy(&type, static_cast<const char*>(alarmInfo) + 112, sizeof(type));
  return type;
}

// Sorts first by file name and serves only type 7.
int DoorIsShown(const void* alarmInfo) { return TypeOf(alarmInfo) == 7; }
int DoorFormat(const void*, int, wchar_t* typeText, wchar_t* description, int size) {
  wcsncpy(typeText, L"Door open", static_cast<size_t>(size));
  wcsncpy(description, L"rear door", static_cast<size_t>(size));
  return 1;
}

// Serves every alarm (it lacks the filter) and names the device it was given;
// type 8 it leaves without a text.
int GeneralFormat(const void* alarmInfo, int devId, wchar_t* typeText, wchar_t*, int size) {
  if (TypeOf(alarmInfo) == 8) return 0;
  swprintf(typeText, static_cast<size_t>(size), L"Type %d of device %d", TypeOf(alarmInfo), devId);
  return 1;
}

class DlgPaneVehicleAlarmTest : public EventPaneFixture {
 protected:
  void SetUp() override {
    EventPaneFixture::SetUp();
    pane_ = std::make_unique<CDlgPaneVehicleAlarm>(&main_);
    ASSERT_TRUE(pane_->Create(CDlgPaneVehicleAlarm::IDD, &main_));
  }
  void TearDown() override {
    CPluginAlarmMgr::GetInstance()->RemovePlugin(L"libpluginalarm_door.so");
    CPluginAlarmMgr::GetInstance()->RemovePlugin(L"libpluginalarm_general.so");
    pane_->DestroyWindow();
    pane_.reset();
    EventPaneFixture::TearDown();
  }
  void InstallPlugins() {
    auto general = std::make_unique<CPluginAlarmEntity>();
    general->PA_FormatAlarmString = GeneralFormat;
    CPluginAlarmMgr::GetInstance()->AddPlugin(L"libpluginalarm_general.so", std::move(general));
    auto door = std::make_unique<CPluginAlarmEntity>();
    door->PA_IsShowAlarm = DoorIsShown;
    door->PA_FormatAlarmString = DoorFormat;
    CPluginAlarmMgr::GetInstance()->AddPlugin(L"libpluginalarm_door.so", std::move(door));
  }
  std::vector<std::vector<CString>> Rows() {
    CXListCtrl& list = pane_->GetList();
    std::vector<std::vector<CString>> rows;
    for (int row = 0; row < list.GetItemCount(); ++row) {
      rows.push_back({list.GetItemText(row, 0), list.GetItemText(row, 1), list.GetItemText(row, 2)});
    }
    return rows;
  }

  std::unique_ptr<CDlgPaneVehicleAlarm> pane_;
};

TEST_F(DlgPaneVehicleAlarmTest, OnlyAlarmsThatAPluginNamesBecomeRowsInArrivalOrder) {
  InstallPlugins();
  CVehicleBase* van = AddVehicle("Van");
  const CString idno(van->GetIdno());
  CString known;
  known.Format(L"Type 52 of device %d", van->GetMainDevice()->GetDevId());
  struct Case {
    const wchar_t* idno;
    const wchar_t* time;
    int type;
    bool listed;
  };
  const Case cases[] = {
      {idno, L"2026-12-14 08:00:01", 7, true},          // the first plug-in by file name that serves it
      {idno, L"2026-12-14 08:05:00", 8, false},         // served, but named with an empty text
      {idno, L"2026-12-14 08:10:00", 52, true},         // the general plug-in, with the device's id
      {L"NO-SUCH-DEVICE", L" 14.12. 9:00 ", 52, true},  // unknown device: id 0; the time as it came
  };
  int row = 0;
  for (const Case& c : cases) pane_->AddAlarmItem(&row, c.idno, c.time, c.type);
  EXPECT_EQ(3, row);
  const std::vector<std::vector<CString>> expected = {
      {idno, L"2026-12-14 08:00:01", L"Door open"},
      {idno, L"2026-12-14 08:10:00", known},
      {L"NO-SUCH-DEVICE", L" 14.12. 9:00 ", L"Type 52 of device 0"},
  };
  EXPECT_EQ(expected, Rows());
  pane_->ClearList();
  EXPECT_TRUE(Rows().empty());
}

TEST_F(DlgPaneVehicleAlarmTest, WithoutAlarmPluginsNothingIsListed) {
  int row = 0;
  pane_->AddAlarmItem(&row, L"ANY", L"2026-12-14 08:00:01", 7);
  EXPECT_EQ(0, row);
  EXPECT_TRUE(Rows().empty());
}

TEST_F(DlgPaneVehicleAlarmTest, ListFillsTheBodyBetweenTheBarsUnderItsTitle) {
  pane_->MoveWindow(0, 0, 420, 260);
  CRect list;
  pane_->GetList().GetWindowRect(&list);
  pane_->ScreenToClient(&list);
  CRect client;
  pane_->GetClientRect(&client);
  EXPECT_EQ(CRect(1, 30, client.right - 1, client.bottom - 10), list);
  CString title;
  pane_->GetWindowText(title);
  CString expected;
  EXPECT_EQ(CLanguage::GetInstance()->GetText(expected, 84607), title);
  EXPECT_EQ(3, pane_->GetList().GetHeaderCtrl()->GetItemCount());
}

}  // namespace
