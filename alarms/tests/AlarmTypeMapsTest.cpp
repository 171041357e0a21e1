#include <gtest/gtest.h>

#include "AlarmTypeMaps.h"

namespace {

// The two maps are looked up apart: a number may be a key of one and a value
// of the other with another partner.
TEST(AlarmTypeMapsTest, BitsAndTypesAreLookedUpEachWay) {
  InitAlarmTypeMaps();
  EXPECT_EQ(34u, g_mapAlarmBitToType.size());
  EXPECT_EQ(34u, g_mapAlarmTypeToBit.size());
  const struct {
    const std::map<int, int>* map;
    int key;
    int partner;
  } cases[] = {
      {&g_mapAlarmTypeToBit, 11, 1},   {&g_mapAlarmBitToType, 11, 209}, {&g_mapAlarmTypeToBit, 15, -1},
      {&g_mapAlarmBitToType, 15, -1},  {&g_mapAlarmBitToType, 306, 306}, {&g_mapAlarmTypeToBit, 306, 306},
      {&g_mapAlarmBitToType, 27, 8},   {&g_mapAlarmTypeToBit, 2, 0},    {&g_mapAlarmBitToType, 30, 219},
  };
  for (const auto& c : cases) EXPECT_EQ(c.partner, LookupAlarmMap(*c.map, c.key)) << c.key;
}

}  // namespace
