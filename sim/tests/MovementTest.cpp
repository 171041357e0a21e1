// The routes' odometers read like a working fleet's, on any day the client may
// ask about.
#include <gtest/gtest.h>

#include <cmath>

#include "Movement.h"
#include "TrackHistory.h"

namespace {

using qorvisim::Movement;

constexpr double kDay = 86400;
// 2026-12-16 on the routes' clock (seconds from 2000-01-01).
constexpr double kRecentDay = 9846 * kDay;

TEST(MovementTest, OdometersArePlausibleAndNeverRunBack) {
  const Movement movement(7);
  for (int vehicle = 0; vehicle < 50; ++vehicle) {
    const double morning = movement.At(vehicle, kRecentDay + 8 * 3600).mileageKm;
    const double evening = movement.At(vehicle, kRecentDay + 20 * 3600).mileageKm;
    EXPECT_GT(morning, 1000) << "vehicle " << vehicle;
    EXPECT_LT(evening, 2000000) << "vehicle " << vehicle << ": an odometer a device can report";
    EXPECT_LE(morning, evening) << "vehicle " << vehicle;
    EXPECT_LT(evening - morning, 12 * 130) << "vehicle " << vehicle << ": no faster than it drives";
  }
}

TEST(MovementTest, BeforeServiceTheOdometerStandsAtItsStart) {
  EXPECT_DOUBLE_EQ(1000, Movement(7).At(3, 100 * kDay).mileageKm);
}

// Over two days each vehicle's gauges follow what it does: fuel only falls
// while it drives and only rises while it stands (at a fill-up, which every
// vehicle makes), the engine turns exactly while the ACC is on, the coolant
// is warmer and the cargo colder while driving than after a long stop.
TEST(MovementTest, TheGaugesFollowTheVehiclesState) {
  const Movement movement(7);
  for (int vehicle = 0; vehicle < 20; ++vehicle) {
    SCOPED_TRACE(vehicle);
    const qorvisim::Route route = movement.RouteOf(vehicle);
    bool filledUp = false;
    qorvisim::VehicleStatus last = movement.At(route, kRecentDay);
    for (double t = kRecentDay + 30; t < kRecentDay + 2 * kDay; t += 30) {
      const qorvisim::VehicleStatus now = movement.At(route, t);
      const bool drove = last.acc && now.acc;
      if (drove) EXPECT_LE(now.fuelLitres, last.fuelLitres + 1e-9) << t;
      if (!last.acc && !now.acc) {
        EXPECT_GE(now.fuelLitres, last.fuelLitres - 1e-9) << t;
        filledUp = filledUp || now.fuelLitres > last.fuelLitres + 1;
      }
      EXPECT_GT(now.fuelLitres, 0) << t;
      EXPECT_EQ(now.engineRpm > 0, now.acc) << t;
      if (now.acc && now.speedKmh > 0) EXPECT_GT(now.engineRpm, 800) << t;
      last = now;
    }
    EXPECT_TRUE(filledUp);
    const double cycle = route.driveSeconds + route.parkSeconds;
    const double driving = std::ceil(kRecentDay / cycle) * cycle;
    const qorvisim::VehicleStatus warm = movement.At(route, driving + route.driveSeconds - 1);
    const qorvisim::VehicleStatus cooled = movement.At(route, driving + route.driveSeconds + route.parkSeconds - 1);
    EXPECT_TRUE(warm.acc);
    EXPECT_FALSE(cooled.acc);
    EXPECT_GT(warm.engineTenths, cooled.engineTenths);
    EXPECT_LT(warm.cargoTenths, cooled.cargoTenths);
  }
}

// A track point tells what the live status told at its time: the fuel, the
// network (bits 12-15 of the heading) and the storage medium (bits 8-9 of the
// first status word: 1 normal, 2 faulty).
TEST(MovementTest, TrackPointsCarryTheLiveState) {
  const Movement movement(7);
  const qorvisim::Route route = movement.RouteOf(4);
  qorvisim::TrackHistory::Query query;
  query.begin = qorvisim::TrackHistory::kRouteEpoch + static_cast<int64_t>(kRecentDay);
  query.end = query.begin + 6 * 3600;
  qorvisim::TrackHistory history(movement, route, query);
  wiroxwire::TrackPoint points[256];
  const size_t got = history.Next(points, 256);
  ASSERT_GT(got, 0u);
  for (size_t n = 0; n < got; n += 17) {
    const wiroxwire::TrackPoint& point = points[n];
    // The query stays within one day: the time of day is enough.
    const int64_t time = static_cast<int64_t>(kRecentDay) + ((point.time >> 15) & 31) * 3600 +
                         ((point.time >> 20) & 63) * 60 + ((point.time >> 26) & 63);
    const qorvisim::VehicleStatus live = movement.At(route, static_cast<double>(time));
    SCOPED_TRACE(time);
    EXPECT_EQ(point.speedFuel >> 14, static_cast<uint32_t>(std::lround(live.fuelLitres * 100)));
    EXPECT_EQ((point.heading >> 12) & 0xF, static_cast<uint32_t>(live.networkType));
    EXPECT_EQ((point.status0 >> 8) & 3, live.alarms.storageFault ? 2u : 1u);
  }
}

}  // namespace
