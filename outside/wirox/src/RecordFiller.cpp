#include "RecordFiller.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ScramSha256.h"

namespace wirox {

namespace {

const rapidjson::Value* Member(const rapidjson::Value& object, const char* name) {
  if (!object.IsObject()) return nullptr;
  auto found = object.FindMember(name);
  return found == object.MemberEnd() ? nullptr : &found->value;
}

double Real(const rapidjson::Value& object, const char* name) {
  const rapidjson::Value* value = Member(object, name);
  return value != nullptr && value->IsNumber() ? value->GetDouble() : 0.0;
}

uint32_t Scaled(const rapidjson::Value& object, const char* name, double factor) {
  double value = Real(object, name) * factor;
  // A value the record cannot hold is unknown (0), as the status readers take it.
  if (!(value > 0) || value >= 4294967295.0) return 0;
  return static_cast<uint32_t>(value);
}

int32_t ScaledSigned(const rapidjson::Value& object, const char* name, double factor) {
  double value = Real(object, name) * factor;
  if (!std::isfinite(value) || value >= 2147483647.0 || value <= -2147483648.0) return 0;
  return static_cast<int32_t>(value);
}

template <class T>
void Put(char* record, size_t offset, T value) {
  std::memcpy(record + offset, &value, sizeof(T));
}

template <class T>
T Get(const char* record, size_t offset) {
  T value;
  std::memcpy(&value, record + offset, sizeof(T));
  return value;
}

void PutBits(char* record, size_t offset, uint32_t value, int low, int width) {
  uint32_t word = Get<uint32_t>(record, offset);
  uint32_t mask = (width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u)) << low;
  word = (word & ~mask) | ((value << low) & mask);
  Put(record, offset, word);
}

bool IsUtf8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// How much of a text fits in `limit` bytes without cutting a character in two: the texts are
// UTF-8 when the caller asked for it (or the code page is UTF-8), else in the ANSI code page.
size_t WholeCharacters(const char* text, size_t length, size_t limit) {
  if (length <= limit) return length;
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, static_cast<int>(length), nullptr, 0) > 0) {
    size_t cut = limit;
    while (cut > 0 && IsUtf8Continuation(text[cut])) --cut;
    return cut;
  }
  size_t cut = 0;
  while (cut < limit) {
    const size_t step = IsDBCSLeadByte(static_cast<BYTE>(text[cut])) ? 2 : 1;
    if (cut + step > limit) break;
    cut += step;
  }
  return cut;
}

// Copies at most `limit` bytes of a string member, whole characters only; the field keeps its zeros.
void Text(const rapidjson::Value& object, const char* name, char* field, size_t limit) {
  const rapidjson::Value* value = Member(object, name);
  if (value == nullptr || !value->IsString()) return;
  const size_t length = WholeCharacters(value->GetString(), value->GetStringLength(), limit);
  std::memset(field, 0, limit);
  std::memcpy(field, value->GetString(), length);
}

// A company name longer than its 15 bytes: the first 15 as they come, the
// next 27 at most (whole characters) in the record's continuation.
void CompanyContinuation(const rapidjson::Value& object, char* record) {
  constexpr size_t kHead = 15;
  constexpr size_t kContinuation = 27;
  const rapidjson::Value* value = Member(object, "vehicle_company");
  if (value == nullptr || !value->IsString() || value->GetStringLength() <= kHead) return;
  const char* text = value->GetString();
  std::memcpy(record + 748, text, kHead);
  const size_t length = WholeCharacters(text, value->GetStringLength(), kHead + kContinuation);
  if (length > kHead) std::memcpy(record + 829, text + kHead, length - kHead);
}

void TextOf(std::string_view text, char* field, size_t limit) {
  text.copy(field, limit);  // an empty view may have no data pointer at all
}

int NameList(const rapidjson::Value& object, const char* name, char* slots, int slotCount) {
  const rapidjson::Value* value = Member(object, name);
  if (value == nullptr || !value->IsArray()) return 0;
  int count = static_cast<int>(value->Size());
  for (int i = 0; i < count && i < slotCount; ++i) {
    const rapidjson::Value& entry = (*value)[i];
    if (!entry.IsString()) continue;
    std::memcpy(slots + i * 16, entry.GetString(), std::min<size_t>(entry.GetStringLength(), 15));
  }
  return count;
}

std::string NumberList(int count) {
  std::string list;
  for (int i = 1; i <= count; ++i) {
    if (i > 1) list += ',';
    list += std::to_string(i);
  }
  return list.size() > 39 ? list.substr(0, 39) : list;
}

// The numbers of a time written exactly "yyyy-mm-dd hh:mm:ss", as every
// push has it, read without the cost of a formatted scan.
bool ReadPlainTime(std::string_view text, unsigned* parts) {
  static constexpr char kForm[] = "dddd-dd-dd dd:dd:dd";
  if (text.size() < sizeof(kForm) - 1) return false;
  unsigned number = 0;
  int part = 0;
  for (size_t i = 0; i < sizeof(kForm) - 1; ++i) {
    if (kForm[i] != 'd') {
      if (text[i] != kForm[i]) return false;
      parts[part++] = number;
      number = 0;
    } else if (text[i] < '0' || text[i] > '9') {
      return false;
    } else {
      number = number * 10 + static_cast<unsigned>(text[i] - '0');
    }
  }
  parts[part] = number;
  return true;
}

// "yyyy-mm-dd hh:mm:ss" into the packed time word; 0 when malformed.
uint32_t PackedTime(const rapidjson::Value& object, const char* name) {
  const rapidjson::Value* value = Member(object, name);
  if (value == nullptr || !value->IsString()) return 0;
  unsigned parts[6];
  if (!ReadPlainTime(std::string_view(value->GetString(), value->GetStringLength()), parts)) {
    std::string text(value->GetString(), std::min<size_t>(value->GetStringLength(), 63));
    if (std::sscanf(text.c_str(), "%4u-%2u-%2u %2u:%2u:%2u", &parts[0], &parts[1], &parts[2], &parts[3], &parts[4],
                    &parts[5]) != 6) {
      return 0;
    }
  }
  const unsigned year = parts[0], month = parts[1], day = parts[2], hour = parts[3], minute = parts[4],
                 second = parts[5];
  if (year < 2000 || year > 2063) return 0;
  return (year - 2000) | (month & 0xF) << 6 | (day & 0x1F) << 10 | (hour & 0x1F) << 15 | (minute & 0x3F) << 20 |
         (second & 0x3F) << 26;
}

// Bytes 32 to 103 of a _GPSVehicleState from a "state" object, written at `gps`.
void StatePart(const rapidjson::Value& state, char* gps) {
  PutBits(gps, 4, Scaled(state, "speed", 10), 0, 14);
  PutBits(gps, 4, Scaled(state, "fuel", 100), 14, 18);
  Put(gps, 8, Scaled(state, "mileage", 1000));
  PutBits(gps, 12, Scaled(state, "odometerReadings", 10), 16, 14);
  PutBits(gps, 12, static_cast<uint32_t>(RecordFiller::Int(state, "angle")), 0, 9);
  PutBits(gps, 12, static_cast<uint32_t>(RecordFiller::Int(state, "mapType")), 9, 3);
  PutBits(gps, 12, static_cast<uint32_t>(RecordFiller::Int(state, "networkType")), 12, 4);
  PutBits(gps, 12, static_cast<uint32_t>(RecordFiller::Int(state, "devChnType")), 30, 2);
  Put(gps, 48, RecordFiller::Int(state, "altitude"));
  Put(gps, 52, RecordFiller::Int(state, "parkingTime"));
  Put(gps, 64, static_cast<int16_t>(RecordFiller::Int(state, "obdRpm")));
  Put(gps, 66, static_cast<int16_t>(RecordFiller::Int(state, "obdSpeed")));
  PutBits(gps, 68, static_cast<uint32_t>(RecordFiller::Int(state, "dataContent")), 4, 10);
  if (const rapidjson::Value* loc = Member(state, "loc")) {
    Put(gps, 40, ScaledSigned(*loc, "lng", 1000000));
    Put(gps, 44, ScaledSigned(*loc, "lat", 1000000));
  }
  static const char* const kSensors[] = {"sensor0", "sensor1", "sensor2", "sensor3"};
  static const char* const kStatus[] = {"status0", "status1", "status2", "status3"};
  if (const rapidjson::Value* sensors = Member(state, "qorviTempSensors")) {
    for (int i = 0; i < 4; ++i) Put(gps, 32 + 2 * i, static_cast<int16_t>(RecordFiller::Int(*sensors, kSensors[i])));
  }
  if (const rapidjson::Value* status = Member(state, "qorviStatus")) {
    for (int i = 0; i < 4; ++i) Put(gps, 16 + 4 * i, RecordFiller::Int(*status, kStatus[i]));
  }
  Put(gps, 0, PackedTime(state, "dateTime"));
}

void StateExPart(const rapidjson::Value& stateEx, char* gps) {
  if (Member(stateEx, "nGPSSatelliteCount") != nullptr) {
    PutBits(gps, 68, static_cast<uint32_t>(RecordFiller::Int(stateEx, "nGPSSatelliteCount")), 4, 10);
  }
  PutBits(gps, 68, Scaled(stateEx, "GpsHDOP", 100), 22, 10);
}

bool StateAndEx(const rapidjson::Value& object, char* gps) {
  const rapidjson::Value* state = Member(object, "state");
  const rapidjson::Value* stateEx = Member(object, "stateEx");
  if (state != nullptr && state->IsObject()) StatePart(*state, gps);
  if (stateEx != nullptr && stateEx->IsObject()) StateExPart(*stateEx, gps);
  return state != nullptr || stateEx != nullptr;
}

std::vector<std::string> SplitList(const rapidjson::Value& object, const char* name) {
  std::vector<std::string> items;
  const rapidjson::Value* value = Member(object, name);
  if (value == nullptr || !value->IsString()) return items;
  std::string text(value->GetString(), value->GetStringLength());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    items.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

// A Base64 member copied to `out` only when it decodes to exactly `size` bytes.
void Base64Member(const rapidjson::Value& object, const char* name, char* out, size_t size) {
  const rapidjson::Value* text = Member(object, name);
  if (text == nullptr || !text->IsString()) return;
  const std::optional<std::string> bytes =
      wiroxwire::ScramSha256::Base64Decode(std::string(text->GetString(), text->GetStringLength()));
  if (bytes && bytes->size() == size) std::memcpy(out, bytes->data(), size);
}

// The head of both map-tab forms, and their 32 attribute bytes (radius,
// coordinate type, modify flag, WiFi attributes, parameter bytes, short
// parameter) at `attributes`: all zero unless the server sent exactly 32.
void MapHead(const rapidjson::Value& object, char* record, char* attributes) {
  Put(record, 0, RecordFiller::Int(object, "id"));
  Put(record, 4, RecordFiller::Int(object, "type"));
  Put(record, 8, RecordFiller::Int(object, "areaType"));
  Put(record, 12, RecordFiller::Int(object, "param"));
  Put(record, 16, RecordFiller::Int(object, "share"));
  Text(object, "name", record + 20, 31);
  Base64Member(object, "attrs", attributes, kMapTabAttributesSize);
}

}  // namespace

int32_t RecordFiller::Int(const rapidjson::Value& object, const char* name) {
  const rapidjson::Value* value = Member(object, name);
  if (value == nullptr) return 0;
  if (value->IsInt()) return value->GetInt();
  if (value->IsUint()) return static_cast<int32_t>(value->GetUint());
  return 0;
}

void RecordFiller::AppInfo(const rapidjson::Value& object, char* record) {
  std::memset(record, 0, kAppInfoSize);
  Put(record, 0, Int(object, "build"));
  Put(record, 4, Int(object, "webPort"));
  Text(object, "webHost", record + 8, 127);
  Text(object, "secondHost", record + 136, 159);
  record[296] = static_cast<char>(Int(object, "utf8"));
  Put(record, 300, Int(object, "clientVersion"));
}

bool RecordFiller::VehicleInfo(const rapidjson::Value& object, char* record) {
  std::memset(record, 0, kVehicleInfoSize);
  if (!object.IsObject() || !object.HasMember("id") || !object.HasMember("idno") || !object.HasMember("name")) {
    return false;
  }
  Put(record, 0, Int(object, "id"));
  Text(object, "idno", record + 4, 31);
  Text(object, "name", record + 36, 31);
  Text(object, "sim_card", record + 68, 15);
  Put(record, 84, Int(object, "device_type"));
  Put(record, 88, Int(object, "device_sub_type"));
  Put(record, 92, Int(object, "group_id"));
  Put(record, 96, Int(object, "online"));
  Put(record, 100, Int(object, "module"));
  record[104] = static_cast<char>(Int(object, "channel_count"));
  record[105] = static_cast<char>(Int(object, "icon"));
  Text(object, "remark", record + 106, 93);
  const char* bytes[] = {"protocol", "audio_codec", "disk_type", "factory_type", "factory_device_type"};
  for (int i = 0; i < 5; ++i) record[200 + i] = static_cast<char>(Int(object, bytes[i]));
  record[206] = static_cast<char>(Int(object, "map_valid"));
  record[207] = static_cast<char>(Int(object, "map_type"));
  Put(record, 208, Int(object, "lng"));
  Put(record, 212, Int(object, "lat"));
  record[216] = static_cast<char>(Int(object, "pay_enable"));
  record[217] = static_cast<char>(Int(object, "pay_period"));
  record[218] = static_cast<char>(Int(object, "pay_month"));
  record[219] = static_cast<char>(Int(object, "pay_delay_day"));
  Put(record, 220, Int(object, "pay_begin"));
  record[224] = static_cast<char>(Int(object, "device_status"));
  Text(object, "reserve", record + 225, 6);
  const rapidjson::Value* mdvr = Member(object, "mdvr");
  if (mdvr == nullptr) return true;
  if (mdvr->IsObject()) {
    int channels = NameList(*mdvr, "channel_names", record + 236, 12);
    record[104] = static_cast<char>(channels);
    record[232] = static_cast<char>(NameList(*mdvr, "io_names", record + 492, 8));
    record[233] = static_cast<char>(NameList(*mdvr, "temperature_sensor_names", record + 620, 4));
  } else {
    record[104] = 0;
  }
  record[234] = static_cast<char>(Int(object, "plate_color"));
  const char* texts[] = {"vehicle_color", "vehicle_band", "vehicle_type", "vehicle_use",
                         "vehicle_company", "driver_name", "driver_telephone", "serial_number"};
  for (int i = 0; i < 8; ++i) Text(object, texts[i], record + 684 + 16 * i, 15);
  CompanyContinuation(object, record);
  Put(record, 812, Int(object, "driver_id"));
  return true;
}

bool RecordFiller::GroupInfo(const rapidjson::Value& object, char* record) {
  std::memset(record, 0, kGroupInfoSize);
  if (!object.IsObject() || !object.HasMember("id") || !object.HasMember("parent_id") || !object.HasMember("name")) {
    return false;
  }
  Put(record, 0, Int(object, "id"));
  Text(object, "name", record + 4, 31);
  Put(record, 36, Int(object, "parent_id"));
  Text(object, "remark", record + 40, 63);
  return true;
}

bool RecordFiller::DeviceInfo(const rapidjson::Value& device, const char* vehicle, char* record) {
  std::memset(record, 0, kDeviceInfoSize);
  if (!device.IsObject() || !device.HasMember("idno")) return false;
  Put(record, 0, Int(device, "id"));
  std::memcpy(record + 4, vehicle + 4, 31);  // the owning vehicle's IDNO
  Text(device, "idno", record + 36, 31);
  Text(device, "sim_card", record + 68, 15);
  TextOf(NumberList(Int(device, "channel_count")), record + 84, 39);
  std::string io = NumberList(Int(device, "io_count"));
  TextOf(io, record + 124, 39);
  TextOf(io, record + 164, 39);
  TextOf(NumberList(Int(device, "sensor_count")), record + 204, 39);
  Put(record, 244, Int(device, "module"));
  Put(record, 248, Int(device, "device_type"));
  Put(record, 252, Int(device, "device_sub_type"));
  record[256] = static_cast<char>(Int(device, "main"));
  Put(record, 264, Int(device, "online"));
  std::memcpy(record + 276, vehicle + 232, 624);
  return true;
}

bool RecordFiller::VehicleState(std::string_view idno, const rapidjson::Value& object, char* record) {
  std::memset(record, 0, kVehicleStateSize);
  TextOf(idno, record, 31);
  if (!StateAndEx(object, record + 32)) return false;
  PutBits(record, 100, static_cast<uint32_t>(Int(object, "online")) & 1u, 0, 1);
  return true;
}

bool RecordFiller::VehicleStateEx(std::string_view idno, const rapidjson::Value& object, char* record) {
  std::memset(record, 0, kVehicleStateExSize);
  if (!VehicleState(idno, object, record)) return false;
  PutBits(record, 100, 1, 0, 1);
  if (const rapidjson::Value* stateEx = Member(object, "stateEx")) {
    Text(*stateEx, "ICCID", record + 104, 31);
    Put(record, 136, Real(*stateEx, "GpsHDOP"));
    Put(record, 144, Int(*stateEx, "nGPSSatelliteCount"));
  }
  return true;
}

bool RecordFiller::VehicleAlarm(std::string_view idno, const rapidjson::Value& data, char* record) {
  std::memset(record, 0, kVehicleAlarmSize);
  const rapidjson::Value* alarms = Member(data, "alarms");
  if (alarms == nullptr) return false;
  TextOf(idno, record, 32);
  StatePart(data, record + 68);
  Put(record, 140, Get<uint32_t>(record, 68));
  Put(record, 424, Get<uint32_t>(record, 68));
  if (alarms->IsArray() && !alarms->Empty()) {
    const rapidjson::Value& alarm = (*alarms)[0];
    Text(alarm, "guid", record + 32, 35);
    Put(record, 144, static_cast<int16_t>(Int(alarm, "alarmType")));
    Put(record, 146, static_cast<int16_t>(Int(alarm, "alarmInfo")));
    Put(record, 148, Int(alarm, "param0"));
    Put(record, 152, Int(alarm, "param1"));
    Put(record, 156, Int(alarm, "param2"));
    Put(record, 160, Int(alarm, "param3"));
    Text(alarm, "desc", record + 164, 255);
    Put(record, 420, static_cast<int16_t>(Int(alarm, "srcAlarmType")));
    Text(alarm, "imgFile", record + 428, 255);
    // A confirmed alarm of the urgent-alarm query: handled, confirmed by the platform.
    if (Int(alarm, "handleStatus") != 0) record[687] = 3;
    Put(record, 688, Int(alarm, "attachKey"));
    Text(alarm, "reserve", record + 694, 53);
  }
  return true;
}

bool RecordFiller::DriveStatus(const rapidjson::Value& object, char* record) {
  std::memset(record, 0, kDriveStatusSize);
  if (!object.IsObject() || !object.HasMember("idno")) return false;
  Text(object, "idno", record, 31);
  Text(object, "text2", record + 32, 63);
  Text(object, "text3", record + 96, 31);
  Text(object, "text4", record + 128, 63);
  Text(object, "text5", record + 192, 255);
  Text(object, "text1", record + 448, 259);
  return true;
}

bool RecordFiller::ExtState(std::string_view idno, const rapidjson::Value& object, char* record) {
  std::memset(record, 0, kExtStateSize);
  int type = Int(object, "type");
  if (type < 1 || type > 4) return false;
  TextOf(idno, record, 31);
  Put(record, 36, type);
  if (type == 2) {
    const rapidjson::Value* value = Member(object, "value");
    uint64_t number = value != nullptr && value->IsUint64() ? value->GetUint64() : 0;
    Put(record, 40, number);
  } else {
    static const size_t kPayload[] = {0, 260, 24, 512, 276};
    Text(object, "text", record + 40, kPayload[type] - 1);
  }
  return true;
}

bool RecordFiller::MapTabShort(const rapidjson::Value& object, char* record) {
  std::memset(record, 0, kMapTabShortSize);
  if (!object.IsObject() || !object.HasMember("id")) return false;
  MapHead(object, record, record + 638);
  Text(object, "lng", record + 52, 255);
  Text(object, "lat", record + 308, 255);
  Text(object, "color", record + 564, 9);
  Text(object, "text", record + 574, 63);
  return true;
}

bool RecordFiller::MapTabLong(const rapidjson::Value& object, char* record) {
  if (!MapTabShort(object, record)) return false;
  std::memset(record + kMapTabShortSize, 0, kMapTabLongSize - kMapTabShortSize);
  Text(object, "lng", record + 672, 109999);
  Text(object, "lat", record + 110672, 109999);
  return true;
}

void RecordFiller::UserMapConfig(const rapidjson::Value& object, char* record) {
  std::memset(record, 0, kUserMapConfigSize);
  Base64Member(object, "mapConfig", record, kUserMapConfigSize);
}

// As many pairs as a coordinate list of the long form could hold.
constexpr size_t kMapObjectMaxPoints = 110000 / 2;

size_t RecordFiller::MapObject(const rapidjson::Value& object, std::string* record) {
  if (!object.IsObject() || !object.HasMember("id")) return 0;
  std::vector<std::string> lngs = SplitList(object, "lng");
  std::vector<std::string> lats = SplitList(object, "lat");
  size_t pairs = std::min({lngs.size(), lats.size(), kMapObjectMaxPoints});
  record->assign(kMapObjectSize + pairs * 8, '\0');
  char* bytes = record->data();
  MapHead(object, bytes, bytes + 126);
  Text(object, "color", bytes + 52, 9);
  Text(object, "text", bytes + 62, 63);
  if (Int(object, "type") == 10) Put(bytes, 200, Int(object, "number"));
  Put(bytes, 204, static_cast<int32_t>(pairs));
  for (size_t i = 0; i < pairs; ++i) {
    Put(bytes, kMapObjectSize + i * 8, std::strtof(lngs[i].c_str(), nullptr));
    Put(bytes, kMapObjectSize + i * 8 + 4, std::strtof(lats[i].c_str(), nullptr));
  }
  return record->size();
}

}  // namespace wirox
