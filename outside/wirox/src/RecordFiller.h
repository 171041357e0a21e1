// Fills the fixed records that the library hands to callbacks from the
// server's JSON objects, field by field at the records' offsets. Integers
// count only when they fit 32 bits, texts are cut at their field's limit and
// always end with a zero byte; a record starts cleared.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace wirox {

constexpr size_t kAppInfoSize = 324;
constexpr size_t kVehicleInfoSize = 856;
constexpr size_t kDeviceInfoSize = 960;
constexpr size_t kGroupInfoSize = 104;
constexpr size_t kVehicleStateSize = 104;
constexpr size_t kVehicleStateExSize = 1252;
constexpr size_t kVehicleAlarmSize = 748;
constexpr size_t kDriveStatusSize = 708;
constexpr size_t kExtStateSize = 552;
constexpr size_t kMapTabShortSize = 672;
constexpr size_t kMapTabLongSize = 672 + 2 * 110000;
constexpr size_t kMapObjectSize = 208;
constexpr size_t kMapTabAttributesSize = 32;
constexpr size_t kUserMapConfigSize = 144;

class RecordFiller {
 public:
  static void AppInfo(const rapidjson::Value& object, char* record);
  // False without "id", "idno" or "name".
  static bool VehicleInfo(const rapidjson::Value& object, char* record);
  static bool GroupInfo(const rapidjson::Value& object, char* record);
  // A device of a vehicle ("devs" element) on version-2 servers.
  static bool DeviceInfo(const rapidjson::Value& device, const char* vehicleRecord, char* record);
  // The state of one device from a status element or a push's "data":
  // "state" and "stateEx" members. False when neither is there.
  static bool VehicleState(std::string_view idno, const rapidjson::Value& object, char* record);
  static bool VehicleStateEx(std::string_view idno, const rapidjson::Value& object, char* record);
  // An alarm push's "data" (or a queried alarm); false without "alarms".
  static bool VehicleAlarm(std::string_view idno, const rapidjson::Value& data, char* record);
  static bool DriveStatus(const rapidjson::Value& object, char* record);
  // The user's map configuration: "mapConfig" of the user information, the
  // record in Base64; all zero when it is missing or not a whole record.
  static void UserMapConfig(const rapidjson::Value& object, char* record);
  static bool ExtState(std::string_view idno, const rapidjson::Value& object, char* record);
  // Map objects: "id", "type", "name", "color", "text", "lng" and "lat"
  // (coordinate lists, numbers separated by commas).
  static bool MapTabShort(const rapidjson::Value& object, char* record);
  static bool MapTabLong(const rapidjson::Value& object, char* record);
  // Object form: 208 bytes then the float pairs; returns the record's size (0: skipped).
  static size_t MapObject(const rapidjson::Value& object, std::string* record);
  static int32_t Int(const rapidjson::Value& object, const char* name);
};

}  // namespace wirox
