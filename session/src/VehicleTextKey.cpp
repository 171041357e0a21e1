#include "VehicleTextKey.h"

#include <map>
#include <string>

int VehicleTextKeyFromName(const CString& name) {
  // Built once; static initialisation is safe against concurrent first use.
  static const std::map<std::wstring, int> keys = {
      {L"IMEI", 0},           {L"IntercomEquipmentID", 1}, {L"ChipFirmwareVersion", 2}, {L"HardwareVersion", 3},
      {L"MacAddress", 4},     {L"TerminalModel", 5},       {L"FactoryID", 6},           {L"ProductSN", 7},
      {L"DevSoftwareVersion", 8}, {L"IPCModelNo", 9},      {L"IPCSoftwareVer", 10},     {L"PositionModuleVer", 11},
      {L"ICCID", 12},
  };
  auto key = keys.find(static_cast<const wchar_t*>(name));
  return key == keys.end() ? -1 : key->second;
}
