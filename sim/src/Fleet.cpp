/*
 * Holds the simulated fleet's conversions: JSON text to a Fleet and back, the file on disk, and a
 * generated fleet for a given size and seed. Load reads the file and hands its text to Parse; Save
 * writes what ToJson gives, so Parse and ToJson must agree on every field name. Parse is lenient
 * with missing or mistyped fields but refuses the whole file over a bad password verifier.
 * Generate builds groups first, then drivers, then vehicles, because vehicles refer to both by id.
 */
#include "Fleet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>

#include "JsonFields.h"
#include "ScramSha256.h"

namespace qorvisim {

namespace {

using Value = rapidjson::Value;

// A missing member and one of another type both read as empty. Copying by length keeps zero bytes
// inside the text. The value passed in must be an object, which callers check first.
std::string ReadStr(const Value& object, const char* name) {
  auto member = object.FindMember(name);
  return member != object.MemberEnd() && member->value.IsString()
             ? std::string(member->value.GetString(), member->value.GetStringLength())
             : std::string();
}

// The fallback also covers numbers that are not 32-bit integers, such as 1.5 or 3000000000.
int ReadInt(const Value& object, const char* name, int fallback = 0) {
  auto member = object.FindMember(name);
  return member != object.MemberEnd() && member->value.IsInt() ? member->value.GetInt() : fallback;
}

// The shared empty array lets callers loop without a check; being static, it outlives the returned
// reference. Otherwise the reference leads into the document, which must stay alive.
const Value& Array(const Value& object, const char* name) {
  static const Value empty(rapidjson::kArrayType);
  auto member = object.FindMember(name);
  return member != object.MemberEnd() && member->value.IsArray() ? member->value : empty;
}

// Generate picks from these lists by a random number modulo their length, so adding or removing an
// entry changes the fleet that a seed gives.
const char* kProvinces[] = {"粤", "京", "沪", "浙", "苏", "鲁", "川", "鄂", "湘", "闽"};
const char* kCities[] = {"深圳", "广州", "东莞", "佛山", "杭州", "南京", "成都", "武汉"};
const char* kTrades[] = {"鹏程运输", "顺达物流", "安通客运", "华强冷链", "新城公交", "远航货运"};
const char* kEnglish[] = {"Pearl River Logistics", "Harbour Express", "Greenway Transit", "Northstar Freight"};
const char* kFleets[] = {"一车队", "二车队", "三车队", "Night Shift", "冷链组", "City Line"};
const char* kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵"};
const char* kGiven[] = {"伟", "芳", "强", "敏", "磊", "洋", "静", "军"};
const char* kChannelNames[] = {"前视", "后视", "车厢", "驾驶员", "左侧", "右侧", "Door", "Cargo"};
const char* kColors[] = {"白", "黑", "蓝", "黄", "银"};
const char* kBrands[] = {"东风", "解放", "宇通", "金龙", "Volvo"};

// Sets one bit per listed number: {0, 5, 6, 8} gives 1 + 32 + 64 + 256 = 353.
constexpr int Bits(std::initializer_list<int> bits) {
  int mask = 0;
  for (int bit : bits) mask |= 1 << bit;
  return mask;
}

// Module bits as the client reads them.
enum ModuleBit {
  kVideo = 0, kOil = 1, kPower = 2, kSms = 3, kTalk2 = 4, kSnapshot = 5, kListen = 6, kFuel = 7, kTalk = 8, kRpm = 9
};

}  // namespace

// Kinds repeat in turn over the vehicle ids, vehicle 1 having the first. The second modulo keeps
// the result in range for ids below 1, where C++ gives a negative remainder: id 0 becomes the last
// kind.
DeviceKind DeviceKindOfVehicle(int vehicleId) {
  return static_cast<DeviceKind>(((vehicleId - 1) % kDeviceKindCount + kDeviceKindCount) % kDeviceKindCount);
}

// Overwrites the six capability fields and leaves the rest, such as channels, io and sensors, as
// they were.
void ApplyDeviceKind(SimDevice& device, DeviceKind kind) {
  constexpr int kAv = Bits({kVideo, kSnapshot, kListen, kTalk});
  struct Capabilities {
    int type, flags, protocol, factoryType, factoryDevType, diskType;
  };
  // Rows are found by the enum's numeric value, so their order must follow DeviceKind; moving a
  // row alone gives its capabilities to another kind.
  static constexpr Capabilities kKinds[kDeviceKindCount] = {
      {1, kAv, 0, 0, 0, 1},
      {7, kAv | Bits({kTalk2}), 2, 0, 0, 2},
      {1, kAv | Bits({kSms, kOil, kPower}), 0, 0, 0, 1},
      {6, kAv, 1, 4, 1, 1},
      {2, Bits({kOil, kSms}), 1, 7, 2, 0},
      {1, kAv | Bits({kFuel, kRpm}), 0, 0, 0, 1},
      {3, Bits({kVideo, kSnapshot}), 0, 0, 0, 0},
      {12, kAv, 6, 0, 0, 1},
      {8, kAv | Bits({kOil, kPower, kSms, kFuel, kRpm}), 0, 0, 0, 3},
      {2, 0, 0, 0, 0, 0},
  };
  const Capabilities& c = kKinds[static_cast<int>(kind)];
  device.type = c.type;
  device.flags = c.flags;
  device.protocol = c.protocol;
  device.factoryType = c.factoryType;
  device.factoryDevType = c.factoryDevType;
  device.diskType = c.diskType;
}

// Only a file that cannot be opened is reported here; errors in its content come from Parse.
std::optional<Fleet> Fleet::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read the fleet file " + path;
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), error);
}

std::optional<Fleet> Fleet::Parse(const std::string& text, std::string* error) {
  rapidjson::Document doc;
  // The iterative parser keeps its state on the heap, so deeply nested input does not use up the
  // call stack.
  doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (doc.HasParseError() || !doc.IsObject()) {
    *error = "the fleet file is not a JSON object";
    return std::nullopt;
  }
  Fleet fleet;
  for (const Value& g : Array(doc, "groups").GetArray()) {
    if (g.IsObject()) fleet.groups.push_back({ReadInt(g, "id"), ReadInt(g, "parent"), ReadStr(g, "name")});
  }
  for (const Value& v : Array(doc, "vehicles").GetArray()) {
    if (!v.IsObject()) continue;
    // The values go by position, so their order must match the declaration order of SimVehicle's
    // fields; the same holds for the other brace lists here. A vehicle without an icon gets 1.
    SimVehicle vehicle{ReadInt(v, "id"),     ReadStr(v, "plate"), ReadInt(v, "company"),
                       ReadInt(v, "group"),  ReadInt(v, "icon", 1), ReadInt(v, "driver"),
                       ReadStr(v, "color"),  ReadStr(v, "brand"),   ReadStr(v, "kind"), {}};
    for (const Value& d : Array(v, "devices").GetArray()) {
      if (!d.IsObject()) continue;
      SimDevice device{ReadInt(d, "id"),      ReadStr(d, "idno"),  ReadInt(d, "type", 1), ReadInt(d, "channels"), {},
                       ReadInt(d, "io"),      ReadInt(d, "sensors"), ReadInt(d, "flags"), ReadStr(d, "sim")};
      // These are set by name after the brace list, which ends at the SIM field.
      device.protocol = ReadInt(d, "protocol");
      device.factoryType = ReadInt(d, "factoryType");
      device.factoryDevType = ReadInt(d, "factoryDevType");
      device.diskType = ReadInt(d, "diskType");
      for (const Value& name : Array(d, "channelNames").GetArray()) {
        if (name.IsString()) device.channelNames.emplace_back(name.GetString(), name.GetStringLength());
      }
      // A device without an IDNO is dropped.
      if (!device.idno.empty()) vehicle.devices.push_back(std::move(device));
    }
    // Checked after the devices are filtered, so a vehicle whose devices were all dropped is
    // dropped too, and each vehicle kept has at least one device.
    if (!vehicle.devices.empty()) fleet.vehicles.push_back(std::move(vehicle));
  }
  for (const Value& u : Array(doc, "users").GetArray()) {
    if (!u.IsObject()) continue;
    SimUser user{ReadStr(u, "name"),          ReadStr(u, "verifier"),   ReadStr(u, "rights"),
                 ReadInt(u, "restricted"),     ReadInt(u, "account", 1), ReadInt(u, "capability", 15),
                 ReadInt(u, "company")};
    // One user with an unusable verifier fails the whole load, unlike devices and vehicles, which
    // are skipped.
    if (!wiroxwire::ScramSha256::ParseVerifier(user.verifier)) {
      *error = "user " + user.name + " has no valid verifier";
      return std::nullopt;
    }
    fleet.users.push_back(std::move(user));
  }
  for (const Value& s : Array(doc, "shields").GetArray()) {
    if (s.IsInt()) fleet.shields.push_back(s.GetInt());
  }
  for (const Value& m : Array(doc, "mapTabs").GetArray()) {
    if (!m.IsObject()) continue;
    SimMapTab tab{ReadInt(m, "id"), ReadInt(m, "type", 1), ReadStr(m, "name"), ReadStr(m, "color"),
                  ReadStr(m, "text"), ReadStr(m, "lng"), ReadStr(m, "lat")};
    tab.areaType = ReadInt(m, "areaType");
    tab.param = ReadInt(m, "param");
    tab.share = ReadInt(m, "share");
    tab.number = ReadInt(m, "number");
    // Text that is not valid Base64 leaves the attributes empty and does not fail the load.
    tab.attributes = wiroxwire::ScramSha256::Base64Decode(ReadStr(m, "attrs")).value_or(std::string());
    fleet.mapTabs.push_back(std::move(tab));
  }
  for (const Value& d : Array(doc, "drivers").GetArray()) {
    if (d.IsObject()) fleet.drivers.push_back({ReadInt(d, "id"), ReadStr(d, "name"), ReadStr(d, "phone")});
  }
  fleet.controlVerifier = ReadStr(doc, "controlVerifier");
  // The control verifier may be absent, but one that is given must parse.
  if (!fleet.controlVerifier.empty() && !wiroxwire::ScramSha256::ParseVerifier(fleet.controlVerifier)) {
    *error = "the control password has no valid verifier";
    return std::nullopt;
  }
  return fleet;
}

// Writes the names that Parse reads. A field added to only one of the two is lost over a save and
// a load.
std::string Fleet::ToJson() const {
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
  w.SetIndent(' ', 1);
  w.StartObject();
  ObjectArray(w, "groups", groups, [&](const SimGroup& g) {
    Num(w, "id", g.id);
    Num(w, "parent", g.parent);
    Str(w, "name", g.name);
  });
  ObjectArray(w, "vehicles", vehicles, [&](const SimVehicle& v) {
    Num(w, "id", v.id);
    Str(w, "plate", v.plate);
    Num(w, "company", v.company);
    Num(w, "group", v.group);
    Num(w, "icon", v.icon);
    Num(w, "driver", v.driver);
    Str(w, "color", v.color);
    Str(w, "brand", v.brand);
    Str(w, "kind", v.kind);
    ObjectArray(w, "devices", v.devices, [&](const SimDevice& d) {
      Num(w, "id", d.id);
      Str(w, "idno", d.idno);
      Num(w, "type", d.type);
      Num(w, "channels", d.channels);
      StrArray(w, "channelNames", d.channelNames);
      Num(w, "io", d.io);
      Num(w, "sensors", d.sensors);
      Num(w, "flags", d.flags);
      Str(w, "sim", d.sim);
      Num(w, "protocol", d.protocol);
      Num(w, "factoryType", d.factoryType);
      Num(w, "factoryDevType", d.factoryDevType);
      Num(w, "diskType", d.diskType);
    });
  });
  ObjectArray(w, "users", users, [&](const SimUser& u) {
    Str(w, "name", u.name);
    Str(w, "verifier", u.verifier);
    Str(w, "rights", u.rights);
    Num(w, "restricted", u.restricted);
    Num(w, "account", u.account);
    Num(w, "capability", u.capability);
    Num(w, "company", u.company);
  });
  w.Key("shields");
  w.StartArray();
  for (int s : shields) w.Int(s);
  w.EndArray();
  ObjectArray(w, "mapTabs", mapTabs, [&](const SimMapTab& m) { MapTabFields(w, m); });
  ObjectArray(w, "drivers", drivers, [&](const SimDriver& d) {
    Num(w, "id", d.id);
    Str(w, "name", d.name);
    Str(w, "phone", d.phone);
  });
  // Left out when empty; Parse reads the missing member back as empty, so the round trip still
  // holds.
  if (!controlVerifier.empty()) Str(w, "controlVerifier", controlVerifier);
  w.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

// A fleet's users carry their verifiers: only the owner may read the file,
// from its creation on.
bool Fleet::Save(const std::string& path, std::string* error) const {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // The mode given to open counts only for a file it creates; fchmod covers an existing one, and
  // nothing is written if it fails.
  bool ok = fd >= 0 && ::fchmod(fd, 0600) == 0;
  const std::string text = ToJson();
  // One write may take only part of the text, so the loop goes on from what is done until all is
  // written or a call fails.
  for (size_t done = 0; ok && done < text.size();) {
    ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    ok = written > 0;
    if (ok) done += static_cast<size_t>(written);
  }
  // Some file systems report a write error only at close, so its result counts too. The descriptor
  // is closed after a failed write as well.
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (!ok) *error = "cannot write " + path;
  return ok;
}

// Matches the exact name. The pointer leads into the users vector and is good only until that
// changes.
const SimUser* Fleet::FindUser(const std::string& name) const {
  for (const SimUser& user : users) {
    if (user.name == name) return &user;
  }
  return nullptr;
}

// All draws come from one generator in sequence, so adding, removing or moving a draw changes the
// values drawn after it for the same seed.
Fleet Fleet::Generate(int vehicleCount, uint32_t seed, const std::string& adminPassword) {
  std::mt19937 random(seed);
  // The length comes from sizeof, so this takes real arrays only, not pointers or vectors.
  auto pick = [&](auto& list) { return list[random() % (sizeof(list) / sizeof(list[0]))]; };
  Fleet fleet;
  // Sizes grow with the fleet between fixed limits: 60 vehicles give 2 companies of 2 fleets, 5000
  // give 40 companies (100 before the limit) of 5000 / 800 = 6 fleets.
  int companies = std::max(2, std::min(40, vehicleCount / 50));
  int groupsPerCompany = std::max(2, std::min(15, vehicleCount / (companies * 20)));
  int nextGroup = 1;
  std::vector<int> leafGroups;
  std::vector<int> companyOfLeaf;
  for (int c = 0; c < companies; ++c) {
    // Companies, fleets and teams share one counter, so an id is unique among all of them; a
    // company is a group with parent 0.
    int company = nextGroup++;
    // Every fourth company has an English name with its number; the others carry a number only
    // from the seventh company on.
    std::string name = c % 4 == 3 ? std::string(pick(kEnglish)) + " Co. " + std::to_string(c + 1)
                                  : std::string(pick(kCities)) + "市" + pick(kTrades) + "有限公司" +
                                        (c >= 6 ? std::to_string(c + 1) : std::string());
    fleet.groups.push_back({company, 0, name});
    for (int g = 0; g < groupsPerCompany; ++g) {
      int group = nextGroup++;
      fleet.groups.push_back({group, company, std::string(kFleets[g % 6]) + (g >= 6 ? std::to_string(g) : "")});
      if (g % 3 == 2) {  // a nested team below every third fleet
        int team = nextGroup++;
        fleet.groups.push_back({team, group, "A班"});
        // The team takes its fleet's place among the leaves, so no vehicle is put directly into a
        // fleet that has a team.
        leafGroups.push_back(team);
      } else {
        leafGroups.push_back(group);
      }
      // Pushed once per leaf, so an index means the same leaf in both lists.
      companyOfLeaf.push_back(company);
    }
  }
  // One driver for every three vehicles and at least one, with ids from 1 without gaps.
  for (int d = 1; d <= std::max(1, vehicleCount / 3); ++d) {
    char phone[16];
    // The modulo keeps the number to eight digits, so the text is 11 characters and fits the
    // buffer with its terminator.
    std::snprintf(phone, sizeof(phone), "139%08u", static_cast<unsigned>(random() % 100000000));
    fleet.drivers.push_back({d, std::string(pick(kSurnames)) + pick(kGiven) + (random() % 2 ? pick(kGiven) : ""), phone});
  }
  const char* letters = "ABCDEFGHJKLMNPQRSTUVWXYZ";
  int nextDevice = 1;
  for (int v = 1; v <= vehicleCount; ++v) {
    // One draw chooses both the group and its company, so the two always belong together.
    size_t leaf = random() % leafGroups.size();
    SimVehicle vehicle;
    vehicle.id = v;
    char plate[32];
    // The digits are the vehicle id's last five: vehicle 7 gets 00007 and vehicle 123456 gets
    // 23456.
    std::snprintf(plate, sizeof(plate), "%s%c%05u", pick(kProvinces), letters[random() % 24],
                  static_cast<unsigned>(v % 100000));
    vehicle.plate = plate;
    vehicle.company = companyOfLeaf[leaf];
    vehicle.group = leafGroups[leaf];
    vehicle.icon = 1 + static_cast<int>(random() % 6);
    // Driver ids run from 1 to the list's size, so adding 1 to the remainder always names an
    // existing driver. Several vehicles may share one.
    vehicle.driver = fleet.drivers.empty() ? 0 : 1 + static_cast<int>(random() % fleet.drivers.size());
    vehicle.color = pick(kColors);
    vehicle.brand = pick(kBrands);
    vehicle.kind = v % 5 == 0 ? "客车" : "货车";
    // Every tenth vehicle has a second device.
    int deviceCount = v % 10 == 0 ? 2 : 1;
    for (int k = 0; k < deviceCount; ++k) {
      SimDevice device;
      device.id = nextDevice++;
      // Device ids count across all vehicles, so each IDNO is unique: device 1 gets 10000001.
      device.idno = std::to_string(10000000 + device.id);
      device.type = k == 0 ? 1 : 2;
      // From 1 to 8 channels; the upper end must not exceed the number of entries in
      // kChannelNames, which the next loop indexes by channel.
      device.channels = 1 + static_cast<int>(random() % 8);
      for (int c = 0; c < device.channels; ++c) device.channelNames.push_back(kChannelNames[c]);
      device.io = static_cast<int>(random() % 4);
      device.sensors = static_cast<int>(random() % 3);
      random();  // the draw that once gave the module bits keeps later draws as they were
      char sim[16];
      std::snprintf(sim, sizeof(sim), "138%08u", static_cast<unsigned>(device.id));
      device.sim = sim;
      // The first device's kind follows from the vehicle id, not from a draw, so consecutive
      // vehicles run through all kinds; a second device is a tracker.
      ApplyDeviceKind(device, k == 0 ? DeviceKindOfVehicle(v) : DeviceKind::kTracker);
      vehicle.devices.push_back(std::move(device));
    }
    fleet.vehicles.push_back(std::move(vehicle));
  }
  fleet.shields = {11, 49};
  // Longitudes and latitudes are parallel comma-separated lists: the first point of the second tab
  // is 113.81 with 22.62. Both lists of a tab need the same number of entries.
  fleet.mapTabs = {{1, 1, "总部停车场", "FF0000", "Head office", "114.0579", "22.5431"},
                   {2, 9, "Airport Road", "0000FF", "机场路", "113.81,113.83,113.86", "22.62,22.64,22.66"},
                   {3, 2, "物流园区", "00FF00", "Depot", "114.10,114.12,114.12,114.10", "22.60,22.60,22.62,22.62"}};
  // Without a password the fleet has no users at all. With one, the fleet keeps the verifier made
  // from it, not the password itself.
  if (!adminPassword.empty()) {
    fleet.users.push_back({"admin",
                           wiroxwire::ScramSha256::FormatVerifier(wiroxwire::ScramSha256::MakeVerifier(adminPassword)),
                           "1,2,3,4,5,6,7,8,611,612,613", 0, 1, 15, 0});
  }
  return fleet;
}

}  // namespace qorvisim
