#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "DevStatusText.h"
#include "GPSAddreeParseManager.h"
#include "qt/SimGeocoder.h"
#include "vuzedar.h"
#include "FleetTestSupport.h"
#include "StorageStateText.h"
#include "VMgrDeviceUserAlarmShield.h"
#include "VehicleTip.h"
#include "qt/ConfigSetting.h"

using fleettest::T;

namespace {

class ShieldGuard {
 public:
  explicit ShieldGuard(std::set<int> types) { CVMgrDeviceUserAlarmShield::GetInstance()->SetUserShield(types); }
  ~ShieldGuard() { CVMgrDeviceUserAlarmShield::GetInstance()->SetUserShield({}); }
};

struct StorageCase {
  const char* name;
  unsigned status1;
  short diskType;
  bool keepFlag;
  std::set<int> shielded;
  CString status;
  CString alarm;
  int problem;
};

}  // namespace

TEST(StorageStateText, Cases) {
  fleettest::UseFleetLanguage();
  const unsigned two = 1u << 28;
  const StorageCase cases[] = {
      {"bit 31 suppresses", 0x80000000u | (2u << 8), 0, false, {}, L"", L"", 0},
      {"one normal disk type 3", 1u << 8, 3, false, {}, T(63034) + L"(" + T(63030) + L")", L"", 0},
      {"one missing shielded", 0, 0, false, {39}, L"", L"", 1},
      {"one unknown", 3u << 8, 0, false, {}, L"", L"", 0},
      {"two normal", two | (1u << 8) | (1u << 29), 0, false, {},
       T(63033) + L"1(" + T(63030) + L")," + T(63033) + L"2(" + T(63030) + L")", L"", 0},
      {"second missing", two | (1u << 8), 0, false, {}, T(63033) + L"1(" + T(63030) + L")",
       T(63033) + L"2(" + T(63029) + L")", 1},
      {"disk 2 second missing kept", two | (1u << 8), 2, true, {}, T(63028) + L"(" + T(63030) + L")", L"", 0},
      {"disk 2 second missing", two | (1u << 8), 2, false, {}, T(63028) + L"(" + T(63030) + L")", L"", 1},
  };
  for (const StorageCase& c : cases) {
    ShieldGuard shield(c.shielded);
    CString status, alarm;
    int problem = 0;
    FormatStorageText(c.status1, status, alarm, c.diskType, problem, true, c.keepFlag);
    EXPECT_EQ(c.status, status) << c.name;
    EXPECT_EQ(c.alarm, alarm) << c.name;
    EXPECT_EQ(c.problem, problem) << c.name;
  }
}

TEST(DevStatusText, ShieldedTypeMovesItsItemToTheStatusText) {
  fleettest::UseFleetLanguage();
  CString status, alarm;
  AppendAlarmOrStatus(11, status, alarm, T(63025), false);
  EXPECT_EQ(T(63025), alarm);
  ShieldGuard shield({11});
  status.Empty();
  alarm.Empty();
  AppendAlarmOrStatus(11, status, alarm, T(63025), false);
  EXPECT_EQ(T(63025), status);
  EXPECT_TRUE(alarm.IsEmpty());
}

TEST(DevStatusText, SeparatorIsNotDoubled) {
  CString text = L"a,";
  AppendStatusSeparator(text, L",");
  EXPECT_EQ(CString(L"a,"), text);
  AppendStatusPart(text, L"b", L", ");
  EXPECT_EQ(CString(L"a,, b"), text);
}

TEST(DevStatusText, ParkedDeviceWithAccOn) {
  fleettest::UseFleetLanguage();
  auto fleet = fleettest::AddVehicle(fleettest::UniqueIdno("ACC"), 1, 1);
  _GPSVehicleGps gps = {};
  gps.nStatus[0] = (1 << 1) | (1 << 13);
  for (auto [park, text] : {std::pair{181, 19992}, std::pair{180, 62006}}) {
    gps.nParkTime = park;
    CString status, alarm, extra;
    FormatDeviceAccText(&gps, fleet.device, status, alarm);
    EXPECT_EQ(T(text), status) << park;
  }
}

TEST(VehicleTip, NonRecorderGetsAnEmptyTip) {
  auto fleet = fleettest::AddVehicle(fleettest::UniqueIdno("TIP"), 3, 1);
  _GPSVehicleState state = {};
  CString tip = L"old";
  FormatRecorderStatusText(tip, &state, fleet.device, false, 0, false);
  EXPECT_TRUE(tip.IsEmpty());
}

TEST(VehicleTip, LineBreakAfterTheFirstCommaFrom26AndEscaping) {
  CString line = L"0123456789,0123456789012345678,12";
  InsertTipLineBreak(line);
  EXPECT_EQ(CString(L"0123456789,0123456789012345678,<br/>12"), line);
  EXPECT_EQ(CString(L"&lt;b&gt;A&amp;B&lt;/b&gt;"), EscapeTipHtml(L"<b>A&B</b>"));
}

TEST(VehicleTip, ExtendedAlarmDetailsReadTheirOwnBytes) {
  fleettest::UseFleetLanguage();
  auto fleet = fleettest::AddVehicle(fleettest::UniqueIdno("EXT"), 1, 1);
  uint8_t raw[24] = {};
  raw[4] = (1u << (34 - 32)) | (1u << (37 - 32));  // alarm types 10 and 49
  raw[16] = 0x01;                                   // main storage 1
  raw[17] = 0x10;                                   // backup storage 1
  raw[18] = 0x02;                                   // telephone call
  raw[20] = 5;                                      // fatigue level
  CVehicleBase::ExtInfo24 block;
  memcpy(&block, raw, sizeof(raw));
  fleet.vehicle->SetExtInfo24(block);
  _GPSVehicleState state = {};
  CString tip;
  FormatRecorderStatusText(tip, &state, fleet.device, true, 0, false);
  EXPECT_NE(-1, tip.Find(L":主存储器1,灾备存储器1,")) << tip.GetString();
  EXPECT_NE(-1, tip.Find(L":打电话(疲劳等级:5)")) << tip.GetString();
}

TEST(DevStatusText, StatusWordItemBuilders) {
  fleettest::UseFleetLanguage();
  struct {
    unsigned word;
    CString items;
  } const wordCases[] = {
      {0, L""},
      {(1u << 12) | (1u << 17), T(31045) + L"," + T(31050)},
      {(1u << 15) | (1u << 16), T(31049)},
      {(1u << 13) | (1u << 14) | (1u << 15), T(31046) + L"," + T(31047) + L"," + T(31048)},
  };
  for (const auto& c : wordCases) {
    CString text;
    AppendStatusWordItems(c.word, text);
    EXPECT_EQ(c.items, text) << c.word;
  }
  CString modules;
  AppendStatus2ModuleItems((1u << 20) | (1u << 23), modules);
  EXPECT_EQ(T(84142) + L", " + T(84143) + L", " + T(84145) + L", " + T(84148) + L", " + T(84149), modules);
  EXPECT_EQ(T(20087), GetStatus2Bit19Text(1u << 19));
  EXPECT_EQ(T(20086), GetStatus2Bit19Text(1u << 18));
  const std::pair<unsigned, int> serviceCases[] = {{0, 70219}, {1, 70220}, {2, 70221}, {3, 70219}};
  for (const auto& [state, text] : serviceCases) EXPECT_EQ(T(text), GetStatus3ServiceText(state << 28)) << state;
}

TEST(DevStatusText, OtherDeviceStatusHalf) {
  fleettest::UseFleetLanguage();
  auto fleet = fleettest::AddVehicle(fleettest::UniqueIdno("OTH"), 3, 1);
  _GPSVehicleGps gps = {};
  gps.nStatus[1] = 1 | (1 << 2);
  gps.nStatus[2] = static_cast<int32_t>(2u << 28);
  CString status = L"online", alarm;
  FormatOtherDeviceStatus(&gps, fleet.device, status, alarm);
  EXPECT_EQ(L"online," + T(70221), status);
  EXPECT_EQ(T(31035) + L", " + T(31029), alarm);
}

TEST(DevStatusText, VehicleStorageTextsCoverEveryDevice) {
  fleettest::UseFleetLanguage();
  auto fleet = fleettest::AddVehicle(fleettest::UniqueIdno("STO"), 1, 1);
  CDevBase* second = fleettest::AddDevice(fleet.vehicle, fleettest::UniqueIdno("STO2"), 1, 1);
  _GPSVehicleState normal = {};
  normal.Gps.nStatus[0] = 1 << 8;
  _GPSVehicleState missing = {};
  fleet.device->GetGpsState()->Gps = normal.Gps;
  second->GetGpsState()->Gps = missing.Gps;
  CString status, alarm;
  int problem = 0;
  FormatVehicleStorageTexts(fleet.vehicle, status, alarm, problem);
  EXPECT_EQ(T(63033) + L"(" + T(63030) + L")", status);
  EXPECT_EQ(T(63033) + L"(" + T(63029) + L")", alarm);
  EXPECT_EQ(1, problem);
}

TEST(VehicleTip, DeviceTipOfOtherDevices) {
  fleettest::UseFleetLanguage();
  auto fleet = fleettest::AddVehicle(fleettest::UniqueIdno("DTIP"), 3, 1);
  _GPSVehicleState state = {};
  state.Gps.nStatus[1] = 1;
  state.Gps.nStatus[2] = static_cast<int32_t>(1u << 28);
  const CString tip = FormatDeviceTip(&state, fleet.device, true);
  for (const CString& item : {T(16112), T(27109), T(70222) + L": </span>" + T(70220),
                              T(26018) + L": </span>" + T(31035)}) {
    EXPECT_NE(-1, tip.Find(item)) << item.GetString() << " in " << tip.GetString();
  }
  state.Gps.nStatus[1] = 0;
  EXPECT_EQ(-1, FormatDeviceTip(&state, fleet.device, true).Find(T(26018)));
}

// The replay's tip never waits for the geocoder: the first tip of a point
// shows its position and asks in the background, a later one the address.
TEST(VehicleTip, TrackModeAsksTheAddressResolver) {
  fleettest::UseFleetLanguage();
  qt::SimGeocoder sim("vehicle-tip-geocoder");
  std::string error;
  ASSERT_TRUE(sim.Start(&error)) << error;
  MAP_InitLangague(L"en_US");
  auto fleet = fleettest::AddVehicle(fleettest::UniqueIdno("TRK"), 1, 1);
  _GPSVehicleState state = {};
  state.Gps.nLongitude = 2350000;  // Paris, outside the rectangle the datums shift
  state.Gps.nLatitude = 48860000;
  CGPSAddreeParseManager* resolver = CGPSAddreeParseManager::GetInstance();
  resolver->SetMapTypeOverride(1);
  resolver->OpenGeocoder();
  CString tip;
  FormatRecorderStatusText(tip, &state, fleet.device, true, 0, false);
  EXPECT_EQ(-1, tip.Find(L"France")) << "asked in the background: " << tip.GetString();
  for (int n = 0; n < 200 && tip.Find(L"France") == -1; ++n) {
    Sleep(50);
    FormatRecorderStatusText(tip, &state, fleet.device, true, 0, false);
  }
  resolver->CloseGeocoder();
  resolver->SetMapTypeOverride(-1);
  MAP_InitLangague(L"zh_CN");
  EXPECT_NE(-1, tip.Find(T(27109) + L": </span>France")) << tip.GetString();
}

TEST(VehicleTip, TwoBlocksShowTheFirstDevicesAlarms) {
  fleettest::UseFleetLanguage();
  auto fleet = fleettest::AddVehicle(fleettest::UniqueIdno("TWO"), 1, 1);
  CDevBase* second = fleettest::AddDevice(fleet.vehicle, fleettest::UniqueIdno("TWO2"), 1, 1);
  fleet.device->GetGpsState()->Gps.nStatus[1] = 1;
  _GPSVehicleState quiet = {};
  CString tip;
  FormatRecorderStatusText(tip, &quiet, second, true, 0, false);
  EXPECT_NE(-1, tip.Find(L"<font color=#ff0000>" + T(31035))) << tip.GetString();
}

// With the driver directory shown, a vehicle it does not list keeps its own
// driver in the tip; one it lists shows the directory's.
TEST(VehicleTip, AVehicleTheDriverDirectoryDoesNotListKeepsItsOwnDriver) {
  fleettest::UseFleetLanguage();
  qt::ConfigValue directory(L"CUSTOM", L"IS_SHOW_SEARCH_DRIVER_INFO", 1, 0);
  auto fleet = fleettest::AddVehicle(fleettest::UniqueIdno("DRV"), 1, 1);
  _GPSVehicleInfo info = *fleet.vehicle->GetVehicleInfo();
  std::strcpy(info.szDriverName, "Ana Lopez");
  fleet.vehicle->SetVehicleInfo(&info);
  _GPSVehicleState state = {};
  CString tip;
  FormatVehicleTip(tip, &state, fleet.device, false, 0, false);
  EXPECT_NE(-1, tip.Find(L"Ana Lopez")) << tip.GetString();
  CConfigSelvoINI::GetInstance()->SetDriverInfo(fleet.vehicle->GetMainDevIdnoText(), L"Bo Chen", L"555");
  tip.Empty();
  FormatVehicleTip(tip, &state, fleet.device, false, 0, false);
  EXPECT_NE(-1, tip.Find(L"Bo Chen")) << tip.GetString();
  EXPECT_EQ(-1, tip.Find(L"Ana Lopez"));
  CConfigSelvoINI::GetInstance()->ClearDriverInfo();
}
