// What the simulated platform serves: companies and nested groups, vehicles
// with their devices, users with salted SCRAM verifiers and rights, alarm
// shields, map tabs, drivers and drive status. Read from and written to a
// JSON fleet file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qorvisim {

struct SimGroup {
  int id = 0;
  int parent = 0;  // 0: a company
  std::string name;
};

struct SimDevice {
  int id = 0;
  std::string idno;
  int type = 1;
  int channels = 4;
  std::vector<std::string> channelNames;
  int io = 0;
  int sensors = 0;
  int flags = 0;  // module bits
  std::string sim;
  // What the client branches its menus on besides the module bits: the
  // protocol and maker of the terminal and the kind of storage it carries.
  int protocol = 0;
  int factoryType = 0;
  int factoryDevType = 0;
  int diskType = 0;
};

// The kinds of terminal a fleet holds, each with the capabilities the client
// offers its commands and windows for. A fleet cycles through them so that
// every kind is met in any ten vehicles.
enum class DeviceKind {
  kRecorder,      // video recorder: video, snapshot, listening, talk-back
  kVideo1078,     // JT/T 1078 video terminal with the second talk-back module
  kSmsTerminal,   // text messages, oil and power control
  kMotion,        // motion detection and recording start/stop on the device
  kSpecialModel,  // the model with its own GPS interval and area upload
  kFuel,          // fuel sensor and engine speed
  kDvs,           // video server without the tracking part
  kNotice,        // terminal taking upgrade notices
  kFullRecorder,  // every module, two disks
  kTracker,       // tracking only, no video
};
constexpr int kDeviceKindCount = 10;

// Gives `device` the capabilities of `kind`.
void ApplyDeviceKind(SimDevice& device, DeviceKind kind);
DeviceKind DeviceKindOfVehicle(int vehicleId);

struct SimVehicle {
  int id = 0;
  std::string plate;
  int company = 0;
  int group = 0;
  int icon = 1;
  int driver = 0;
  std::string color, brand, kind;
  std::vector<SimDevice> devices;
};

struct SimUser {
  std::string name;
  std::string verifier;  // "salt:iterations:storedKey:serverKey"
  std::string rights;    // "1,2,611"
  int restricted = 0;
  int account = 1;
  int capability = 15;
  int company = 0;       // 0: every company
};

struct SimDriver {
  int id = 0;
  std::string name;
  std::string phone;
};

struct SimMapTab {
  int id = 0;
  int type = 1;
  std::string name, color, text, lng, lat;
  // Carried unchanged for the client: category, parameter, shared flag, a
  // circle object's radius, and the 32 attribute bytes (radius, coordinate
  // type, modify flag, WiFi attributes, parameter bytes, short parameter).
  int areaType = 0, param = 0, share = 0, number = 0;
  std::string attributes{};
};

struct Fleet {
  std::vector<SimGroup> groups;
  std::vector<SimVehicle> vehicles;
  std::vector<SimUser> users;
  std::vector<int> shields;
  std::vector<SimMapTab> mapTabs;
  std::vector<SimDriver> drivers;
  // The verifier of the password control commands must give ("salt:iterations:
  // storedKey:serverKey"); empty: the admin's account password.
  std::string controlVerifier;

  static std::optional<Fleet> Load(const std::string& path, std::string* error);
  static std::optional<Fleet> Parse(const std::string& text, std::string* error);
  std::string ToJson() const;
  bool Save(const std::string& path, std::string* error) const;

  const SimUser* FindUser(const std::string& name) const;
  // A realistic fleet of `vehicles` vehicles, the same for the same seed.
  // `adminPassword` empty: no users.
  static Fleet Generate(int vehicles, uint32_t seed, const std::string& adminPassword);
};

}  // namespace qorvisim
