#include "VehicleTextKey.h"

#include <algorithm>
#include <array>
#include <utility>

int VehicleTextKeyFromName(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, int>, 13> kKeys = {{
      {"IMEI", 0},           {"IntercomEquipmentID", 1}, {"ChipFirmwareVersion", 2}, {"HardwareVersion", 3},
      {"MacAddress", 4},     {"TerminalModel", 5},       {"FactoryID", 6},           {"ProductSN", 7},
      {"DevSoftwareVersion", 8}, {"IPCModelNo", 9},      {"IPCSoftwareVer", 10},     {"PositionModuleVer", 11},
      {"ICCID", 12},
  }};
  const auto key = std::find_if(kKeys.begin(), kKeys.end(), [&](const auto& entry) { return entry.first == name; });
  return key == kKeys.end() ? -1 : key->second;
}
