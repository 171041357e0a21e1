#include <gtest/gtest.h>

#include <ctime>

#include "DevStatus.h"
#include "ModelTestSupport.h"
#include "TimeHelpers.h"
#include "xDateTime.h"

using modeltest::Packed;
using modeltest::State;

TEST(DevStatus, FirstRecordIsTakenWhateverItsTimeThenOnlyStrictlyLaterOnes) {
  CDevStatus status;
  _GPSVehicleState zeroTime = State("A", tagPackedTime{});
  zeroTime.Gps.nLongitude = 1;
  EXPECT_EQ(1, status.Update(&zeroTime, 1));
  EXPECT_EQ(1, status.GetState()->Gps.nLongitude);
  status.ClearUpdated();
  _GPSVehicleState later = State("A", Packed(2024, 5, 6, 7, 8, 9));
  EXPECT_EQ(1, status.Update(&later, 1));
  EXPECT_EQ(1, status.IsUpdated());
  EXPECT_EQ(0, status.Update(&later, 1)) << "equal time";
  _GPSVehicleState oneSecondLater = State("A", Packed(2024, 5, 6, 7, 8, 10));
  EXPECT_EQ(1, status.Update(&oneSecondLater, 1));
  EXPECT_EQ(0, status.Update(nullptr, 1));
}

TEST(DevStatus, WithoutCheckNewerAnyRecordIsTaken) {
  CDevStatus status;
  _GPSVehicleState later = State("A", Packed(2024, 5, 6, 7, 8, 9));
  later.Gps.nLongitude = 1;
  ASSERT_EQ(1, status.Update(&later, 1));
  _GPSVehicleState earlier = State("A", Packed(2024, 5, 6, 7, 8, 8));
  earlier.Gps.nLongitude = 2;
  EXPECT_EQ(1, status.Update(&earlier, 0));
  EXPECT_EQ(2, status.GetState()->Gps.nLongitude);
  EXPECT_EQ(1, status.Update(&earlier, 0)) << "an equal time too";
}

TEST(DevStatus, PositionOnlyMergeChangesOnlyPositionFields) {
  CDevStatus status;
  _GPSVehicleState full = State("DEV1", Packed(2024, 1, 1, 0, 0, 0));
  full.Gps.uSpeedFuel = (500u << 14) | 100u;
  full.Gps.uMileage = 777;
  full.Gps.uHeading = (12u << 16) | (3u << 9) | 90u;
  full.Gps.nStatus[1] = 0x22;
  full.Gps.nAltitude = 55;
  full.Gps.uLinkWord = 1;
  status.Update(&full, 1);

  _GPSVehicleState pos = State("DEV1", Packed(2024, 1, 1, 0, 0, 5));
  pos.Gps.uSpeedFuel = (9u << 14) | 200u;
  pos.Gps.uHeading = 0x9000u | (7u << 16) | 180u;
  pos.Gps.nStatus[0] = 0x3;
  pos.Gps.nStatus[1] = 0x99;
  pos.Gps.nLongitude = 1;
  pos.Gps.nLatitude = 2;
  pos.Gps.uPosExtra[0] = 3;
  pos.Gps.nAltitude = 66;
  ASSERT_EQ(1, status.Update(&pos, 1));

  const _GPSVehicleGps& held = status.GetState()->Gps;
  EXPECT_EQ(pos.Gps.Time.value, held.Time.value);
  EXPECT_EQ((500u << 14) | 200u, held.uSpeedFuel);
  EXPECT_EQ(0x9000u | (12u << 16) | (3u << 9) | 180u, held.uHeading);
  EXPECT_EQ(0x3, held.nStatus[0]);
  EXPECT_EQ(0x22, held.nStatus[1]);
  EXPECT_EQ(1, held.nLongitude);
  EXPECT_EQ(3u, held.uPosExtra[0]);
  EXPECT_EQ(777u, held.uMileage);
  EXPECT_EQ(55, held.nAltitude);
  EXPECT_EQ(1u, held.uLinkWord);
}

TEST(DevStatus, ValidityNeedsContentAndYearAndMonth) {
  CDevStatus status;
  EXPECT_EQ(1, status.IsEmpty());
  EXPECT_EQ(0, status.IsValid());
  _GPSVehicleState s = State("A", Packed(2024, 0, 1, 0, 0, 0));
  s.Gps.nLongitude = 5;
  status.Update(&s, 1);
  EXPECT_EQ(0, status.IsValid()) << "month 0";
  s.Gps.Time = Packed(2024, 2, 1, 0, 0, 0);
  status.Update(&s, 1);
  EXPECT_EQ(1, status.IsValid());
}

namespace {

struct PayCase {
  int offsetSeconds;
  int month;
  int delayDays;
  int days;
  int state;
};

class PayState : public ::testing::TestWithParam<PayCase> {};

}  // namespace

TEST_P(PayState, DaysLeftAndState) {
  const PayCase c = GetParam();
  modeltest::WithinOneSecond([&] {
    CDevStatus status;
    _GPSVehicleInfo info = {};
    info.ucPayEnable = 1;
    info.cPayMonth = static_cast<int8_t>(c.month);
    info.cPayDelayDay = static_cast<int8_t>(c.delayDays);
    info.nPayBegin = static_cast<int32_t>(modeltest::NowSeconds()) + c.offsetSeconds;
    status.UpdatePayState(info);
    int state = 0, days = 0;
    status.GetPayStateDays(&state, &days);
    EXPECT_EQ(c.days, days);
    EXPECT_EQ(c.state, state);
  });
}

INSTANTIATE_TEST_SUITE_P(DevStatus, PayState,
                         ::testing::Values(PayCase{1, 0, 0, 1, 16}, PayCase{0, 0, 0, 0, 16},
                                           PayCase{-1, 0, 0, -1, 256}, PayCase{1, 0, 8, 9, 1},
                                           PayCase{0, 0, 7, 8, 1}, PayCase{-86400 * 3, 0, 2, -2, 256}));

TEST(DevStatus, PayDisabledIsNormalAndKeepsDays) {
  CDevStatus status;
  _GPSVehicleInfo info = {};
  status.UpdatePayState(info);
  EXPECT_EQ(1, status.GetPayState());
  EXPECT_EQ(0, status.IsPayExpired());
}

TEST(DevStatus, MonthEndFromThe31stClampsToTheLastDay) {
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  SYSTEMTIME begin = {};
  begin.wYear = static_cast<WORD>(now.wYear + 2);
  begin.wMonth = 1;
  begin.wDay = 31;
  begin.wHour = 12;
  SYSTEMTIME expectedEnd = begin;
  expectedEnd.wMonth = 2;
  expectedEnd.wDay = (begin.wYear % 4 == 0 && (begin.wYear % 100 != 0 || begin.wYear % 400 == 0)) ? 29 : 28;
  modeltest::WithinOneSecond([&] {
    CDevStatus status;
    _GPSVehicleInfo info = {};
    info.ucPayEnable = 1;
    info.cPayMonth = 1;
    info.nPayBegin = static_cast<int32_t>(SystemTimeToTime(begin));
    status.UpdatePayState(info);
    SYSTEMTIME local = {};
    GetLocalTime(&local);
    const int seconds = static_cast<int>(SystemTimeDiffSeconds(expectedEnd, local));
    int state = 0, days = 0;
    status.GetPayStateDays(&state, &days);
    EXPECT_EQ(seconds / 86400 + 1, days);
  });
}
