#include <gtest/gtest.h>

#include <set>

#include "DevStatusText.h"
#include "FleetTestSupport.h"
#include "StorageStateText.h"
#include "VMgrDeviceUserAlarmShield.h"
#include "VehicleTip.h"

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
