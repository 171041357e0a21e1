/*
 * Fills fixed-size _GPS records from JSON. One group of readers takes rapidjson values, another
 * takes CDevListVehicleReader elements; both offer Int and ReadText under the same names, so
 * templates such as ReadPayment serve either source. Int and Real give 0 for a missing or
 * unsuitable number, whereas a missing text leaves its field as it was, so what the record held
 * before the call matters. The vehicle, device, change and group readers test their required
 * members first and return false before writing anything.
 */
#include "GpsJsonReaders.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "DevListVehicleReader.h"

namespace gpsjson {

namespace {

// Gives null both for a missing member and for a value that is no object, on which FindMember must
// not be called. Callers therefore test only the pointer.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* name) {
  if (!object.IsObject()) return nullptr;
  auto member = object.FindMember(name);
  return member == object.MemberEnd() ? nullptr : &member->value;
}

// Unsigned values above the int range wrap, so 4294967295 becomes -1 and a 32-bit word keeps its
// bits. Reals, numbers that need 64 bits, booleans and quoted numbers give 0.
int IntOf(const rapidjson::Value* value) {
  if (value == nullptr) return 0;
  if (value->IsInt()) return value->GetInt();
  if (value->IsUint()) return static_cast<int>(value->GetUint());
  return 0;
}

// A text of `textLength` bytes into a field of `size` bytes: at most `limit`
// bytes of it, the rest zero.
void CopyCutText(const char* text, size_t textLength, char* field, size_t size, size_t limit) {
  // With a limit of 4 and two three-byte characters, length starts at 4; text[4] lies inside the
  // second character, so it steps back to 3 and one whole character is kept. A closing zero is
  // certain only when limit is below size: if both are equal, a full field has none.
  size_t length = std::min<size_t>({textLength, limit, size});
  // A cut text ends before the character that does not fit, never in its middle.
  if (length < textLength) {
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  memcpy(field, text, length);
  memset(field + length, 0, size - length);
}

// A name into a 16-byte slot, cut at 15 bytes as it comes.
void CopyName(const char* text, size_t textLength, char (&slot)[16]) {
  const size_t length = std::min<size_t>(textLength, 15);
  memcpy(slot, text, length);
  memset(slot + length, 0, 16 - length);
}

// A missing value or one that is no text leaves the field untouched, while an empty text fills it
// with zeros.
void ReadTextOf(const rapidjson::Value* value, char* field, size_t size, size_t limit) {
  if (value == nullptr || !value->IsString()) return;
  CopyCutText(value->GetString(), value->GetStringLength(), field, size, limit);
}

}  // namespace

int Int(const rapidjson::Value& object, const char* name) { return IntOf(Member(object, name)); }

double Real(const rapidjson::Value& object, const char* name) {
  const rapidjson::Value* value = Member(object, name);
  return value != nullptr && value->IsNumber() ? value->GetDouble() : 0.0;
}

std::string Text(const rapidjson::Value& object, const char* name) {
  const rapidjson::Value* value = Member(object, name);
  if (value == nullptr || !value->IsString()) return std::string();
  return std::string(value->GetString(), value->GetStringLength());
}

int ArraySize(const rapidjson::Value& object, const char* name) {
  const rapidjson::Value* value = Member(object, name);
  return value != nullptr && value->IsArray() ? static_cast<int>(value->Size()) : 0;
}

// The source needs no terminator within the bytes examined, since strnlen stops at the smaller of
// limit and size. Unlike ReadText, this cuts at the byte without looking for the start of a
// character.
void CopyText(char* field, size_t size, const char* text, size_t limit) {
  const size_t length = strnlen(text, limit < size ? limit : size);
  memcpy(field, text, length);
  memset(field + length, 0, size - length);
}

void ReadText(const rapidjson::Value& object, const char* name, char* field, size_t size, size_t limit) {
  ReadTextOf(Member(object, name), field, size, limit);
}

// A slot keeps the index of its array element. For ["A", 5, "C"] slot 0 gets "A", slot 1 stays as
// it was and slot 2 gets "C"; skipping the number instead would shift "C" onto the wrong index.
// Elements beyond the last slot are ignored.
void ReadNameList(const rapidjson::Value& object, const char* name, char (*slotsOut)[16], int slots) {
  const rapidjson::Value* value = Member(object, name);
  if (value == nullptr || !value->IsArray()) return;
  int slot = 0;
  for (const rapidjson::Value& element : value->GetArray()) {
    if (slot >= slots) break;
    if (element.IsString()) CopyName(element.GetString(), element.GetStringLength(), slotsOut[slot]);
    ++slot;
  }
}

}  // namespace gpsjson

namespace {

using gpsjson::Int;
using gpsjson::Real;

// A scaled real, truncated toward zero into an unsigned word; values outside
// the word (negative, not finite, too large) give 0.
uint32_t Scaled(const rapidjson::Value& object, const char* name, double factor) {
  // A speed of 36.57 with factor 10 gives 365: the remainder is dropped, not rounded.
  const double value = std::trunc(Real(object, name) * factor);
  // The negated comparison also catches NaN, for which every ordered comparison is false. The test
  // has to precede the cast, because converting a double outside the target's range is undefined.
  if (!(value >= 0.0) || value > static_cast<double>(std::numeric_limits<uint32_t>::max())) return 0;
  return static_cast<uint32_t>(value);
}

// A scaled signed real (micro-degrees); outside 32 bits gives 0.
int32_t ScaledSigned(const rapidjson::Value& object, const char* name, double factor) {
  // 12.5 degrees with factor 1000000 becomes 12500000, and -12.5 becomes -12500000.
  const double value = std::trunc(Real(object, name) * factor);
  if (!(value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())) return 0;
  return static_cast<int32_t>(value);
}

// Replaces `width` bits from `shift` upward and keeps the others. With shift 4 and width 10 the
// mask is 0x3FF0, and a value of 5 is stored as 0x50. Bits that do not fit are dropped: 512 in a
// 9-bit field becomes 0. Width 32 has its own case because shifting a 32-bit 1 by 32 is undefined.
void SetBits(uint32_t& word, int shift, int width, uint32_t value) {
  const uint32_t mask = (width == 32 ? 0xFFFFFFFFu : ((1u << width) - 1u)) << shift;
  word = (word & ~mask) | ((value << shift) & mask);
}

// All or nothing: unless all six numbers are found, gps->Time keeps its earlier value. "2024-03-05
// 08:09:10" gives six, while a date without a time gives three and is ignored.
void ReadDateTime(const rapidjson::Value& state, _GPSVehicleGps* gps) {
  const std::string text = gpsjson::Text(state, "dateTime").substr(0, 63);
  if (text.empty()) return;
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (sscanf(text.c_str(), "%04u-%02u-%02u %02u:%02u:%02u", &year, &month, &day, &hour, &minute, &second) != 6) return;
  tagPackedTime time = {};
  time.SetYear(year);
  time.SetMonth(month);
  time.SetDay(day);
  time.SetHour(hour);
  time.SetMinute(minute);
  time.SetSecond(second);
  gps->Time = time;
}

// Reads four numbered members of a nested object, such as "sensor0" to "sensor3", into whichever
// target is not null. Without the group the targets stay as they were; within a present group a
// missing number is stored as 0. The built name has to fit 15 characters, or snprintf cuts it and
// the lookup uses the shortened name.
void ReadNamedFour(const rapidjson::Value& state, const char* group, const char* pattern, int32_t* words,
                   int16_t* shorts) {
  auto member = state.FindMember(group);
  if (member == state.MemberEnd() || !member->value.IsObject()) return;
  for (int n = 0; n < 4; ++n) {
    char name[16];
    snprintf(name, sizeof(name), pattern, n);
    const int value = Int(member->value, name);
    if (words != nullptr) words[n] = value;
    if (shorts != nullptr) shorts[n] = static_cast<int16_t>(value);
  }
}

// The caller must have checked that state is an object, as ReadJsonVehicleState does. Without
// "loc" the old position stays, but a "loc" that lacks one coordinate sets that one to 0.
void ReadLocation(const rapidjson::Value& state, _GPSVehicleGps* gps) {
  auto member = state.FindMember("loc");
  if (member == state.MemberEnd() || !member->value.IsObject()) return;
  gps->nLongitude = ScaledSigned(member->value, "lng", 1000000);
  gps->nLatitude = ScaledSigned(member->value, "lat", 1000000);
}

}  // namespace

// Speed takes bits 0 to 13 of uSpeedFuel and fuel bits 14 to 31. uHeading is fully used: angle 0
// to 8, mapType 9 to 11, networkType 12 to 15, odometerReadings 16 to 29, devChnType 30 and 31. A
// new field there would overwrite one of these. A state that is no object changes nothing and
// still returns true.
bool ReadJsonVehicleState(const rapidjson::Value& state, _GPSVehicleGps* gps) {
  if (!state.IsObject()) return true;
  SetBits(gps->uSpeedFuel, 0, 14, Scaled(state, "speed", 10));
  SetBits(gps->uSpeedFuel, 14, 18, Scaled(state, "fuel", 100));
  gps->uMileage = Scaled(state, "mileage", 1000);
  SetBits(gps->uHeading, 16, 14, Scaled(state, "odometerReadings", 10));
  SetBits(gps->uHeading, 0, 9, static_cast<uint32_t>(Int(state, "angle")));
  SetBits(gps->uHeading, 9, 3, static_cast<uint32_t>(Int(state, "mapType")));
  SetBits(gps->uHeading, 12, 4, static_cast<uint32_t>(Int(state, "networkType")));
  SetBits(gps->uHeading, 30, 2, static_cast<uint32_t>(Int(state, "devChnType")));
  gps->nAltitude = Int(state, "altitude");
  gps->nParkTime = Int(state, "parkingTime");
  gps->usObdRpm = static_cast<uint16_t>(Int(state, "obdRpm"));
  gps->usObdSpeed = static_cast<uint16_t>(Int(state, "obdSpeed"));
  SetBits(gps->uLinkWord, 4, 10, static_cast<uint32_t>(Int(state, "dataContent")));
  ReadLocation(state, gps);
  ReadNamedFour(state, "qorviTempSensors", "sensor%d", nullptr, gps->sTempSensor);
  ReadNamedFour(state, "qorviStatus", "status%d", gps->nStatus, nullptr);
  ReadDateTime(state, gps);
  return true;
}

bool ReadJsonVehicleStateEx(const rapidjson::Value& stateEx, _GPSVehicleGps* gps) {
  if (!stateEx.IsObject()) return true;
  // Ten bits hold up to 1023, so a GpsHDOP of 1.25 is stored as 125 and 10.23 is the largest value
  // that fits.
  SetBits(gps->uLinkWord, 22, 10, Scaled(stateEx, "GpsHDOP", 100));
  // These are the same ten bits that ReadJsonVehicleState fills from "dataContent". The presence
  // test keeps that value when no satellite count comes; an unconditional write would replace it
  // with 0.
  if (stateEx.HasMember("nGPSSatelliteCount")) {
    SetBits(gps->uLinkWord, 4, 10, static_cast<uint32_t>(Int(stateEx, "nGPSSatelliteCount")));
  }
  return true;
}

bool ReadJsonVehicleStates(const rapidjson::Value& object, _GPSVehicleState* state) {
  if (!object.IsObject()) return false;
  auto stateMember = object.FindMember("state");
  auto stateExMember = object.FindMember("stateEx");
  const bool hasState = stateMember != object.MemberEnd();
  const bool hasStateEx = stateExMember != object.MemberEnd();
  // "state" has to be read before "stateEx", so that a satellite count there replaces the
  // "dataContent" bits and not the reverse.
  if (hasState) ReadJsonVehicleState(stateMember->value, &state->Gps);
  if (hasStateEx) ReadJsonVehicleStateEx(stateExMember->value, &state->Gps);
  // False tells the caller that neither part was present; a part that is present but no object
  // still counts.
  return hasState || hasStateEx;
}

void ReadJsonAlarmInfo(const rapidjson::Value& alarm, _GPSVehicleAlarm* record) {
  if (!alarm.IsObject()) return;
  // Narrowed to 16 bits with sign, so 65535 is stored as -1.
  record->sAlarmType = static_cast<int16_t>(Int(alarm, "alarmType"));
  record->sAlarmInfo = static_cast<int16_t>(Int(alarm, "alarmInfo"));
  record->sSrcAlarmType = static_cast<int16_t>(Int(alarm, "srcAlarmType"));
  static constexpr const char* kParams[] = {"param0", "param1", "param2", "param3"};
  for (int n = 0; n < 4; ++n) record->nParam[n] = Int(alarm, kParams[n]);
  gpsjson::ReadText(alarm, "guid", record->szGuid, sizeof(record->szGuid), 35);
  gpsjson::ReadText(alarm, "desc", record->szDesc, sizeof(record->szDesc), 255);
  gpsjson::ReadText(alarm, "imgFile", record->szImgFile, sizeof(record->szImgFile), 255);
  gpsjson::ReadText(alarm, "reserve", record->szReserve, sizeof(record->szReserve), 53);
}

bool ReadJsonVehicleAlarm(const rapidjson::Value& data, _GPSVehicleAlarm* record) {
  if (!data.IsObject()) return false;
  auto alarms = data.FindMember("alarms");
  if (alarms == data.MemberEnd()) return false;
  // The position and state members lie in the same object as "alarms". They are read first because
  // both alarm times below are copied from the time this call stores; if "dateTime" is unusable,
  // they take whatever Gps.Time held before.
  ReadJsonVehicleState(data, &record->Gps);
  record->AlarmTime = record->Gps.Time;
  record->FileTime = record->Gps.Time;
  // Only the first alarm is used. An empty array, or an "alarms" member that is no array, still
  // returns true with the state filled and the alarm's own fields unchanged.
  if (alarms->value.IsArray() && !alarms->value.Empty()) ReadJsonAlarmInfo(alarms->value[0], record);
  return true;
}

namespace {

using ElementValue = CDevListVehicleReader::Value;

// Asks only for presence: a member that is null or of another type passes, and the later reads
// then apply their own rules for it.
bool HasMembers(const rapidjson::Value& object, std::initializer_list<const char*> names) {
  if (!object.IsObject()) return false;
  for (const char* name : names) {
    if (!object.HasMember(name)) return false;
  }
  return true;
}

// Follows the rule of gpsjson::Int for the other source: anything but an integer gives 0. The
// shared templates below pick between the two by the type of their first argument.
template <size_t N>
int Int(const CDevListVehicleReader& element, const char (&name)[N]) {
  const ElementValue* value = element.Find(name);
  return value != nullptr && value->kind == ElementValue::Kind::kInteger ? value->integer : 0;
}

// Puts the rapidjson form beside the element form under one unqualified name, which the calls in
// ReadVehicleTexts rely on.
void ReadText(const rapidjson::Value& object, const char* name, char* field, size_t size, size_t limit) {
  gpsjson::ReadText(object, name, field, size, limit);
}

template <size_t N>
void ReadText(const CDevListVehicleReader& element, const char (&name)[N], char* field, size_t size, size_t limit) {
  const ElementValue* value = element.Find(name);
  if (value == nullptr || value->kind != ElementValue::Kind::kText) return;
  gpsjson::CopyCutText(value->text, value->length, field, size, limit);
}

int ArraySize(const ElementValue* value) {
  return value != nullptr && value->kind == ElementValue::Kind::kArray ? static_cast<int>(value->length) : 0;
}

void ReadNameList(const CDevListVehicleReader& element, const ElementValue* list, char (*slotsOut)[16], int slots) {
  if (list == nullptr || list->kind != ElementValue::Kind::kArray) return;
  // The smaller count bounds both sides: no item past the list's end is asked for and no slot past
  // the last is written.
  const size_t count = std::min<size_t>(list->length, static_cast<size_t>(slots));
  for (size_t slot = 0; slot < count; ++slot) {
    const ElementValue& item = element.Item(*list, slot);
    if (item.kind == ElementValue::Kind::kText) gpsjson::CopyName(item.text, item.length, slotsOut[slot]);
  }
}

// The vehicle and driver texts that the vehicle and change records share.
template <class Object, class Record>
void ReadVehicleTexts(const Object& object, Record* record) {
  ReadText(object, "vehicle_color", record->szVehiColor, 16, 15);
  ReadText(object, "vehicle_band", record->szVehiBand, 16, 15);
  ReadText(object, "vehicle_type", record->szVehiType, 16, 15);
  ReadText(object, "vehicle_use", record->szVehiUse, 16, 15);
  ReadText(object, "driver_name", record->szDriverName, 16, 15);
  ReadText(object, "driver_telephone", record->szDriverTele, 16, 15);
}

template <class Object, class Record>
void ReadPayment(const Object& object, Record* record) {
  record->ucPayEnable = static_cast<uint8_t>(Int(object, "pay_enable"));
  record->ucPayPeriod = static_cast<uint8_t>(Int(object, "pay_period"));
  // The signed bytes keep negative values: a pay_month of -1 stays -1, where an unsigned byte
  // would hold 255.
  record->cPayMonth = static_cast<int8_t>(Int(object, "pay_month"));
  record->cPayDelayDay = static_cast<int8_t>(Int(object, "pay_delay_day"));
  record->nPayBegin = Int(object, "pay_begin");
}

// The company's first 15 bytes, and the rest (up to 27 more bytes, whole
// characters) in the continuation the vehicle's company text joins back on.
void ReadCompany(const CDevListVehicleReader& element, _GPSVehicleInfo* record) {
  constexpr size_t kHead = 15;
  constexpr size_t kContinuation = 27;
  const ElementValue* value = element.Find("vehicle_company");
  if (value == nullptr || value->kind != ElementValue::Kind::kText) return;
  if (value->length <= kHead) {
    gpsjson::CopyCutText(value->text, value->length, record->szVehiCompany, sizeof(record->szVehiCompany), kHead);
    return;
  }
  // This cut may fall inside a character, whose other bytes then open the continuation, so joining
  // the two parts makes it whole again. A 50-byte text gives 15 bytes here and up to 27 of the
  // remaining 35, fewer if the last character would be split.
  memcpy(record->szVehiCompany, value->text, kHead);
  record->szVehiCompany[kHead] = 0;
  // The continuation takes 27 bytes from byte 13 of ucReserve3, so they must not be given another
  // use. When all 27 are filled no zero ends them, and a reader has to bound its length.
  char* continuation = reinterpret_cast<char*>(record->ucReserve3) + 13;
  gpsjson::CopyCutText(value->text + kHead, value->length - kHead, continuation, kContinuation, kContinuation);
}

void ReadMdvr(const CDevListVehicleReader& element, _GPSVehicleInfo* record) {
  record->ucPlateColor = static_cast<uint8_t>(Int(element, "plate_color"));
  ReadVehicleTexts(element, record);
  ReadCompany(element, record);
  ReadText(element, "serial_number", record->szSerialNumber, 16, 15);
  record->nDriverID = Int(element, "driver_id");
  // Counts and names come from the "mdvr" object; any other value gives none.
  const ElementValue* channels = element.FindInMdvr("channel_names");
  const ElementValue* ios = element.FindInMdvr("io_names");
  const ElementValue* sensors = element.FindInMdvr("temperature_sensor_names");
  // Replaces the count that ReadJsonVehicleInfo took from "channel_count". The length of the list
  // counts, including items that are no text.
  record->ucChnCount = static_cast<uint8_t>(ArraySize(channels));
  record->ucIoCount = static_cast<uint8_t>(ArraySize(ios));
  record->ucTempSensorCount = static_cast<uint8_t>(ArraySize(sensors));
  ReadNameList(element, channels, record->szChnName, 12);
  ReadNameList(element, ios, record->szIoName, 8);
  ReadNameList(element, sensors, record->szTempSensorName, 4);
}

}  // namespace

bool ReadJsonVehicleInfo(const CDevListVehicleReader& element, _GPSVehicleInfo* record) {
  // Only presence is tested, and before the first write, so a refused element leaves the record as
  // it was. An "id" of another type than integer passes and is stored as 0.
  if (element.Find("id") == nullptr || element.Find("idno") == nullptr || element.Find("name") == nullptr) return false;
  record->nID = Int(element, "id");
  ReadText(element, "idno", record->szIDNO, sizeof(record->szIDNO), 31);
  ReadText(element, "name", record->szName, sizeof(record->szName), 31);
  ReadText(element, "sim_card", record->szSimCard, sizeof(record->szSimCard), 15);
  record->nDevType = Int(element, "device_type");
  record->nDevSubType = Int(element, "device_sub_type");
  record->nGroupID = Int(element, "group_id");
  record->nOnline = Int(element, "online");
  record->nModule = Int(element, "module");
  record->ucChnCount = static_cast<uint8_t>(Int(element, "channel_count"));
  record->ucIcon = static_cast<uint8_t>(Int(element, "icon"));
  ReadText(element, "remark", record->szRemark, sizeof(record->szRemark), 93);
  record->ucProtocol = static_cast<uint8_t>(Int(element, "protocol"));
  record->ucAudioCodec = static_cast<uint8_t>(Int(element, "audio_codec"));
  record->ucDiskType = static_cast<uint8_t>(Int(element, "disk_type"));
  record->ucFactoryType = static_cast<uint8_t>(Int(element, "factory_type"));
  record->ucFactoryDevType = static_cast<uint8_t>(Int(element, "factory_device_type"));
  record->ucMapValid = static_cast<uint8_t>(Int(element, "map_valid"));
  record->ucMapType = static_cast<uint8_t>(Int(element, "map_type"));
  record->nMapLng = Int(element, "lng");
  record->nMapLat = Int(element, "lat");
  ReadPayment(element, record);
  record->ucDevStatus = static_cast<uint8_t>(Int(element, "device_status"));
  ReadText(element, "reserve", record->szReserve, sizeof(record->szReserve), 6);
  // Has to stay after the plain fields: with an "mdvr" member, ucChnCount follows the list of
  // channel names, and without one the value from "channel_count" stands.
  if (element.Find("mdvr") != nullptr) ReadMdvr(element, record);
  return true;
}

namespace {

int Int(const ElementValue& value) { return value.kind == ElementValue::Kind::kInteger ? value.integer : 0; }

void ReadText(const ElementValue& value, char* field, size_t size, size_t limit) {
  if (value.kind == ElementValue::Kind::kText) gpsjson::CopyCutText(value.text, value.length, field, size, limit);
}

// "1,2,...,n" as far as it fits the field with its terminator.
template <size_t N>
void NumberList(int count, char (&field)[N]) {
  std::string list;
  // For a field of 8 bytes and a count of 12 the loop stops at "1,2,3,4,5", nine characters, and
  // the cut leaves "1,2,3,4" and a zero. Stopping at the field size keeps a huge count from
  // building a huge text. A count of 0 or less gives an empty field.
  for (int number = 1; number <= count && list.size() < N; ++number) {
    if (number > 1) list += ',';
    list += std::to_string(number);
  }
  gpsjson::CopyCutText(list.data(), list.size(), field, N, N - 1);
}

}  // namespace

bool ReadJsonVehicleDevice(const CDevListVehicleReader::Device& device, const _GPSVehicleInfo& vehicle,
                           _GPSDeviceInfo* record) {
  // Unlike the vehicle's "idno", which only has to be present, the device's must be a text.
  if (device.idno.kind != ElementValue::Kind::kText) return false;
  record->nID = Int(device.id);
  // The last byte of szVehiIDNO is not written, so the caller should pass a zeroed record for the
  // text to end there at the latest.
  memcpy(record->szVehiIDNO, vehicle.szIDNO, sizeof(record->szVehiIDNO) - 1);
  ReadText(device.idno, record->szDevIDNO, sizeof(record->szDevIDNO), 31);
  ReadText(device.simCard, record->szSimCard, sizeof(record->szSimCard), 15);
  NumberList(Int(device.channelCount), record->szChnList);
  NumberList(Int(device.ioCount), record->szIoList);
  NumberList(Int(device.ioCount), record->szIo2List);
  NumberList(Int(device.sensorCount), record->szTempList);
  record->nModule = Int(device.module);
  record->nDevType = Int(device.deviceType);
  record->nDevSubType = Int(device.deviceSubType);
  record->ucMainDev = static_cast<uint8_t>(Int(device.main));
  record->nOnline = Int(device.online);
  // Copied by raw position, so the vehicle record has to be filled before this call. Moving or
  // resizing a field ahead of byte 232 in _GPSVehicleInfo changes what arrives here.
  memcpy(record->ucVehiPart, reinterpret_cast<const char*>(&vehicle) + 232, sizeof(record->ucVehiPart));
  return true;
}

bool ReadJsonVehicleInfoChange(const rapidjson::Value& object, _GPSVehicleInfoChange* record) {
  using gpsjson::ReadText;
  if (!HasMembers(object, {"id", "idno", "name"})) return false;
  record->nID = Int(object, "id");
  ReadText(object, "name", record->szName, sizeof(record->szName), 31);
  ReadText(object, "idno", record->szIDNO, sizeof(record->szIDNO), 31);
  // Here the name lists lie directly in the object, not under "mdvr". A missing list gives a count
  // of 0 and leaves the name slots as they were.
  record->ucChnCount = static_cast<uint8_t>(gpsjson::ArraySize(object, "channel_names"));
  record->ucIoCount = static_cast<uint8_t>(gpsjson::ArraySize(object, "io_names"));
  record->ucTempSensorCount = static_cast<uint8_t>(gpsjson::ArraySize(object, "temperature_sensor_names"));
  record->ucIcon = static_cast<uint8_t>(Int(object, "icon"));
  gpsjson::ReadNameList(object, "channel_names", record->szChnName, 12);
  gpsjson::ReadNameList(object, "io_names", record->szIoName, 8);
  gpsjson::ReadNameList(object, "temperature_sensor_names", record->szTempSensorName, 4);
  record->nGroupID = Int(object, "group_id");
  record->nOnline = Int(object, "online");
  ReadText(object, "sim_card", record->szSimCard, 16, 15);
  ReadVehicleTexts(object, record);
  record->nModule = Int(object, "module");
  ReadPayment(object, record);
  record->ucAdasProtocolType = static_cast<uint8_t>(Int(object, "adas_protocol_type"));
  return true;
}

bool ReadJsonGroupInfo(const rapidjson::Value& object, _GPSGroupInfo* record) {
  using gpsjson::ReadText;
  // "parent_id" has to be present because Int would turn a missing one into 0, which could not be
  // told from a parent_id of 0 that was sent.
  if (!HasMembers(object, {"id", "parent_id", "name"})) return false;
  record->nID = Int(object, "id");
  ReadText(object, "name", record->szName, sizeof(record->szName), 31);
  record->nParentID = Int(object, "parent_id");
  ReadText(object, "remark", record->szRemark, sizeof(record->szRemark), 63);
  return true;
}
