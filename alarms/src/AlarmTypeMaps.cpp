/*
 * The fixed table of alarm bits and alarm types, loaded into two maps so that either number can be
 * looked up from the other. The maps are empty until InitAlarmTypeMaps has run, and each lookup
 * before that gives -1.
 */
#include "AlarmTypeMaps.h"

#include <utility>

std::map<int, int> g_mapAlarmBitToType;
std::map<int, int> g_mapAlarmTypeToBit;

namespace {

// (bit, type); bits 15 to 17 have none, the last six map a type to itself.
constexpr std::pair<int, int> kBitTypePairs[] = {
    {0, 2},     {1, 11},    {2, 49},    {3, 201},   {4, 202},   {5, 203},   {6, 204},   {7, 205},   {8, 206},
    {9, 207},   {10, 208},  {11, 209},  {12, 220},  {13, 221},  {14, 222},  {18, 210},  {19, 14},   {20, 211},
    {21, 212},  {22, 213},  {23, 214},  {24, 215},  {25, 216},  {26, 217},  {27, 8},    {28, 218},  {29, 223},
    {30, 219},  {238, 238}, {239, 239}, {306, 306}, {243, 243}, {244, 244}, {245, 245}};
static_assert(sizeof(kBitTypePairs) / sizeof(kBitTypePairs[0]) == 34);

}  // namespace

void InitAlarmTypeMaps() {
  for (const auto& [bit, type] : kBitTypePairs) {
    // No bit or type occurs twice, so the maps are exact inverses: bit 19 gives 14 and type 14
    // gives 19.
    g_mapAlarmBitToType.emplace(bit, type);
    g_mapAlarmTypeToBit.emplace(type, bit);
  }
}

int LookupAlarmMap(const std::map<int, int>& map, int key) {
  const auto found = map.find(key);
  return found != map.end() ? found->second : -1;
}
