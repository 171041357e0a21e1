/*
 * Tests the UAE boundary query across the library's life cycle. A single test walks through the
 * states in order because they are shared by the whole process, and its first question needs the
 * library not to be initialised yet.
 */
#include <gtest/gtest.h>

#include "Zonvex.h"

namespace {

struct UaeCase {
  double longitude;
  double latitude;
  bool inside;
};

// The last case is the first with its coordinates exchanged, so swapped arguments would show.
const UaeCase kUaeCases[] = {
    {55.27, 25.20, true},  {54.37, 24.45, true},   {55.76, 24.21, true},   {56.33, 25.12, true},
    {58.4, 23.6, false},   {51.53, 25.29, false},  {56.24, 26.18, false},  {25.20, 55.27, false},
};

constexpr unsigned char kUntouched = 0xAA;

// Returns the byte even after a failure, so the caller can see that it stayed untouched.
unsigned char Ask(double longitude, double latitude, int expectedResult) {
  unsigned char inside = kUntouched;
  EXPECT_EQ(LIBVORNIK_IsInUAE(longitude, latitude, &inside), expectedResult);
  return inside;
}

TEST(UaeBoundary, AnswersOnlyWhileInitialised) {
  EXPECT_EQ(Ask(55.27, 25.20, 1), kUntouched);

  ASSERT_EQ(LIBVORNIK_Initialize(), 0);
  for (const UaeCase& c : kUaeCases) EXPECT_EQ(Ask(c.longitude, c.latitude, 0), c.inside ? 1 : 0) << c.longitude;

  ASSERT_EQ(LIBVORNIK_Initialize(), 0);  // a second call builds a fresh boundary
  EXPECT_EQ(Ask(55.27, 25.20, 0), 1);

  ASSERT_EQ(LIBVORNIK_Free(), 0);
  EXPECT_EQ(Ask(55.27, 25.20, 1), kUntouched);

  ASSERT_EQ(LIBVORNIK_Initialize(), 0);
  EXPECT_EQ(Ask(54.37, 24.45, 0), 1);
  ASSERT_EQ(LIBVORNIK_Free(), 0);
}

}  // namespace
