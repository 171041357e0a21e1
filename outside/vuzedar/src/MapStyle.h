// Colours and sizes of the map, in the manner of a clean street map.
#pragma once

#include <cstdint>

namespace vuz::style {

constexpr uint32_t kWater = 0xFFAAD3DF;
constexpr uint32_t kLand = 0xFFF2EFE9;
constexpr uint32_t kBorder = 0xFFA08CA8;
constexpr uint32_t kProvinceBorder = 0xFFC4B4C8;
constexpr uint32_t kProvinceLabel = 0xFF7A6A86;
constexpr uint32_t kCityDot = 0xFF5B5B5B;
constexpr uint32_t kCoast = 0xFF7FB0C4;
// The basemap's colours. The web map types draw the street-map palette; the
// local map draws its own, so an operator sees which map is in use.
struct BasemapPalette {
  uint32_t water, land, provinceBorder, border, coast;
};
constexpr BasemapPalette kWebPalette{kWater, kLand, kProvinceBorder, kBorder, kCoast};
constexpr BasemapPalette kLocalPalette{0xFFB9CBD6, 0xFFE4E9DC, 0xFFB7C2AE, 0xFF8C9A84, 0xFF6F93A8};

constexpr uint32_t kLabel = 0xFF4A4A4A;
constexpr uint32_t kLabelHalo = 0xE6FFFFFF;
constexpr uint32_t kPanel = 0xF2FFFFFF;
constexpr uint32_t kPanelBorder = 0xFFB8BCC4;
constexpr uint32_t kAccent = 0xFF2563EB;
constexpr uint32_t kSelection = 0xFFF59E0B;
constexpr uint32_t kCluster = 0xFF2563EB;
constexpr uint32_t kText = 0xFF1F2937;

// Vehicle colours by icon image: offline, online, alarm, parked, other.
// Vehicle colours by the image the client passes (its list images): 0 moving,
// 1 offline, 2 no valid position, 3 alarm, 9 stopped with ACC on, 10 stopped
// with ACC off, 11 IO state; images without a colour of their own are drawn
// as moving.
constexpr uint32_t kVehicleColours[] = {0xFF16A34A, 0xFF9CA3AF, 0xFFCA8A04, 0xFFDC2626, 0xFF16A34A, 0xFF16A34A,
                                        0xFF16A34A, 0xFF16A34A, 0xFF16A34A, 0xFF2563EB, 0xFF9333EA, 0xFFEA580C};

constexpr int kVehicleRadius = 7;
constexpr int kClusterCell = 64;
constexpr int kButtonSize = 28;

}  // namespace vuz::style
