// The routes' odometers read like a working fleet's, on any day the client may
// ask about.
#include <gtest/gtest.h>

#include "Movement.h"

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

}  // namespace
