/*
 * Checks the alarm icons on the main map: which alarms get one, how keys lead back to alarms, what
 * the balloon says and how an address arrives later. The marker manager is a process-wide object,
 * so the fixture connects it to its own host map and message window and disconnects it afterwards.
 * The host passes icon calls to a real map, and the vuzedar hook reads back their effect. An
 * address goes from the request through a callback to a posted message, and from there onto the
 * balloon when the result is applied.
 */
#include <gtest/gtest.h>

#include <afxwin.h>

#include <cstring>
#include <memory>
#include <string>

#include "AlarmMapHost.h"
#include "AlarmMarkerManager.h"
#include "GPSAddreeParseManager.h"
#include "GpsRecords.h"
#include "Language.h"
#include "LogUtility.h"
#include "PackedTime.h"
#include "qt/FleetFixture.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"
#include "qt/SimGeocoder.h"
#include "vuzedar.h"
#include "vuzedar_testhook.h"

namespace {

// Position is in millionths of a degree. Fields not set here stay zero from the memset, and a
// longitude of 0 makes an alarm without a position.
std::unique_ptr<_GPSVehicleAlarm> Alarm(int type, int lng, int lat) {
  auto alarm = std::make_unique<_GPSVehicleAlarm>();
  memset(alarm.get(), 0, sizeof(*alarm));
  strcpy(alarm->szDevIDNO, "ALARM-MAP-1");
  alarm->sAlarmType = static_cast<int16_t>(type);
  alarm->Gps.nStatus[0] = 1;  // position valid
  alarm->Gps.nLongitude = lng;
  alarm->Gps.nLatitude = lat;
  tagPackedTime time{0};
  time.SetYear(2026);
  time.SetMonth(3);
  time.SetDay(4);
  time.SetHour(8);
  time.SetMinute(9);
  time.SetSecond(10);
  alarm->AlarmTime = time;
  alarm->FileTime = time;
  return alarm;
}

class AlarmMarkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CLanguage::GetInstance()->SetLangFile(CString(GetModuleFolder()) + L"Language\\english");
    ASSERT_TRUE(main_.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600),
                               nullptr, 0));
    host_ = std::make_unique<AlarmMapHost>(main_.GetSafeHwnd());
    ASSERT_NE(host_->map_, nullptr);
    markers_->SetMainMap(host_.get());
    markers_->SetEventWnd(eventPane_.hwnd());
    // Creating the map makes calls of its own; they are dropped so that a test sees only those it
    // causes.
    vuzhook::ClearCalls();
  }
  void TearDown() override {
    // The order matters: markers are removed while the host can still delete their icons, the
    // manager then lets go of the host before it is freed, and the map is freed before its parent
    // window. Alarms a test already removed just answer 0.
    for (auto& alarm : alarms_) markers_->DelAlarmMarker(alarm.get());
    markers_->SetMainMap(nullptr);
    markers_->SetEventWnd(nullptr);
    host_.reset();
    main_.DestroyWindow();
    qt::PumpUntilIdle();
  }
  // The manager identifies an alarm by the address of its record, so records must stay alive and
  // in place until TearDown. The vector may grow, but the records behind the unique_ptrs do not
  // move.
  _GPSVehicleAlarm* Keep(std::unique_ptr<_GPSVehicleAlarm> alarm) {
    alarms_.push_back(std::move(alarm));
    return alarms_.back().get();
  }
  // Gives -1 for an alarm the manager does not know.
  int KeyOf(_GPSVehicleAlarm* alarm) { return markers_->FindAlarmKey(reinterpret_cast<intptr_t>(alarm)); }

  CAlarmMarkerManager* markers_ = CAlarmMarkerManager::GetInstance();
  CWnd main_;
  std::unique_ptr<AlarmMapHost> host_;
  qt::MessageRecorder eventPane_;
  std::vector<std::unique_ptr<_GPSVehicleAlarm>> alarms_;
};

// Type 35 appears with and without a longitude, so a missing icon there is due to the position;
// type 1 has a position but gets no icon because of its type.
TEST_F(AlarmMarkerTest, AlarmsOfFourTypesWithAPositionGetAnIcon) {
  const struct {
    int type;
    int lng;
    bool icon;
    int menuItems;
  } cases[] = {{38, 116400000, true, 2}, {35, 116410000, true, 1}, {36, 116420000, true, 1},
               {123, 116430000, true, 1}, {35, 0, false, 0},        {1, 116440000, false, 0}};
  for (const auto& c : cases) {
    _GPSVehicleAlarm* alarm = Keep(Alarm(c.type, c.lng, 39900000));
    vuzhook::ClearCalls();
    // The answer is 1 even for an alarm without icon: it tells that the alarm is new, not that
    // something was drawn.
    EXPECT_EQ(markers_->AddAlarm(alarm, nullptr, 0), 1) << c.type;
    EXPECT_EQ(markers_->AddAlarm(alarm, nullptr, 0), 0) << "known already";
    const int key = KeyOf(alarm);
    POINT at{};
    EXPECT_EQ(key > 0, c.icon) << c.type << " " << c.lng;
    EXPECT_EQ(vuzhook::VehiclePoint(host_->map_, key, &at), c.icon) << c.type;
    if (!c.icon) {
      EXPECT_TRUE(vuzhook::Calls().empty()) << "no icon and no centring for " << c.type;
      continue;
    }
    // The host notes 2 items for type 38 and 1 for the others, so this shows that the alarm type
    // reaches the map pane.
    EXPECT_EQ(host_->menus_[key], c.menuItems);
    EXPECT_EQ(vuzhook::SelectedVehicle(host_->map_), key) << "the map centres on the new alarm";
    CString lng, lat;
    EXPECT_EQ(markers_->GetAlarmPosition(key, lng, lat), 1);
    CString expectLng;
    // Six decimals are expected: 116410000 becomes 116.410000.
    expectLng.Format(L"%f", c.lng / 1000000.0);
    EXPECT_EQ(lng, expectLng);
    EXPECT_EQ(lat, L"39.900000");
  }
  CString lng, lat;
  EXPECT_EQ(markers_->GetAlarmPosition(0, lng, lat), 0) << "alarms without icon are never found";
}

// Type and position are equal, so only the record's address and the icon's key can keep the two
// apart.
TEST_F(AlarmMarkerTest, TwoAlarmsAtOnePlaceHaveTwoIconsAndGoOneByOne) {
  _GPSVehicleAlarm* first = Keep(Alarm(36, 116400000, 39900000));
  _GPSVehicleAlarm* second = Keep(Alarm(36, 116400000, 39900000));
  markers_->AddAlarm(first, nullptr, 0);
  markers_->AddAlarm(second, nullptr, 0);
  const int firstKey = KeyOf(first), secondKey = KeyOf(second);
  EXPECT_NE(firstKey, secondKey);
  EXPECT_EQ(markers_->FindAlarmByKey(secondKey), second);
  EXPECT_EQ(markers_->DelAlarmMarker(first), 1);
  EXPECT_EQ(markers_->DelAlarmMarker(first), 0) << "forgotten";
  POINT at{};
  EXPECT_FALSE(vuzhook::VehiclePoint(host_->map_, firstKey, &at));
  EXPECT_TRUE(vuzhook::VehiclePoint(host_->map_, secondKey, &at));
  EXPECT_EQ(KeyOf(first), -1);
}

TEST_F(AlarmMarkerTest, TheBalloonShowsTheAddressOnceKnownAndEscapesOutsideTexts) {
  _GPSVehicleAlarm* alarm = Keep(Alarm(35, 116400000, 39900000));
  // Without an address the balloon falls back on the coordinates, latitude first.
  const CString before = CAlarmMarkerManager::BuildAlarmBalloonHtml(alarm, nullptr);
  const CString row = L"<span class =\"b\">";
  // Found at 0, so the time is the first row of the balloon.
  EXPECT_EQ(before.Find(row + LangText(16112) + L":</span>2026-03-04 08:09:10<br/>"), 0) << before.GetString();
  EXPECT_NE(before.Find(row + LangText(27109) + L":</span>39.900000, 116.400000<br/>"), -1) << before.GetString();
  EXPECT_NE(before.Find(row + LangText(69517) + L":</span><br/>" + row + LangText(34005) + L":</span><br/>"), -1)
      << "no alarm plug-in shows this alarm: empty rows";
  // The text contains the characters that mean something in HTML; they must come out as entities
  // or they would break the balloon's markup.
  const CString address = L"Harbour Road <7> & Queen's";
  const CString after = CAlarmMarkerManager::BuildAlarmBalloonHtml(alarm, &address);
  EXPECT_NE(after.Find(LangText(27109) + L":</span>Harbour Road &lt;7&gt; &amp; Queen&#39;s<br/>"), -1)
      << after.GetString();
}

TEST_F(AlarmMarkerTest, AddressResultsReachTheEventPaneOnlyWhenFound) {
  void* const user = reinterpret_cast<void*>(intptr_t{7});
  // A first argument of 0 means nothing was found and posts no message, whatever the text. With 1
  // a null text is still posted, as an empty address.
  CAlarmMarkerManager::OnAddressCB(0, L"nothing", 0, user, markers_);
  CAlarmMarkerManager::OnAddressCB(1, nullptr, 0, user, markers_);
  qt::PumpUntilIdle();
  const auto posted = eventPane_.MessagesOf(WM_PANE_EVENT_MARKER_ALARM);
  ASSERT_EQ(posted.size(), 1u);
  // The posted result is a heap object that the receiver has to delete.
  std::unique_ptr<AlarmAddressResult> result(reinterpret_cast<AlarmAddressResult*>(posted[0].wParam));
  EXPECT_EQ(result->nUser, 7);
  EXPECT_TRUE(result->strAddress.IsEmpty());
  EXPECT_EQ(markers_->ApplyAddress(*result), nullptr) << "no alarm was asked for";

  HWND gone = nullptr;
  {
    qt::MessageRecorder closed;
    // The handle outlives its window, so posting to it fails and the callback has to free the
    // result itself.
    gone = closed.hwnd();
  }
  for (HWND target : {gone, static_cast<HWND>(nullptr)}) {
    markers_->SetEventWnd(target);
    CAlarmMarkerManager::OnAddressCB(1, L"lost", 0, user, markers_);  // nothing stays allocated
  }
  // A message posted to a null window lands in the thread's own queue, where no window would pick
  // it up; this looks for such a leftover.
  MSG stray;
  EXPECT_FALSE(PeekMessageW(&stray, nullptr, WM_PANE_EVENT_MARKER_ALARM, WM_PANE_EVENT_MARKER_ALARM, PM_REMOVE));
}

TEST_F(AlarmMarkerTest, TheSimsGeocoderAnswersTheAlarmsAddress) {
  qt::SimGeocoder sim("alarm-geocoder");
  std::string error;
  ASSERT_TRUE(sim.Start(&error)) << error;
  MAP_InitLangague(L"en_US");
  CGPSAddreeParseManager::GetInstance()->SetMapTypeOverride(1);
  CGPSAddreeParseManager::GetInstance()->OpenGeocoder();
  // Longitude 0 means no position, so there is nothing to ask for.
  _GPSVehicleAlarm* invalid = Keep(Alarm(38, 0, 48856600));
  EXPECT_EQ(markers_->RequestAddress(invalid), 0);
  _GPSVehicleAlarm* alarm = Keep(Alarm(38, 2352200, 48856600));
  EXPECT_EQ(markers_->RequestAddress(alarm), 0) << "only a known alarm is asked for";
  markers_->AddAlarm(alarm, nullptr, 0);
  EXPECT_EQ(markers_->RequestAddress(alarm), 1);
  // The answer comes asynchronously, so messages are pumped until it has been posted.
  EXPECT_TRUE(qt::PumpUntil([&] { return eventPane_.Count(WM_PANE_EVENT_MARKER_ALARM) == 1; }));
  // The geocoder, map type and language settings are shared by the whole process and would carry
  // over into later tests.
  CGPSAddreeParseManager::GetInstance()->CloseGeocoder();
  CGPSAddreeParseManager::GetInstance()->SetMapTypeOverride(-1);
  MAP_InitLangague(L"zh_CN");
  std::unique_ptr<AlarmAddressResult> result(
      reinterpret_cast<AlarmAddressResult*>(eventPane_.MessagesOf(WM_PANE_EVENT_MARKER_ALARM)[0].wParam));
  EXPECT_EQ(result->strAddress, L"France");
  vuzhook::ClearCalls();
  EXPECT_EQ(markers_->ApplyAddress(*result), alarm);
  EXPECT_EQ(vuzhook::Calls().size(), 1u) << "the icon's balloon is set again";

  // The record is forgotten, then known again as another alarm: the old answer is not its.
  markers_->DelAlarmMarker(alarm);
  EXPECT_EQ(markers_->ApplyAddress(*result), nullptr);
  *alarm = *Alarm(38, -122419400, 37774900);
  // The record sits at the same address as before, so the address alone cannot tell the two alarms
  // apart. The late answer for the place in France must not end up on the alarm at the new
  // position.
  markers_->AddAlarm(alarm, nullptr, 0);
  vuzhook::ClearCalls();
  EXPECT_EQ(markers_->ApplyAddress(*result), nullptr);
  EXPECT_TRUE(vuzhook::Calls().empty()) << "the other alarm's balloon keeps its own place";
}

}  // namespace
