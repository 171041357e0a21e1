#include "VehicleBase.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "AutoLock.h"
#include "ConfigSelvoINI.h"
#include "FlatIndex.h"
#include "GpsStateRules.h"
#include "Language.h"
#include "UnitText.h"
#include "MgrDevIcon.h"
#include "RegistryHash.h"
#include "RecordText.h"
#include "SvrVersion.h"

namespace {

constexpr int kTextIoZero = 31004;
constexpr int kTextSensor = 39600;
constexpr int kTextNoFix = 20085;
constexpr size_t kEntry = 16;
constexpr int kChannelSlots = 12;
constexpr int kSensorSlots = 4;
constexpr size_t kDvsChannelNames = 232;
constexpr size_t kCompanyContinuation = 829;
constexpr size_t kBaseNameBytes = 31;
constexpr DWORD kAddressFreshMs = 60000;
constexpr int kAddressFailuresToClear = 3;
constexpr uint32_t kStateCodeBits = 0x7u << 10;
constexpr uint32_t kRecordKindBits = 0xF000;

CVehicleModelLinks g_Links;

template <class Block>
Block CopyOrZero(const Block* block) {
  return block ? *block : Block{};
}

template <class Block>
void Store(std::unique_ptr<Block>& block, const Block& value) {
  if (block) {
    *block = value;
  } else {
    block = std::make_unique<Block>(value);
  }
}

char* At(_GPSVehicleInfo& info, size_t offset) { return reinterpret_cast<char*>(&info) + offset; }

void CopyText(char* target, const char* source, size_t size) { strncpy(target, source, size); }

// Whether a status record is the device's: the IDNOs equal regardless of case
// within the record's field. Mostly they are the same bytes, checked first.
bool IsDeviceOfRecord(const char* deviceIdno, const _GPSVehicleState& state) {
  constexpr size_t kField = sizeof(state.szDevIDNO);
  return memcmp(deviceIdno, state.szDevIDNO, kField) == 0 || strncasecmp(deviceIdno, state.szDevIDNO, kField) == 0;
}

using TextsById = std::vector<std::pair<int, CString>>;

// The key's entry, or where it goes.
template <class Texts>
auto FindKey(Texts& texts, int key) {
  return std::lower_bound(texts.begin(), texts.end(), key,
                          [](const auto& entry, int wanted) { return entry.first < wanted; });
}

}  // namespace

void CVehicleBase::SetModelLinks(const CVehicleModelLinks& links) { g_Links = links; }

struct CVehicleBase::TextExtras {
  CString address;
  CString city;
  CString texts[5];
};

struct CVehicleBase::RareBlocks {
  std::unique_ptr<TextExtras> texts;
  // Most vehicles have a few of these and none of the texts above.
  TextsById textsById;  // by key
  std::unique_ptr<ExtInfo260> ext260;
  std::unique_ptr<ExtInfo24> ext24;
  std::unique_ptr<uint8_t[]> ext512;
  std::unique_ptr<ExtInfo276> ext276;
};

CVehicleBase::CVehicleBase() { memset(&m_Info, 0, sizeof(m_Info)); }

CVehicleBase::~CVehicleBase() { m_lstDevice.clear(); }

// ---- record and identity ----

const _GPSVehicleInfo* CVehicleBase::GetVehicleInfo() { return &m_Info; }

void CVehicleBase::SetVehicleInfo(const _GPSVehicleInfo* info) {
  if (info == nullptr) return;
  char before[sizeof(m_Info.szIDNO)];
  {
    CAutoLock lock(&m_Lock);
    memcpy(before, m_Info.szIDNO, sizeof(before));
    memcpy(&m_Info, info, sizeof(m_Info));
    m_Status.UpdatePayState(m_Info);
    m_strName.Empty();
  }
  ReindexIfIdnoChanged(before);
}

void CVehicleBase::ApplyInfoChange(const _GPSVehicleInfoChange* change) {
  if (change == nullptr) return;
  CAutoLock lock(&m_Lock);
  _GPSVehicleInfo merged = m_Info;
  MergeVehicleInfoChange(merged, *change);
  SetVehicleInfo(&merged);
}

// The IDNO lives in the record; one set here stands until the next record.
void CVehicleBase::SetIdno(const char* idno) {
  char before[sizeof(m_Info.szIDNO)];
  {
    CAutoLock lock(&m_Lock);
    memcpy(before, m_Info.szIDNO, sizeof(before));
    memset(m_Info.szIDNO, 0, sizeof(m_Info.szIDNO));
    if (idno != nullptr) strncpy(m_Info.szIDNO, idno, sizeof(m_Info.szIDNO) - 1);
  }
  ReindexIfIdnoChanged(before);
}

// Runs after the vehicle lock is released: the registry's lock comes first.
void CVehicleBase::ReindexIfIdnoChanged(const char (&before)[sizeof(_GPSVehicleInfo::szIDNO)]) {
  if (!m_bIndexed.load(std::memory_order_acquire) || g_Links.IdnoChanged == nullptr) return;
  if (HasIdno(IdnoField(before))) return;
  g_Links.IdnoChanged(this);
}

std::string CVehicleBase::CopyIdno() {
  CAutoLock lock(&m_Lock);
  return std::string(IdnoField(m_Info.szIDNO));
}

void CVehicleBase::CopyIdno(char (&field)[sizeof(_GPSVehicleInfo::szIDNO)]) {
  CAutoLock lock(&m_Lock);
  memcpy(field, m_Info.szIDNO, sizeof(field));
}

bool CVehicleBase::HasIdno(std::string_view idno) {
  CAutoLock lock(&m_Lock);
  return TextKey::Matches(m_Info.szIDNO, idno);
}

void CVehicleBase::SetIndexed() { m_bIndexed.store(true, std::memory_order_release); }

const CString& CVehicleBase::NameLocked() {
  if (m_strName.IsEmpty()) m_strName = BuildVehicleDisplayName(m_Info);
  return m_strName;
}

CString CVehicleBase::GetName() {
  CAutoLock lock(&m_Lock);
  return NameLocked();
}

size_t CVehicleBase::GetNameHash() {
  CAutoLock lock(&m_Lock);
  return CStringKeyHash{}(NameLocked());
}

const char* CVehicleBase::GetIdno() { return m_Info.szIDNO; }
int CVehicleBase::GetId() { return m_Info.nID; }
int CVehicleBase::GetChannelCount() { return m_Info.ucChnCount; }
int CVehicleBase::GetDevType() { return m_Info.nDevType; }
int CVehicleBase::GetDevSubType() { return m_Info.nDevSubType; }
int CVehicleBase::GetIconType() { return m_Info.ucIcon; }
int CVehicleBase::GetGroupId() { return m_Info.nGroupID; }
void CVehicleBase::SetGroupId(int groupId) { m_Info.nGroupID = groupId; }
void CVehicleBase::SetProtocol(uint8_t protocol) { m_Info.ucProtocol = protocol; }
int CVehicleBase::GetIoCount() { return m_Info.ucIoCount; }

CString CVehicleBase::DecodeText(size_t offset, size_t width, int maxChars) {
  return DecodeRecordText(At(m_Info, offset), width, maxChars);
}

bool CVehicleBase::IsDvsLayout() { return m_Info.nDevType == 3 && CSvrVersion::IsNotVersion2(); }

CString CVehicleBase::GetRemark() { return DecodeRecordText(m_Info.szRemark, sizeof(m_Info.szRemark), 188); }

CString CVehicleBase::GetChannelName(int n) {
  CString name;
  if (n >= 0 && n < m_Info.ucChnCount && n < kChannelSlots) {
    if (IsServerTextUtf8()) {
      const size_t table = IsDvsLayout() ? kDvsChannelNames : offsetof(_GPSVehicleInfo, szChnName);
      name = DecodeUtf8Text(At(m_Info, table + kEntry * n), kEntry, 32);
    } else {
      name = DecodeAnsiText(m_Info.szChnName[n], kEntry);
    }
  }
  if (name.IsEmpty()) name.Format(L"%s%d", L"CH", n + 1);
  return name;
}

CString CVehicleBase::GetIoName(int n) {
  if (n == 0) return LangText(kTextIoZero);
  CString name;
  if (n >= 1 && n <= 7) {
    name = DecodeRecordText(m_Info.szIoName[n], kEntry);
  } else if (n >= 8 && n <= 11) {
    name = DecodeRecordText(m_Info.szChnName[kChannelSlots + n - 8], kEntry);
  }
  if (name.IsEmpty()) name.Format(L"%s %d", L"IO_", n + 1);
  return name;
}

CString CVehicleBase::GetTempSensorName(int n) {
  CString name;
  if (n >= 0 && n < m_Info.ucTempSensorCount && n < kSensorSlots) {
    name = DecodeRecordText(m_Info.szTempSensorName[n], kEntry);
  }
  if (name.IsEmpty()) name.Format(L"%s%d", static_cast<const wchar_t*>(LangText(kTextSensor)), n + 1);
  return name;
}

CString CVehicleBase::GetDriverName() { return DecodeRecordText(m_Info.szDriverName, kEntry); }
CString CVehicleBase::GetDriverPhone() { return DecodeRecordText(m_Info.szDriverTele, kEntry); }
CString CVehicleBase::GetVehicleColor() { return DecodeRecordText(m_Info.szVehiColor, kEntry); }
CString CVehicleBase::GetVehicleBand() { return DecodeRecordText(m_Info.szVehiBand, kEntry); }
CString CVehicleBase::GetVehicleType() { return DecodeRecordText(m_Info.szVehiType, kEntry); }
CString CVehicleBase::GetVehicleUse() { return DecodeRecordText(m_Info.szVehiUse, kEntry); }

CString CVehicleBase::GetVehicleCompany() {
  if (!IsServerTextUtf8()) return DecodeAnsiText(m_Info.szVehiCompany, kEntry);
  if (IsDvsLayout()) return CString();
  char buffer[43] = {};
  memcpy(buffer, m_Info.szVehiCompany, 15);
  const char* continuation = At(m_Info, kCompanyContinuation);
  if (continuation[0] != 0) memcpy(buffer + 15, continuation, 27);
  return DecodeUtf8Text(buffer, sizeof(buffer), 85);
}

CVehicleBase::RareBlocks& CVehicleBase::Rare() {
  if (!m_pRare) m_pRare = std::make_unique<RareBlocks>();
  return *m_pRare;
}

CVehicleBase::TextExtras& CVehicleBase::Texts() {
  RareBlocks& rare = Rare();
  if (!rare.texts) rare.texts = std::make_unique<TextExtras>();
  return *rare.texts;
}

const CVehicleBase::TextExtras* CVehicleBase::TextsIfAny() const { return m_pRare ? m_pRare->texts.get() : nullptr; }

CString CVehicleBase::ExtraText(CString TextExtras::*field) {
  CAutoLock lock(&m_Lock);
  const TextExtras* texts = TextsIfAny();
  return texts ? texts->*field : CString();
}

CString CVehicleBase::GetTextAt(int n) {
  CAutoLock lock(&m_Lock);
  const TextExtras* texts = TextsIfAny();
  return texts ? texts->texts[n] : CString();
}

void CVehicleBase::SetTextAt(int n, const CString& text) {
  CAutoLock lock(&m_Lock);
  Texts().texts[n] = text;
}

CString CVehicleBase::GetText1() { return GetTextAt(0); }
void CVehicleBase::SetText1(const CString& text) { SetTextAt(0, text); }
CString CVehicleBase::GetText2() { return GetTextAt(1); }
void CVehicleBase::SetText2(const CString& text) { SetTextAt(1, text); }
CString CVehicleBase::GetText3() { return GetTextAt(2); }
void CVehicleBase::SetText3(const CString& text) { SetTextAt(2, text); }
CString CVehicleBase::GetText4() { return GetTextAt(3); }
void CVehicleBase::SetText4(const CString& text) { SetTextAt(3, text); }
CString CVehicleBase::GetText5() { return GetTextAt(4); }
void CVehicleBase::SetText5(const CString& text) { SetTextAt(4, text); }

CVehicleBase::ExtInfo260 CVehicleBase::GetExtInfo260() {
  CAutoLock lock(&m_Lock);
  return CopyOrZero(m_pRare ? m_pRare->ext260.get() : nullptr);
}

void CVehicleBase::SetExtInfo260(ExtInfo260 info) {
  CAutoLock lock(&m_Lock);
  Store(Rare().ext260, info);
}

CVehicleBase::ExtInfo24 CVehicleBase::GetExtInfo24() {
  CAutoLock lock(&m_Lock);
  return CopyOrZero(m_pRare ? m_pRare->ext24.get() : nullptr);
}

void CVehicleBase::SetExtInfo24(ExtInfo24 info) {
  CAutoLock lock(&m_Lock);
  Store(Rare().ext24, info);
}

// Callers read and write the block through the pointer, so it is made (zeroed)
// on first use and stays in place.
uint8_t* CVehicleBase::GetExtInfo512() {
  CAutoLock lock(&m_Lock);
  RareBlocks& rare = Rare();
  if (!rare.ext512) rare.ext512 = std::make_unique<uint8_t[]>(EXT_512);
  return rare.ext512.get();
}

void CVehicleBase::SetExtInfo512(const void* info) {
  if (info != nullptr) memcpy(GetExtInfo512(), info, EXT_512);
}

CVehicleBase::ExtInfo276 CVehicleBase::GetExtInfo276() {
  CAutoLock lock(&m_Lock);
  return CopyOrZero(m_pRare ? m_pRare->ext276.get() : nullptr);
}

void CVehicleBase::SetExtInfo276(ExtInfo276 info) {
  CAutoLock lock(&m_Lock);
  Store(Rare().ext276, info);
}

void CVehicleBase::SetDeviceList(const DeviceList& devices) { m_lstDevice.assign(devices.begin(), devices.end()); }

void CVehicleBase::SetTextById(int key, CString text) {
  if (key == -1) return;
  CAutoLock lock(&m_Lock);
  TextsById& texts = Rare().textsById;
  auto at = FindKey(texts, key);
  if (at != texts.end() && at->first == key) {
    at->second = std::move(text);
  } else {
    texts.emplace(at, key, std::move(text));
  }
}

CString CVehicleBase::GetTextById(int key) {
  CAutoLock lock(&m_Lock);
  if (!m_pRare) return CString();
  const TextsById& texts = m_pRare->textsById;
  auto at = FindKey(texts, key);
  return at != texts.end() && at->first == key ? at->second : CString();
}

// ---- devices ----

void CVehicleBase::AddDevice(CDevBase* device) {
  if (device == nullptr) return;
  CAutoLock lock(&m_Lock);
  FitDeviceLocked(device);
  if (g_Links.SetOwner != nullptr) g_Links.SetOwner(device->GetDevId(), this);
}

void CVehicleBase::FitDevice(CDevBase* device) {
  if (device == nullptr) return;
  CAutoLock lock(&m_Lock);
  FitDeviceLocked(device);
}

void CVehicleBase::FitDeviceLocked(CDevBase* device) {
  device->SetOwner(this);
  m_lstDevice.push_back(device);
}

int CVehicleBase::GetDeviceCount() {
  CAutoLock lock(&m_Lock);
  return static_cast<int>(m_lstDevice.size());
}

CDevBase* CVehicleBase::GetDeviceAt(int n) {
  CAutoLock lock(&m_Lock);
  if (n <= 0 || n > static_cast<int>(m_lstDevice.size())) return nullptr;
  auto it = m_lstDevice.begin();
  std::advance(it, n - 1);
  return *it;
}

void CVehicleBase::CopyDeviceList(DeviceList& out) {
  CAutoLock lock(&m_Lock);
  out.assign(m_lstDevice.begin(), m_lstDevice.end());
}

CDevBase* CVehicleBase::GetMainDevice() {
  if (CDevBase* cached = m_pMainDevice.load(std::memory_order_acquire)) return cached;
  CAutoLock lock(&m_Lock);
  CDevBase* main = nullptr;
  for (CDevBase* device : m_lstDevice) {
    if (device != nullptr && device->IsMainDevice()) {
      main = device;
      break;
    }
  }
  if (main == nullptr && !m_lstDevice.empty()) main = m_lstDevice.front();
  m_pMainDevice.store(main, std::memory_order_release);
  return main;
}

int CVehicleBase::GetMainDevId() {
  CDevBase* main = GetMainDevice();
  return main != nullptr ? main->GetDevId() : 0;
}

const char* CVehicleBase::GetMainDevIdno() {
  CDevBase* main = GetMainDevice();
  return main != nullptr ? main->GetIdno() : "";
}

CString CVehicleBase::GetMainDevIdnoText() {
  CDevBase* main = GetMainDevice();
  return main != nullptr ? main->GetIdnoText() : CString();
}

CString CVehicleBase::GetMainDevSimText() {
  CDevBase* main = GetMainDevice();
  return main != nullptr ? main->GetSimText() : CString();
}

int CVehicleBase::GetMainDevProtocol() {
  CDevBase* main = GetMainDevice();
  return main != nullptr ? main->GetProtocol() : 0;
}

int CVehicleBase::GetMainDevFactoryType() {
  CDevBase* main = GetMainDevice();
  return main != nullptr ? main->GetFactoryType() : 0;
}

int CVehicleBase::IsMainDevSpecialModel() {
  CDevBase* main = GetMainDevice();
  return main != nullptr ? main->IsSpecialModel() : 0;
}

CDevBase* CVehicleBase::GetGpsDevice() {
  CAutoLock lock(&m_Lock);
  if (m_lstDevice.empty()) return nullptr;
  CDevBase* first = m_lstDevice.front();
  if (m_lstDevice.size() == 2 && first != nullptr && first->HasVideo()) return m_lstDevice.back();
  return first;
}

CDevBase* CVehicleBase::GetLastDevice() {
  CAutoLock lock(&m_Lock);
  for (auto it = m_lstDevice.rbegin(); it != m_lstDevice.rend(); ++it) {
    if (*it != nullptr) return *it;
  }
  return nullptr;
}

CDevBase* CVehicleBase::GetLastNonVideoDevice() {
  CAutoLock lock(&m_Lock);
  for (auto it = m_lstDevice.rbegin(); it != m_lstDevice.rend(); ++it) {
    if (*it != nullptr && !(*it)->HasVideo()) return *it;
  }
  return nullptr;
}

int CVehicleBase::DevicesAgreeOnVideo() {
  CAutoLock lock(&m_Lock);
  if (m_lstDevice.size() <= 1) return 1;
  const int first = m_lstDevice.front()->HasVideo() != 0;
  for (CDevBase* device : m_lstDevice) {
    if ((device->HasVideo() != 0) != first) return 0;
  }
  return 1;
}

CDevBase* CVehicleBase::FindDevice(const int* devId) {
  if (devId == nullptr) return nullptr;
  CAutoLock lock(&m_Lock);
  for (CDevBase* device : m_lstDevice) {
    if (device != nullptr && device->GetDevId() == *devId) return device;
  }
  return nullptr;
}

CDevBase* CVehicleBase::FindDeviceByIdno(const char* idno) {
  if (idno == nullptr) return nullptr;
  CAutoLock lock(&m_Lock);
  for (CDevBase* device : m_lstDevice) {
    if (device != nullptr && TextKey::Matches(device->GetIdno(), idno)) return device;
  }
  return nullptr;
}

CDevBase* CVehicleBase::FindDeviceByChannel(int channel) {
  CAutoLock lock(&m_Lock);
  for (CDevBase* device : m_lstDevice) {
    if (device != nullptr && device->HasChannel(channel + 1)) return device;
  }
  return nullptr;
}

int CVehicleBase::HasRecorderDevice() { return AnyDevice(&CDevBase::IsRecorderType); }

CDevBase* CVehicleBase::GetNoDevice() {
  CAutoLock lock(&m_Lock);
  return nullptr;
}

int CVehicleBase::AnyDevice(int (CDevBase::*test)()) {
  CAutoLock lock(&m_Lock);
  for (CDevBase* device : m_lstDevice) {
    if (device != nullptr && (device->*test)()) return 1;
  }
  return 0;
}

CDevBase* CVehicleBase::FindFirstDevice(int (CDevBase::*test)()) {
  CAutoLock lock(&m_Lock);
  for (CDevBase* device : m_lstDevice) {
    if (device != nullptr && (device->*test)()) return device;
  }
  return nullptr;
}

int CVehicleBase::HasVideoDevice() { return AnyDevice(&CDevBase::HasVideo); }
int CVehicleBase::HasChannels() { return GetChannelCount() > 0; }
int CVehicleBase::HasModule6() { return AnyDevice(&CDevBase::HasModule6); }
int CVehicleBase::HasModule8() { return AnyDevice(&CDevBase::HasModule8); }
int CVehicleBase::HasModule3() { return AnyDevice(&CDevBase::HasModule3); }
int CVehicleBase::HasModule4() { return AnyDevice(&CDevBase::HasModule4); }
int CVehicleBase::HasModule9() { return AnyDevice(&CDevBase::HasModule9); }
int CVehicleBase::HasModule9B() { return AnyDevice(&CDevBase::HasModule9); }

int CVehicleBase::MainDevHasModule1() {
  CDevBase* main = GetMainDevice();
  return main != nullptr ? main->HasModule1() : 0;
}
int CVehicleBase::MainDevHasModule2() {
  CDevBase* main = GetMainDevice();
  return main != nullptr ? main->HasModule2() : 0;
}
int CVehicleBase::MainDevHasModule7() {
  CDevBase* main = GetMainDevice();
  return main != nullptr ? main->HasModule7() : 0;
}
int CVehicleBase::MainDevHasChannel(int channel) {
  CDevBase* main = GetMainDevice();
  return main != nullptr ? main->HasChannel(channel) : 0;
}
int CVehicleBase::MainDevHasIo(int io) {
  CDevBase* main = GetMainDevice();
  return main != nullptr ? main->HasIo(io) : 0;
}
int CVehicleBase::MainDevHasIo2(int io) {
  CDevBase* main = GetMainDevice();
  return main != nullptr ? main->HasIo2(io) : 0;
}

CDevBase* CVehicleBase::FindVideoDevice() { return FindFirstDevice(&CDevBase::HasVideo); }
CDevBase* CVehicleBase::FindModule5Device() { return FindFirstDevice(&CDevBase::HasModule5); }
CDevBase* CVehicleBase::FindModule6Device() { return FindFirstDevice(&CDevBase::HasModule6); }
CDevBase* CVehicleBase::FindModule8Device() { return FindFirstDevice(&CDevBase::HasModule8); }
CDevBase* CVehicleBase::FindModule3Device() { return FindFirstDevice(&CDevBase::HasModule3); }
CDevBase* CVehicleBase::FindModule1Device() { return FindFirstDevice(&CDevBase::HasModule1); }
CDevBase* CVehicleBase::FindModule2Device() { return FindFirstDevice(&CDevBase::HasModule2); }
CDevBase* CVehicleBase::FindModule4Device() { return FindFirstDevice(&CDevBase::HasModule4); }
CDevBase* CVehicleBase::FindModule7Device() { return FindFirstDevice(&CDevBase::HasModule7); }

int CVehicleBase::CheckVideoAllowed(int* reason) {
  CDevBase* video = FindVideoDevice();
  if (video == nullptr) {
    if (reason != nullptr) *reason = 1;
    return 0;
  }
  return video->CheckVideoAllowed(reason);
}

// ---- online state and status ----

void CVehicleBase::SetOnline(int online) {
  CAutoLock lock(&m_Lock);
  CDevBase* main = GetMainDevice();
  if (main != nullptr && main->IsOnline() != online) main->SetOnline(online);
}

int CVehicleBase::IsOnline() { return AnyDevice(&CDevBase::IsOnline); }

void CVehicleBase::OnDeviceOnlineChanged(CDevBase*, int) {
  SetChangeFlag(CHANGE_ONLINE, 1);
  SetChangeFlag(CHANGE_RECOMPUTE_ICON, 1);
}

int CVehicleBase::UpdateStatus(const _GPSVehicleState* state, int checkNewer) {
  if (state == nullptr) return 0;
  CAutoLock lock(&m_Lock);
  return ApplyStatusLocked(*state, checkNewer);
}

bool CVehicleBase::UpdateStatusIfIdno(std::string_view idno, const _GPSVehicleState& state, int checkNewer,
                                      int* wasOnline) {
  CAutoLock lock(&m_Lock);
  if (!TextKey::Matches(m_Info.szIDNO, idno)) return false;
  if (wasOnline != nullptr) *wasOnline = IsOnline();
  ApplyStatusLocked(state, checkNewer);
  return true;
}

// Vehicle lock held.
int CVehicleBase::ApplyStatusLocked(const _GPSVehicleState& state, int checkNewer) {
  const _GPSVehicleGps* shown = ShownGpsLocked(nullptr);
  const bool changed = ((shown->nStatus[0] ^ state.Gps.nStatus[0]) & kStateCodeBits) != 0 ||
                       ((shown->uHeading ^ state.Gps.uHeading) & kRecordKindBits) != 0;
  m_Status.Update(&state, checkNewer);
  int result = 0;
  for (CDevBase* device : m_lstDevice) {
    if (device != nullptr && IsDeviceOfRecord(device->GetIdno(), state)) {
      result = device->UpdateStatus(&state, checkNewer);
      if (result) SetChangeFlag(CHANGE_RECOMPUTE_ICON, 1);
      break;
    }
  }
  if (changed) SetChangeFlag(CHANGE_STATE, 1);
  return result;
}

// The GPS part to show; useTimeOf gets 0 for the own state, 1 for A, 2 for B.
const _GPSVehicleGps* CVehicleBase::ShownGps(int* useTimeOf) {
  CAutoLock lock(&m_Lock);
  return ShownGpsLocked(useTimeOf);
}

// Vehicle lock held.
const _GPSVehicleGps* CVehicleBase::ShownGpsLocked(int* useTimeOf) {
  const _GPSVehicleGps* own = &m_Status.GetState()->Gps;
  if (useTimeOf != nullptr) *useTimeOf = 0;
  if (m_lstDevice.size() < 2) return own;
  auto it = m_lstDevice.begin();
  CDevBase* a = *it++;
  CDevBase* b = *it;
  if (a == nullptr || b == nullptr) return own;
  const _GPSVehicleGps* sa = &a->GetGpsState()->Gps;
  const _GPSVehicleGps* sb = &b->GetGpsState()->Gps;
  const bool onlineA = a->IsOnline() != 0;
  const bool onlineB = b->IsOnline() != 0;
  const bool validA = GpsStateRules::IsGpsValid(*sa);
  const bool validB = GpsStateRules::IsGpsValid(*sb);
  if (onlineA == onlineB) {
    const bool bNewer = ComparePackedTime(sa->Time, sb->Time) < 0;
    if (useTimeOf != nullptr && bNewer) *useTimeOf = 2;
    if (validA == validB) return bNewer ? sb : sa;
    return validA ? sa : sb;
  }
  if (useTimeOf != nullptr && onlineB) *useTimeOf = 2;
  if (onlineA && validA) return sa;
  if (onlineB && validB) return sb;
  if (validA) return sa;
  if (validB) return sb;
  return own;
}

const _GPSVehicleState* CVehicleBase::GetGpsState() {
  const _GPSVehicleGps* gps = ShownGps(nullptr);
  return reinterpret_cast<const _GPSVehicleState*>(reinterpret_cast<const char*>(gps) -
                                                   offsetof(_GPSVehicleState, Gps));
}

void CVehicleBase::CopyGpsState(_GPSVehicleState& out) {
  CAutoLock lock(&m_Lock);
  memcpy(&out, GetGpsState(), sizeof(out));
}

DWORD* CVehicleBase::GetGpsTime(DWORD* out) {
  CAutoLock lock(&m_Lock);
  int useTimeOf = 0;
  ShownGps(&useTimeOf);
  const _GPSVehicleGps* gps = &m_Status.GetState()->Gps;
  if (useTimeOf == 2) gps = &(*std::next(m_lstDevice.begin()))->GetGpsState()->Gps;
  if (out != nullptr) *out = gps->Time.value;
  return out;
}

int CVehicleBase::HasGpsTime() {
  tagPackedTime time = {};
  GetGpsTime(&time.value);
  return time.YearField() != 0 || time.Day() != 0;
}

CString CVehicleBase::GetGpsTimeText() {
  tagPackedTime time = {};
  GetGpsTime(&time.value);
  CString text;
  if (time.YearField() == 0 && time.Day() == 0) return text;
  text.Format(L"%04d-%02d-%02d %02d:%02d:%02d", time.YearField() + 2000, time.Month(), time.Day(), time.Hour(),
              time.Minute(), time.Second());
  return text;
}

int CVehicleBase::IsGpsUpdated() { return m_Status.IsUpdated(); }
void CVehicleBase::ClearGpsUpdated() { m_Status.ClearUpdated(); }
int CVehicleBase::IsGpsValid() { return m_Status.IsValid(); }
_GPSVehicleState* CVehicleBase::GetStatusRecord() { return m_Status.GetState(); }

void CVehicleBase::SetMapPosition(uint8_t mapValid, uint8_t mapType, int lng, int lat) {
  m_Info.ucMapValid = mapValid;
  m_Info.ucMapType = mapType;
  m_Info.nMapLng = lng;
  m_Info.nMapLat = lat;
}

int CVehicleBase::IsFullStatus() { return !GpsStateRules::IsPositionOnly(m_Status.GetState()->Gps); }

int CVehicleBase::HasAlarm() {
  CAutoLock lock(&m_Lock);
  CurrentIconStateNumber();
  return m_bIconAlarm;
}

int CVehicleBase::TestChangeFlag(int bit) { return (m_uChangeFlags.load() >> bit) & 1; }

// A flag already in the wanted state is not written: most status records find
// theirs set, and a locked read-modify-write is a large part of applying one.
void CVehicleBase::SetChangeFlag(int bit, int on) {
  const uint32_t mask = 1u << bit;
  const bool set = (m_uChangeFlags.load(std::memory_order_relaxed) & mask) != 0;
  if (on && !set) {
    m_uChangeFlags.fetch_or(mask);
  } else if (!on && set) {
    m_uChangeFlags.fetch_and(~mask);
  }
}

CVehicleIconState CVehicleBase::GetIconState() {
  CAutoLock lock(&m_Lock);
  return ComputeIconState();
}

int CVehicleBase::GetIconStateNumber() {
  CAutoLock lock(&m_Lock);
  return CurrentIconStateNumber();
}

CVehicleIconState CVehicleBase::ComputeIconState() {
  CVehicleIconState icon;
  if (g_Links.FormatVehicleStatus != nullptr) {
    g_Links.FormatVehicleStatus(ShownGps(nullptr), GetMainDevice(), icon.strStatus, icon.strAlarm, icon.strExtra,
                                true);
  }
  SetChangeFlag(CHANGE_RECOMPUTE_ICON, 0);
  icon.nIconState = CMgrDevIcon::ClassifyVehicle(this, !icon.strAlarm.IsEmpty());
  m_bIconAlarm = !icon.strAlarm.IsEmpty();
  if (icon.nIconState != m_nIconState) {
    m_nIconState = icon.nIconState;
    SetChangeFlag(CHANGE_ICON, 1);
  }
  return icon;
}

int CVehicleBase::CurrentIconStateNumber() {
  if (m_nIconState < 0 || TestChangeFlag(CHANGE_RECOMPUTE_ICON)) ComputeIconState();
  return m_nIconState;
}

int CVehicleBase::SetUpdateState(int state) {
  int held = m_nUpdateState.load();
  do {
    if (state == 1 && held == 2) return 0;
  } while (!m_nUpdateState.compare_exchange_weak(held, state));
  return 1;
}

int CVehicleBase::GetUpdateState() { return m_nUpdateState.load(); }
void CVehicleBase::SetIoActive(int active) { m_nIoActive.store(active); }
int CVehicleBase::IsIoActive() { return m_nIoActive.load(); }
void CVehicleBase::SetMonitorEntry(void* entry) { m_pMonitorEntry.store(entry); }
void* CVehicleBase::GetMonitorEntry() { return m_pMonitorEntry.load(); }

// A copy taken under the lock: the network thread rewrites the records meanwhile.
_GPSVehicleGps CVehicleBase::AlarmGps() {
  CAutoLock lock(&m_Lock);
  CDevBase* last = GetLastDevice();
  return last != nullptr ? last->GetGpsState()->Gps : *ShownGpsLocked(nullptr);
}

int CVehicleBase::CheckStateAlarms(int alarm, CString* text, int flags) {
  if (!IsOnline() || g_Links.CheckStateAlarms == nullptr) return 0;
  const _GPSVehicleGps gps = AlarmGps();
  return g_Links.CheckStateAlarms(&gps, this, alarm, text, flags);
}

int CVehicleBase::FormatChannelAlarmText(CString* out) {
  if (!IsOnline() || g_Links.FormatChannelAlarmText == nullptr) return 0;
  const _GPSVehicleGps gps = AlarmGps();
  return g_Links.FormatChannelAlarmText(this, gps.nStatus[0], gps.nStatus[2], out, 0, 0);
}

int CVehicleBase::HasDeviceOfflineTooLong() {
  CAutoLock lock(&m_Lock);
  for (CDevBase* device : m_lstDevice) {
    if (device != nullptr && device->IsOfflineTooLong()) return 1;
  }
  return 0;
}

int CVehicleBase::IsOfflineTooLong(DWORD* packedTime, int* seconds) {
  if (!IsGpsValid() || IsOnline()) return 0;
  const tagPackedTime time = GetGpsState()->Gps.Time;
  const int64_t elapsed = GpsStateRules::SecondsSince(time);
  const int hours = CConfigSelvoINI::GetInstance()->GetDevLostTime();
  if (hours <= 0 || elapsed <= static_cast<int64_t>(hours) * 3600) return 0;
  if (packedTime != nullptr) *packedTime = time.value;
  if (seconds != nullptr) *seconds = static_cast<int>(elapsed);
  return 1;
}

int CVehicleBase::GetPayState() { return m_Status.GetPayState(); }
void CVehicleBase::GetPayStateDays(int* state, int* days) { m_Status.GetPayStateDays(state, days); }
int CVehicleBase::IsPayExpired() { return m_Status.IsPayExpired(); }

// ---- address of the position ----

void CVehicleBase::SetAddressText(const CString& text) {
  {
    CAutoLock lock(&m_Lock);
    if (TextsIfAny() || !text.IsEmpty()) Texts().address = text;
  }
  m_dwAddressTick.store(GetTickCount());
}

void CVehicleBase::SetAddressText2(const CString& text) {
  CAutoLock lock(&m_Lock);
  if (TextsIfAny() || !text.IsEmpty()) Texts().city = text;
}

int CVehicleBase::IsAddressPending() {
  if (m_nAddressPending.load() && GetTickCount() - m_dwPendingTick.load() > kAddressFreshMs) {
    m_nAddressPending.store(0);
  }
  return m_nAddressPending.load();
}

void CVehicleBase::SetAddressPending(int pending) {
  m_nAddressPending.store(pending);
  if (pending) m_dwPendingTick.store(GetTickCount());
}

void CVehicleBase::OnAddressResult(int ok) {
  if (ok) {
    m_nAddressFailures.store(0);
    return;
  }
  if (++m_nAddressFailures < kAddressFailuresToClear) return;
  CAutoLock lock(&m_Lock);
  if (TextsIfAny()) Texts().address.Empty();
}

int CVehicleBase::IsLastRequestedPosition(int lng, int lat) {
  return m_nLastLng.load() == lng && m_nLastLat.load() == lat;
}

void CVehicleBase::SetLastRequestedPosition(int lng, int lat) {
  m_nLastLng.store(lng);
  m_nLastLat.store(lat);
}

int CVehicleBase::GetAddressFailures() { return m_nAddressFailures.load(); }
int CVehicleBase::HasNoAddressFailures() { return m_nAddressFailures.load() <= 0; }

CString CVehicleBase::GetPositionText() {
  const _GPSVehicleGps& gps = m_Status.GetState()->Gps;
  const bool current = IsLastRequestedPosition(gps.nLongitude, gps.nLatitude) ||
                       GetTickCount() - m_dwAddressTick.load() < kAddressFreshMs;
  const CString address = current ? ExtraText(&TextExtras::address) : CString();
  if (!address.IsEmpty()) return address + L"(" + GpsStateRules::FormatPosition(gps) + L")";
  return GpsStateRules::FormatPosition(gps);
}

CString CVehicleBase::GetPositionText2() { return GpsStateRules::FormatPosition(m_Status.GetState()->Gps); }

CString CVehicleBase::GetStateText() {
  if (GpsStateRules::IsStatusBit18Set(m_Status.GetState()->Gps)) return LangText(kTextNoFix);
  const CString city = ExtraText(&TextExtras::city);
  return city.IsEmpty() ? LangText(kTextNoFix) : city;
}

// ---- free functions ----

int GetDeviceAttrIndex(const CString& name) {
  static const std::map<CString, int> table = {
      {L"IMEI", 0},          {L"IntercomEquipmentID", 1}, {L"ChipFirmwareVersion", 2}, {L"HardwareVersion", 3},
      {L"MacAddress", 4},    {L"TerminalModel", 5},       {L"FactoryID", 6},           {L"ProductSN", 7},
      {L"DevSoftwareVersion", 8}, {L"IPCModelNo", 9},     {L"IPCSoftwareVer", 10},     {L"PositionModuleVer", 11},
      {L"ICCID", 12}};
  auto found = table.find(name);
  return found != table.end() ? found->second : -1;
}

CString BuildVehicleDisplayName(const _GPSVehicleInfo& info) {
  const char* base = CSvrVersion::IsVersion2() ? info.szIDNO : info.szName;
  if (IsServerTextUtf8()) {
    char buffer[kBaseNameBytes + sizeof(info.szRemark) + 1] = {};
    memcpy(buffer, base, kBaseNameBytes);
    if (info.szRemark[0] != 0) memcpy(buffer + kBaseNameBytes, info.szRemark, sizeof(info.szRemark));
    return DecodeUtf8Text(buffer, sizeof(buffer), 252);
  }
  const size_t baseLength = strnlen(base, 32);
  const size_t remarkLength = strnlen(info.szRemark, sizeof(info.szRemark));
  return remarkLength > baseLength ? DecodeAnsiText(info.szRemark, sizeof(info.szRemark))
                                   : DecodeAnsiText(base, 32);
}

void MergeVehicleInfoChange(_GPSVehicleInfo& info, const _GPSVehicleInfoChange& change) {
  CopyText(info.szName, change.szName, sizeof(info.szName));
  info.ucChnCount = change.ucChnCount;
  info.nDevType = change.nDevType;
  CopyText(info.szSimCard, change.szSimCard, sizeof(info.szSimCard));
  if (change.nDevType == 1) {
    info.ucIoCount = change.ucIoCount;
    info.ucTempSensorCount = change.ucTempSensorCount;
    memcpy(info.szChnName, change.szChnName, sizeof(info.szChnName));
    memcpy(info.szIoName, change.szIoName, sizeof(info.szIoName));
    memcpy(info.szTempSensorName, change.szTempSensorName, sizeof(info.szTempSensorName));
    CopyText(info.szVehiColor, change.szVehiColor, kEntry);
    CopyText(info.szVehiBand, change.szVehiBand, kEntry);
    CopyText(info.szVehiType, change.szVehiType, kEntry);
    CopyText(info.szVehiUse, change.szVehiUse, kEntry);
    CopyText(info.szVehiCompany, change.szVehiCompany, kEntry);
    CopyText(info.szDriverName, change.szDriverName, kEntry);
    CopyText(info.szDriverTele, change.szDriverTele, kEntry);
  } else if (change.nDevType == 3) {
    *At(info, 776) = static_cast<char>(change.ucIoCount);
    *At(info, 777) = static_cast<char>(change.ucTempSensorCount);
    memcpy(At(info, 232), change.szChnName, kEntry * kChannelSlots);
    memcpy(At(info, 488), change.szIoName, sizeof(change.szIoName));
    memcpy(At(info, 616), change.szChnName[kChannelSlots], kEntry * 4);
    memcpy(At(info, 680), change.szTempSensorName, sizeof(change.szTempSensorName));
    CopyText(At(info, 744), change.szDriverName, kEntry);
    CopyText(At(info, 760), change.szDriverTele, kEntry);
  }
  info.nGroupID = change.nGroupID;
  info.nOnline = change.nOnline;
  info.nModule = change.nModule;
  info.ucIcon = change.ucIcon;
  info.ucPayEnable = change.ucPayEnable;
  info.ucPayPeriod = change.ucPayPeriod;
  info.cPayMonth = change.cPayMonth;
  info.cPayDelayDay = change.cPayDelayDay;
  info.nPayBegin = change.nPayBegin;
}
