/*
 * Builds the HTML text of the tips shown for a vehicle or a single device. FormatVehicleTip finds
 * the vehicle that owns the device, then appends labelled items to one growing string:
 * measurements, driver, position, status, temperatures, alarms and the extra blocks. AppendItem
 * writes its value as it is, so names and other free text have to be escaped before they reach it,
 * and only once. In track mode the time and the position are taken from the passed state instead
 * of the owner. FormatDeviceTip makes a shorter tip from the device and state alone, without the
 * owner lookup.
 */
#include "VehicleTip.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "AlarmInfoCache.h"
#include "CodeText.h"
#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DevStatusText.h"
#include "GPSAddreeParseManager.h"
#include "Language.h"
#include "RecordText.h"
#include "SvrVersion.h"
#include "UnitText.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"

namespace {

constexpr int kLineBreakFrom = 26;
constexpr int kAlarmListLineChars = 45;
constexpr size_t kTicketBlock = 512;
constexpr size_t kDriverBlock = 276;
// Room for a whole tip at once: a vehicle's tip runs to a few hundred characters.
constexpr int kTipChars = 1024;
const wchar_t kLineBreak[] = L"<br/>";

// Alarm type of each extended alarm bit; -1 is not shown.
const int kExtendedAlarmTypes[64] = {
    2,   11,  -1,  201, 202, 203, 204, 205, 206, 207, 208, 209, 220, 221, 222, -1, -1, -1, 210, 14, 211, 212,
    213, 214, 215, 216, 217, 8,   218, 223, 219, 6,   4,   5,   10,  230, 228, 49, 229, -1, -1, -1, -1, -1,
    -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1, -1, -1, -1, -1, -1};

CString Escaped(const CString& text) { return EscapeTipHtml(text); }

// The time, the company and the mileage share a line with the item after them.
constexpr int kSameLineLabels[] = {16112, 39789, 39631};

// Appended piece by piece: a tip is made for every vehicle put on the map.
void AppendItem(CString& tip, const CString& label, const CString& value, bool sameLine) {
  tip += L"<span class =\"b\">";
  tip += label;
  tip += L": </span>";
  tip += value;
  tip += sameLine ? L"&nbsp&nbsp&nbsp&nbsp&nbsp" : kLineBreak;
}

void AddItem(CString& tip, int labelId, const CString& value) {
  const bool sameLine =
      std::find(std::begin(kSameLineLabels), std::end(kSameLineLabels), labelId) != std::end(kSameLineLabels);
  AppendItem(tip, LangText(labelId), value, sameLine);
}

// The result can be null, and callers test for it before they use the vehicle.
CVehicleBase* OwnerOf(CDevBase* device) {
  const int devId = device->GetDevId();
  return CVMgrVehicle::GetInstance()->FindOwner(&devId);
}

// Has to accept a null owner, because FormatVehicleTip takes the measurements before it tests the
// owner. Then, as in track mode, the time in the state is used.
CString TipTime(const _GPSVehicleState* state, CVehicleBase* owner, bool trackMode) {
  tagPackedTime time = state->Gps.Time;
  if (owner != nullptr && !trackMode) {
    DWORD packed = 0;
    owner->GetGpsTime(&packed);
    time.value = packed;
  }
  return FormatSystemTime(PackedTimeToSystemTime(time));
}

// Track mode gives "travelled/total", for example 12 km travelled before the total mileage of the
// state; otherwise the total stands alone.
CString MileageValue(const _GPSVehicleState* state, bool trackMode, float travelledKm, bool totalMileageOnly) {
  if (!trackMode || totalMileageOnly) return GetMileageText(*state);
  CString value;
  value.Format(L"%s/%s", FormatDistance(travelledKm, false).GetString(), GetMileageText(*state).GetString());
  return value;
}

void AppendMeasurements(CString& tip, const _GPSVehicleState* state, CDevBase* device, CVehicleBase* owner,
                        bool trackMode, float travelledKm, bool totalMileageOnly) {
  const _GPSVehicleGps& gps = state->Gps;
  AddItem(tip, 16112, TipTime(state, owner, trackMode));
  AddItem(tip, 20007, GetSpeedDirectionText(*state));
  if (gps.nAltitude != 0) {
    CString altitude;
    altitude.Format(L"%d%s", gps.nAltitude, LangText(69510).GetString());
    AddItem(tip, 20088, altitude);
  }
  CString heading;
  // The heading is the low 9 bits; BuildStatusBlock reads the network type from bits 12 to 15 of
  // the same field. For 0x305A the heading is 0x5A = 90 and the network type is 3.
  heading.Format(L"%d", static_cast<int>(gps.uHeading & 0x1FF));
  AddItem(tip, 20076, heading);
  if (gps.uMileage != 0) AddItem(tip, 39631, MileageValue(state, trackMode, travelledKm, totalMileageOnly));
  // Fuel starts at bit 14, so the shift drops the lower 14 bits: 409600 >> 14 gives 25.
  const int fuel = static_cast<int>(gps.uSpeedFuel >> 14);
  AddItem(tip, 39665, GetFuelText(&fuel));
  if (device->HasModule9()) AddItem(tip, 84501, FormatRpmSpeed(*state));
  // Kept as the last measurement: its label stays on the same line, and AppendDriver then either
  // fills that line or ends it.
  const CString company = device->GetVehicleCompany();
  if (!company.IsEmpty()) AddItem(tip, 39789, Escaped(company));
}

// Empty only when the directory lookup fails, since a found entry gets at least the bracketed
// phone part. AppendDriver relies on this to decide whether to fall back.
CString DirectoryDriver(CVehicleBase* owner) {
  CString name, phone;
  if (!CConfigSelvoINI::GetInstance()->GetDriverInfo(owner->GetMainDevIdnoText(), name, phone)) return CString();
  CString driver = Escaped(name);
  driver.AppendFormat(L"(%s: %s)", LangText(39791).GetString(), Escaped(phone).GetString());
  return driver;
}

// The driver directory first where it is shown; a vehicle it does not list
// keeps its own driver.
void AppendDriver(CString& tip, CDevBase* device, CVehicleBase* owner) {
  if (CConfigSelvoINI::GetInstance()->IsShowSearchDriverInfo()) {
    const CString driver = DirectoryDriver(owner);
    if (!driver.IsEmpty()) {
      AddItem(tip, 26019, driver);
      return;
    }
  }
  // On version 2 the owner's text 2 comes first, and GetDriverName fills in when it is empty.
  CString driver = CSvrVersion::IsVersion2() ? owner->GetText2() : CString();
  if (driver.IsEmpty()) driver = owner->GetDriverName();
  if (!driver.IsEmpty()) {
    driver = Escaped(driver);
    const CString phone = device->GetDriverPhone();
    if (!phone.IsEmpty()) driver.AppendFormat(L"(%s: %s)", LangText(39791).GetString(), Escaped(phone).GetString());
    AddItem(tip, 26019, driver);
  } else if (!device->GetVehicleCompany().IsEmpty() && tip.Right(5) != kLineBreak) {
    tip += kLineBreak;
  }
}

CString PositionValue(const _GPSVehicleState* state, CVehicleBase* owner, bool trackMode) {
  CString position;
  if (trackMode) {
    CGPSAddreeParseManager::GetInstance()->GetKnownAddress(state->Gps.nLongitude, state->Gps.nLatitude, position);
  } else {
    position = owner->GetPositionText();
  }
  // An empty address, whether from the address manager or the owner, falls back to the position
  // text made from the state.
  return position.IsEmpty() ? GetPositionText(*state) : Escaped(position);
}

struct StatusBlock {
  CString status, alarm, extra;
};

CString OnlineWord(bool online, bool trackMode) { return LangText(online || trackMode ? 20012 : 19994); }

StatusBlock BuildStatusBlock(const _GPSVehicleState* state, CDevBase* device, CVehicleBase* owner, bool online,
                             bool trackMode) {
  StatusBlock block;
  block.status = OnlineWord(online, trackMode);
  CString cached;
  CAlarmInfoCache::GetInstance()->GetText(cached, owner->GetMainDevIdnoText(), CAlarmInfoCache::KIND_39);
  // Joined unescaped, because FormatVehicleTip escapes the finished status as a whole; escaping
  // here too would show entities as text.
  if (!cached.IsEmpty()) block.status += L"," + cached;
  block.status += L", " + GetNetTypeText((state->Gps.uHeading >> 12) & 0xF);
  FormatVehicleStatus(&state->Gps, device, block.status, block.alarm, block.extra, false);
  return block;
}

// Two devices that agree on video: the first block shows the first device,
// with its own online state and GPS state.
StatusBlock BuildFirstBlock(const _GPSVehicleState* state, CDevBase* device, CVehicleBase* owner, bool trackMode) {
  if (owner->GetDeviceCount() < 2 || !owner->DevicesAgreeOnVideo()) {
    return BuildStatusBlock(state, device, owner, owner->IsOnline() != 0, trackMode);
  }
  CDevBase* first = owner->GetDeviceAt(1);
  // Without a device at that index the block is built from the device passed in, with that
  // device's own GPS and online state.
  if (first == nullptr) first = device;
  return BuildStatusBlock(first->GetGpsState(), first, owner, first->IsOnline() != 0, trackMode);
}

void AppendTemperatures(CString& tip, const _GPSVehicleState* state, CDevBase* device) {
  if (!device->IsRecorderType()) return;
  const int count = GetDeviceTempSensorCount(device);
  if (count <= 0) return;
  CString value;
  // The first sensor's name serves as the item label, so only later sensors carry a name inside
  // the value. Sensors A and B give the label A and a value of the first temperature, then "B:"
  // and the second.
  for (int n = 0; n < count; ++n) {
    if (n > 0) value += Escaped(device->GetTempSensorName(n)) + L":";
    value += FormatTemperature(state->Gps.sTempSensor[n]) + L"&nbsp;&nbsp;&nbsp;&nbsp;";
  }
  AppendTipItem(tip, Escaped(device->GetTempSensorName(0)), value);
}

CString ChannelNames(CDevBase* device, uint32_t mask) {
  CString names;
  // Bit n stands for channel index n, so a mask of 5 lists the names of channels 0 and 2. Names
  // are escaped here, so the finished list must not be escaped again.
  for (int n = 0; n < 32; ++n) {
    if (mask & (1u << n)) AppendStatusPart(names, Escaped(device->GetChannelName(n)), L",");
  }
  return names;
}

CString StorageNames(uint16_t mask) {
  CString names;
  for (int n = 0; n < 16; ++n) {
    if ((mask & (1u << n)) == 0) continue;
    CString name;
    // Bits 0 to 11 are numbered 1 to 12 under the first name and bits 12 to 15 restart at 1 under
    // the second: bit 11 gives 12, bit 12 gives 1 and bit 15 gives 4.
    name.Format(n < 12 ? L"主存储器%d" : L"灾备存储器%d", n < 12 ? n + 1 : n - 11);
    AppendStatusPart(names, name, L",");
  }
  return names;
}

CString BehaviourDetails(uint8_t flags, uint8_t level) {
  CString details;
  if (flags & 1) details += L"疲劳,";
  if (flags & 2) details += L"打电话,";
  if (flags & 4) details += L"抽烟,";
  // Drops the comma after the last behaviour before the level is added: flags 3 with level 2 give
  // "疲劳,打电话(疲劳等级:2)". With no flag set, only the level remains.
  details.TrimRight(L',');
  details.AppendFormat(L"(疲劳等级:%d)", level);
  return details;
}

// The block as it came from the server: alarm bits at 0 and 4, channel masks at
// 8 and 12, storage mask at 16, behaviour flags at 18, fatigue level at 20.
struct ExtendedAlarmBlock {
  uint8_t raw[24];

  explicit ExtendedAlarmBlock(const CVehicleBase::ExtInfo24& block) {
    // The copy below takes a full 24 bytes, so a change in the size of the source struct has to
    // stop the build.
    static_assert(sizeof(block) == sizeof(raw));
    memcpy(raw, &block, sizeof(raw));
  }
  template <typename T>
  T At(size_t offset) const {
    T value;
    // Copying the bytes avoids alignment and aliasing trouble at any offset. The offset is not
    // checked, so offset plus the size of T must stay within 24.
    memcpy(&value, raw + offset, sizeof(value));
    return value;
  }
};

CString ExtendedAlarmList(CVehicleBase* owner, CDevBase* device) {
  const ExtendedAlarmBlock block(owner->GetExtInfo24());
  // The second word is widened before the shift, as shifting a 32-bit value by 32 is undefined. It
  // supplies bits 32 to 63, so its lowest bit selects table entry 32, which is type 4.
  const uint64_t bits = block.At<uint32_t>(0) | (static_cast<uint64_t>(block.At<uint32_t>(4)) << 32);
  CString list;
  for (int bit = 0; bit < 64; ++bit) {
    const int type = kExtendedAlarmTypes[bit];
    if (type < 0 || (bits & (uint64_t{1} << bit)) == 0) continue;
    list += GetAlarmTypeText(type);
    // Types 4, 5, 10 and 49 carry details from their own part of the block, added after a colon.
    if (type == 4) list += L":" + ChannelNames(device, block.At<uint32_t>(8));
    if (type == 5) list += L":" + ChannelNames(device, block.At<uint32_t>(12));
    if (type == 10) list += L":" + StorageNames(block.At<uint16_t>(16));
    if (type == 49) list += L":" + BehaviourDetails(block.At<uint8_t>(18), block.At<uint8_t>(20));
    list += L",";
  }
  list.TrimRight(L',');
  return list;
}

void InsertBreaksEvery(CString& text, int chars) {
  // Inserted breaks count towards the next step: 100 characters with a step of 45 become lines of
  // 45, 40 and 15. The step must be larger than the 5 characters of a break, or the text grows as
  // fast as the position and the loop never ends. A text of exactly one step gets no break.
  for (int at = chars; at < text.GetLength(); at += chars) text.Insert(at, kLineBreak);
}

void AppendExtraBlocks(CString& tip, CVehicleBase* owner, CDevBase* device) {
  const CString ticket = DecodeRecordText(reinterpret_cast<const char*>(owner->GetExtInfo512()), kTicketBlock,
                                          static_cast<int>(kTicketBlock));
  if (!ticket.IsEmpty()) AddItem(tip, 84202, Escaped(ticket));
  const CVehicleBase::ExtInfo276 driverBlock = owner->GetExtInfo276();
  const CString driver = DecodeRecordText(reinterpret_cast<const char*>(driverBlock.data), kDriverBlock,
                                          static_cast<int>(kDriverBlock));
  if (!driver.IsEmpty()) AppendTipItem(tip, L"驾驶员", Escaped(driver));
  CString alarms = ExtendedAlarmList(owner, device);
  if (alarms.IsEmpty()) return;
  InsertBreaksEvery(alarms, kAlarmListLineChars);
  // Passed without Escaped, which would turn the breaks just inserted into visible text.
  AppendTipItem(tip, L"报警", alarms);
}

}  // namespace

CString EscapeTipHtml(const CString& text) {
  CString escaped;
  // One pass over the source, so the ampersand of an entity just written is not escaped again. A
  // second call would do that, turning "&lt;" into "&amp;lt;".
  for (int n = 0; n < text.GetLength(); ++n) {
    switch (text[n]) {
      case L'&': escaped += L"&amp;"; break;
      case L'<': escaped += L"&lt;"; break;
      case L'>': escaped += L"&gt;"; break;
      case L'"': escaped += L"&quot;"; break;
      case L'\'': escaped += L"&#39;"; break;
      default: escaped += text[n]; break;
    }
  }
  return escaped;
}

void AppendTipItem(CString& tip, const CString& label, const CString& value) {
  // Only the label text is known here, so it is compared with the translated same-line labels to
  // get the layout AddItem picks by id.
  const bool sameLine = std::any_of(std::begin(kSameLineLabels), std::end(kSameLineLabels),
                                    [&label](int id) { return label == LangText(id); });
  AppendItem(tip, label, value, sameLine);
}

void InsertTipLineBreak(CString& text) {
  // Adds at most one break, after the first comma at index 26 or later; a comma at 30 puts it at
  // 31. Entities contain no comma, so the break cannot split one in escaped text.
  const int comma = text.Find(L',', kLineBreakFrom);
  if (comma >= 0) text.Insert(comma + 1, kLineBreak);
}

void FormatDriverInfoText(CDevBase* device, CString& text) {
  // Cleared first, so a null device or a missing owner leaves an empty text, which
  // FormatVehicleTip takes as nothing to show.
  text.Empty();
  CVehicleBase* owner = device != nullptr ? OwnerOf(device) : nullptr;
  if (owner == nullptr) return;
  const CString driver = owner->GetText2();
  if (!driver.IsEmpty()) {
    const CString phone = owner->GetDriverPhone();
    if (phone.IsEmpty()) {
      text.Format(L"%s:%s", LangText(84209).GetString(), Escaped(driver).GetString());
    } else {
      text.Format(L"%s:%s(%s: %s)", LangText(84209).GetString(), Escaped(driver).GetString(),
                  LangText(39791).GetString(), Escaped(phone).GetString());
    }
  }
  const CString details[3] = {owner->GetText3(), owner->GetText4(), owner->GetText5()};
  const int labels[3] = {84210, 84211, 84212};
  for (int n = 0; n < 3; ++n) {
    if (details[n].IsEmpty()) continue;
    // The comma is written only when something precedes it. With no driver and only texts 3 and 5
    // set, the result is the first label with text 3, a comma, then the third label with text 5.
    text.AppendFormat(text.IsEmpty() ? L"%s(%s)" : L",%s(%s)", LangText(labels[n]).GetString(),
                      Escaped(details[n]).GetString());
  }
}

void SplitAtBlanks(const CString& text, CStringArray& out) {
  out.RemoveAll();
  int start = 0;
  CString piece = text.Tokenize(L" ", start);
  // Tokenize sets start to -1 once no piece is left, so the test comes before the add. Runs of
  // blanks yield no empty pieces, and a blank or empty text leaves the array empty.
  while (start >= 0) {
    out.Add(piece);
    piece = text.Tokenize(L" ", start);
  }
}

void FormatVehicleTip(CString& out, const _GPSVehicleState* state, CDevBase* device, bool trackMode,
                      float travelledKm, bool totalMileageOnly) {
  out.Empty();
  // Has to follow Empty, which releases the buffer.
  out.Preallocate(kTipChars);
  // State and device must not be null here, as both are dereferenced without a test;
  // FormatRecorderStatusText checks them before it calls.
  CVehicleBase* owner = OwnerOf(device);
  AppendMeasurements(out, state, device, owner, trackMode, travelledKm, totalMileageOnly);
  if (owner == nullptr) {
    // Discards the measurements already added, so a device without an owner gets no tip at all.
    out.Empty();
    return;
  }
  AppendDriver(out, device, owner);
  AddItem(out, 27109, PositionValue(state, owner, trackMode));
  // The same test as in BuildFirstBlock, so a status line added below describes the passed device
  // with the owner's online state. A change to one test needs the same change in the other.
  const bool oneBlock = owner->GetDeviceCount() < 2 || !owner->DevicesAgreeOnVideo();
  const StatusBlock first = BuildFirstBlock(state, device, owner, trackMode);
  if (oneBlock) {
    CString line = Escaped(first.status);
    AppendStatusPart(line, Escaped(first.extra), L",");
    InsertTipLineBreak(line);
    AddItem(out, 27035, line);
  }
  AppendTemperatures(out, state, device);
  if (CSvrVersion::IsVersion2() && !trackMode) {
    CString driverInfo;
    FormatDriverInfoText(device, driverInfo);
    // Already escaped by FormatDriverInfoText, so it goes in as it is.
    if (!driverInfo.IsEmpty()) AddItem(out, 84214, driverInfo);
  }
  if (!first.alarm.IsEmpty()) {
    // Escaped before the break and the font tag are added, so that both survive as markup.
    CString alarm = Escaped(first.alarm);
    InsertTipLineBreak(alarm);
    CString wrapped;
    wrapped.Format(L"<font color=#ff0000>%s</font>", alarm.GetString());
    AddItem(out, 26018, wrapped);
  }
  AppendExtraBlocks(out, owner, device);
}

CString FormatDeviceTip(const _GPSVehicleState* state, CDevBase* device, bool useStatePosition) {
  CString tip;
  if (state == nullptr || device == nullptr) return tip;
  AddItem(tip, 16112, FormatSystemTime(PackedTimeToSystemTime(state->Gps.Time)));
  const CString own = device->GetPositionText();
  // The device's own position text is used only when the caller does not ask for the state's
  // position and the text is not empty.
  AddItem(tip, 27109, useStatePosition || own.IsEmpty() ? GetPositionText(*state) : Escaped(own));
  // Status words are numbered from 1 in the function names but from 0 in the array, so status 3 is
  // index 2 and status 2 is index 1.
  AddItem(tip, 70222, GetStatus3ServiceText(static_cast<unsigned>(state->Gps.nStatus[2])));
  CString alarms;
  AppendStatus2AlarmTexts(static_cast<unsigned>(state->Gps.nStatus[1]), alarms);
  if (!alarms.IsEmpty()) AddItem(tip, 26018, Escaped(alarms));
  // The order here is the order of the items in the tip; empty ones are skipped.
  const std::pair<int, CString> details[] = {{20055, device->GetSimText()},
                                             {39791, device->GetDriverPhone()},
                                             {20056, device->GetDriverName()},
                                             {39793, device->GetDevText()}};
  for (const auto& [label, text] : details) {
    if (!text.IsEmpty()) AddItem(tip, label, Escaped(text));
  }
  return tip;
}

void FormatRecorderStatusText(CString& out, const _GPSVehicleState* state, CDevBase* device, bool trackMode,
                              float travelledKm, bool totalMileageOnly) {
  out.Empty();
  // For a device that is not a recorder the output stays empty, so old text in it never remains.
  if (state == nullptr || device == nullptr || !device->IsRecorderType()) return;
  FormatVehicleTip(out, state, device, trackMode, travelledKm, totalMileageOnly);
}
