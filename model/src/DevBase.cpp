#include "DevBase.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

#include "AutoLock.h"
#include "ConfigSelvoINI.h"
#include "GpsStateRules.h"
#include "Language.h"
#include "RecordText.h"
#include "SvrVersion.h"
#include "VMgrDevice.h"
#include "VehicleBase.h"

namespace {

constexpr int kTextNoFix = 20085;
constexpr int kTextSensor = 39600;
constexpr size_t kVehiclePartStart = 232;
constexpr int kAddressFailuresToClear = 3;

enum { FLAG_1 = 1 << 1, FLAG_2 = 1 << 2, FLAG_3 = 1 << 3, FLAG_4 = 1 << 4 };
enum { PTZ_LIGHT_ON = 14, PTZ_LIGHT_OFF = 15, PTZ_WIPER_ON = 16, PTZ_WIPER_OFF = 17 };

void SetBit(uint8_t& flags, uint8_t bit, int on) {
  flags = on ? static_cast<uint8_t>(flags | bit) : static_cast<uint8_t>(flags & ~bit);
}

}  // namespace

struct CDevBase::TextExtras {
  CString address;
  CString address2;
  CString ipAddress;
  CString note;
};

CDevBase::CDevBase() { memset(&m_DevInfo, 0, sizeof(m_DevInfo)); }

CDevBase::~CDevBase() = default;

CDevBase::TextExtras& CDevBase::Texts() {
  if (!m_pTexts) m_pTexts = std::make_unique<TextExtras>();
  return *m_pTexts;
}

CString CDevBase::GetVehicleName() { return GetOwner() != nullptr ? GetOwner()->GetName() : CString(); }

CString CDevBase::GetIdnoText() { return DecodeAnsiText(m_DevInfo.szDevIDNO, sizeof(m_DevInfo.szDevIDNO)); }

const char* CDevBase::GetStatusKey() { return m_DevInfo.szDevIDNO; }

int CDevBase::GetDevId() { return m_DevInfo.nID; }

int CDevBase::GetChannelCount() { return m_Numbers.Count(CDevNumberMaps::CHANNELS); }

CString CDevBase::GetChannelName(int n) {
  CVehicleBase* owner = GetOwner();
  if (owner == nullptr) return CString();
  if (!IsMainDevice()) {
    CDevBase* main = owner->GetMainDevice();
    if (main != nullptr && main != this) n += main->GetChannelCount();
  }
  return owner->GetChannelName(n);
}

CString CDevBase::GetSimText() { return DecodeRecordText(m_DevInfo.szSimCard, sizeof(m_DevInfo.szSimCard)); }

int CDevBase::GetDevType() { return m_DevInfo.nDevType; }

int CDevBase::GetDevSubType() { return m_DevInfo.nDevSubType; }

CString CDevBase::GetIoName(int n) {
  CVehicleBase* owner = GetOwner();
  if (owner == nullptr) return CString();
  if (!IsMainDevice()) {
    CDevBase* main = owner->GetMainDevice();
    if (main != nullptr && main != this) n += main->GetIoCount();
  }
  return owner->GetIoName(n);
}

int CDevBase::GetIoCount() { return m_Numbers.Count(CDevNumberMaps::IOS); }

CString CDevBase::GetTempSensorName(int) { return CString(); }
CString CDevBase::GetVehicleColor() { return CString(); }
CString CDevBase::GetVehicleBand() { return CString(); }
CString CDevBase::GetVehicleType() { return CString(); }
CString CDevBase::GetVehicleUse() { return CString(); }
CString CDevBase::GetVehicleCompany() { return CString(); }

CString CDevBase::GetDevText() { return DecodeRecordText(m_DevInfo.szText, sizeof(m_DevInfo.szText), 120); }

// The owner's lock guards the status record: its readers take it too.
int CDevBase::UpdateStatus(const _GPSVehicleState* state, int checkNewer) {
  CVehicleBase* owner = GetOwner();
  if (owner == nullptr) return m_Status.Update(state, checkNewer);
  CAutoLock lock(owner->GetDeviceLock());
  return m_Status.Update(state, checkNewer);
}

_GPSVehicleState* CDevBase::GetGpsState() { return m_Status.GetState(); }
int CDevBase::IsGpsUpdated() { return m_Status.IsUpdated(); }
void CDevBase::ClearGpsUpdated() { m_Status.ClearUpdated(); }
int CDevBase::IsGpsValid() { return m_Status.IsValid(); }
_GPSVehicleState* CDevBase::GetStatusRecord() { return m_Status.GetState(); }

void CDevBase::SetMapPosition(uint8_t valid, uint8_t mapType, int lng, int lat) {
  m_DevInfo.ucMapValid = valid;
  m_DevInfo.ucMapType = mapType;
  m_DevInfo.nMapLng = lng;
  m_DevInfo.nMapLat = lat;
}

int CDevBase::IsFullStatus() { return !GpsStateRules::IsPositionOnly(m_Status.GetState()->Gps); }

int CDevBase::IsOnline() { return m_DevInfo.nOnline; }

void CDevBase::SetOnline(int online) {
  CVehicleBase* owner = GetOwner();
  if (owner == nullptr) {
    m_DevInfo.nOnline = online;
    return;
  }
  CAutoLock lock(owner->GetDeviceLock());
  if (online == m_DevInfo.nOnline) return;
  m_DevInfo.nOnline = online;
  owner->OnDeviceOnlineChanged(this, online);
}

void CDevBase::SetFlag1(int on) { SetBit(m_ucFlags, FLAG_1, on); }
int CDevBase::IsFlag1() { return m_ucFlags & FLAG_1; }
void CDevBase::SetFlag2(int on) { SetBit(m_ucFlags, FLAG_2, on); }
int CDevBase::IsFlag2() { return m_ucFlags & FLAG_2; }
void CDevBase::SetFlag3(int on) { SetBit(m_ucFlags, FLAG_3, on); }
int CDevBase::IsFlag3() { return m_ucFlags & FLAG_3; }
void CDevBase::SetFlag4(int on) { SetBit(m_ucFlags, FLAG_4, on); }
int CDevBase::IsFlag4() { return m_ucFlags & FLAG_4; }

void CDevBase::SetNoteText(CString text) {
  if (m_pTexts || !text.IsEmpty()) Texts().note = text;
}

CString CDevBase::GetNoteText() { return m_pTexts ? m_pTexts->note : CString(); }
int CDevBase::QueryZero(int) { return 0; }

int CDevBase::SecondsOfflineIfLost() {
  if (!IsGpsValid() || IsOnline()) return -1;
  const int hours = CConfigSelvoINI::GetInstance()->GetDevLostTime();
  const int64_t seconds = GpsStateRules::SecondsSince(m_Status.GetState()->Gps.Time);
  if (hours <= 0 || seconds <= static_cast<int64_t>(hours) * 3600) return -1;
  return static_cast<int>(seconds);
}

int CDevBase::IsOfflineTooLong() { return SecondsOfflineIfLost() >= 0; }

int CDevBase::GetOfflineInfo(DWORD* packedTime, int* seconds) {
  const int lost = SecondsOfflineIfLost();
  if (lost < 0) return 0;
  if (packedTime != nullptr) *packedTime = m_Status.GetState()->Gps.Time.value;
  if (seconds != nullptr) *seconds = lost;
  return 1;
}

int CDevBase::GetPayState() { return m_Status.GetPayState(); }
void CDevBase::GetPayStateDays(int* state, int* days) { m_Status.GetPayStateDays(state, days); }
int CDevBase::IsPayExpired() { return m_Status.IsPayExpired(); }
void CDevBase::SetUserValue(int value) { m_nUserValue = value; }
int CDevBase::GetUserValue() { return m_nUserValue; }
int CDevBase::GetProtocol() { return m_DevInfo.ucProtocol; }
int CDevBase::IsProtocolType1() { return m_DevInfo.ucProtocol == 1; }
int CDevBase::GetFactoryType() { return m_DevInfo.ucFactoryType; }
void CDevBase::SetFactoryType(uint8_t type) { m_DevInfo.ucFactoryType = type; }
int CDevBase::IsSpecialModel() { return m_DevInfo.ucProtocol == 1 && m_DevInfo.ucFactoryType == 7; }
void CDevBase::SetProtocol(uint8_t protocol) { m_DevInfo.ucProtocol = protocol; }
void CDevBase::SetAddressText(CString text) {
  if (m_pTexts || !text.IsEmpty()) Texts().address = text;
}

void CDevBase::SetAddressText2(CString text) {
  if (m_pTexts || !text.IsEmpty()) Texts().address2 = text;
}

CString CDevBase::GetPositionText() {
  const _GPSVehicleGps& gps = m_Status.GetState()->Gps;
  if (GpsStateRules::IsStatusBit18Set(gps)) return LangText(kTextNoFix);
  if (m_pTexts && !m_pTexts->address.IsEmpty()) return m_pTexts->address;
  return GpsStateRules::FormatPosition(gps);
}

CString CDevBase::GetPositionText2() {
  if (GpsStateRules::IsStatusBit18Set(m_Status.GetState()->Gps)) return LangText(kTextNoFix);
  if (!m_pTexts || m_pTexts->address2.IsEmpty()) return LangText(kTextNoFix);
  return m_pTexts->address2;
}

int CDevBase::IsAddressPending() { return m_nAddressPending; }
void CDevBase::SetAddressPending(int pending) { m_nAddressPending = pending; }

void CDevBase::OnAddressResult(int ok) {
  if (ok) {
    m_nAddressFailures = 0;
    return;
  }
  if (++m_nAddressFailures >= kAddressFailuresToClear && m_pTexts) m_pTexts->address.Empty();
}

const char* CDevBase::GetIdno() { return m_DevInfo.szDevIDNO; }
const char* CDevBase::GetSim() { return m_DevInfo.szSimCard; }
const char* CDevBase::GetVehicleIdno() { return m_DevInfo.szVehiIDNO; }
int CDevBase::IsMainDevice() { return m_DevInfo.ucMainDev != 0; }

int CDevBase::HasVideo() { return CSvrVersion::IsVersion2() ? HasModule(0) : 1; }
int CDevBase::HasModule5() { return CSvrVersion::IsVersion2() ? HasModule(5) : 1; }
int CDevBase::HasModule6() { return CSvrVersion::IsVersion2() ? HasModule(6) : 1; }
int CDevBase::HasModule8() { return CSvrVersion::IsVersion2() ? HasModule(8) : 1; }
int CDevBase::HasModule3() { return HasModule(3); }
int CDevBase::HasModule1() { return HasModule(1); }
int CDevBase::HasModule2() { return HasModule(2); }
int CDevBase::HasModule4() { return HasModule(4); }
int CDevBase::HasModule7() { return HasModule(CSvrVersion::IsVersion2() ? 7 : 0); }
int CDevBase::HasChannel(int channel) { return m_Numbers.Has(CDevNumberMaps::CHANNELS, channel); }
int CDevBase::HasIo(int io) { return m_Numbers.Has(CDevNumberMaps::IOS, io); }
int CDevBase::HasIo2(int io) { return m_Numbers.Has(CDevNumberMaps::IOS2, io); }
int CDevBase::HasModule9() { return HasModule(9); }
int CDevBase::HasReservedModule() { return 0; }

CString CDevBase::GetIoNameText(int) { return CString(); }
int CDevBase::GetIoNameCount() { return 0; }
CString CDevBase::GetDriverName() { return CString(); }
CString CDevBase::GetDriverPhone() { return CString(); }

_GPSDeviceInfo* CDevBase::GetDevInfo() { return &m_DevInfo; }

void CDevBase::SetDevInfo(const _GPSDeviceInfo& info) {
  const bool rekey = m_bIndexed.load(std::memory_order_acquire) &&
                     memcmp(m_DevInfo.szDevIDNO, info.szDevIDNO, sizeof(info.szDevIDNO)) != 0;
  memcpy(&m_DevInfo, &info, sizeof(m_DevInfo));
  BuildMaps();
  if (rekey) CVMgrDevice::GetInstance()->Rekey(this);
}

void CDevBase::SetIndexed() { m_bIndexed.store(true, std::memory_order_release); }

void CDevBase::BuildMaps() {
  static_assert(sizeof(m_DevInfo.szChnList) == sizeof(m_DevInfo.szIoList) &&
                sizeof(m_DevInfo.szIoList) == sizeof(m_DevInfo.szIo2List));
  m_Numbers.Build(m_DevInfo.szChnList, m_DevInfo.szIoList, m_DevInfo.szIo2List, sizeof(m_DevInfo.szChnList));
}

int CDevBase::GetChannelMapValue(unsigned key) {
  const int channel = static_cast<int>(key);
  return m_Numbers.Has(CDevNumberMaps::CHANNELS, channel) ? channel : -1;
}

int CDevBase::HasModule(int bit) { return (m_DevInfo.nModule >> bit) & 1; }

int CDevBase::IsRecorderType() {
  switch (m_DevInfo.nDevType) {
    case 1: case 6: case 7: case 8: case 9: case 12:
      return 1;
    default:
      return 0;
  }
}

int CDevBase::CheckVideoAllowed(int* reason) {
  if (!HasVideo()) {
    if (reason != nullptr) *reason = 1;
    return 0;
  }
  if (CConfigSelvoINI::GetInstance()->Get3GNetworkJudge() && m_nNetworkRestricted) {
    if (reason != nullptr) *reason = 2;
    return 0;
  }
  return 1;
}

void CDevBase::SetChannelState(int op, int channel) {
  const uint32_t bit = 1u << (channel & 31);
  switch (op) {
    case PTZ_LIGHT_ON: m_uPtzLight |= bit; break;
    case PTZ_LIGHT_OFF: m_uPtzLight &= ~bit; break;
    case PTZ_WIPER_ON: m_uPtzWiper |= bit; break;
    case PTZ_WIPER_OFF: m_uPtzWiper &= ~bit; break;
    default: break;
  }
}

int CDevBase::GetChannelState(int kind, int channel) {
  const uint32_t bit = 1u << (channel & 31);
  if (kind == 0) return (m_uPtzLight & bit) != 0;
  if (kind == 1) return (m_uPtzWiper & bit) != 0;
  return 0;
}

void CDevBase::SetNetAddress(DWORD address, int port) {
  in_addr net = {};
  net.s_addr = address;
  char text[INET_ADDRSTRLEN] = {};
  Texts().ipAddress = inet_ntop(AF_INET, &net, text, sizeof(text)) != nullptr ? CString(text) : CString();
  m_nNetPort = port;
}

CString CDevBase::GetNetAddress() const { return m_pTexts ? m_pTexts->ipAddress : CString(); }

void CDevBase::SetOnlineByte(int n, uint8_t value) {
  if (n >= 0 && n < 3) m_ucOnlineBytes[n] = value;
}

int CDevBase::GetOnlineByte(int n) const { return n >= 0 && n < 3 ? m_ucOnlineBytes[n] : 0; }
void CDevBase::SetNetworkRestricted(int restricted) { m_nNetworkRestricted = restricted; }
int CDevBase::IsNetworkRestricted() { return m_nNetworkRestricted; }
int CDevBase::GetAudioCodec() { return m_DevInfo.cAudioCodec; }
int CDevBase::GetDiskType() { return m_DevInfo.ucDiskType; }
void CDevBase::SetDiskType(uint8_t type) { m_DevInfo.ucDiskType = type; }
CString CDevBase::GetAddressText() const { return m_pTexts ? m_pTexts->address : CString(); }
void CDevBase::SetOwner(CVehicleBase* owner) { m_pOwner.store(owner, std::memory_order_release); }
CVehicleBase* CDevBase::GetOwner() const { return m_pOwner.load(std::memory_order_acquire); }

const char* CDevBase::VehiclePartAt(size_t vehicleOffset) const {
  return reinterpret_cast<const char*>(m_DevInfo.ucVehiPart) + (vehicleOffset - kVehiclePartStart);
}

CString CDevBase::DecodeVehiclePart(size_t vehicleOffset, size_t width, int maxChars) const {
  return DecodeRecordText(VehiclePartAt(vehicleOffset), width, maxChars);
}

CString CDevBase::GenericIoName(int n) const {
  CString name;
  name.Format(L"%s %d", L"IO_", n + 1);
  return name;
}

CString CDevBase::GenericSensorName(int n) const {
  CString name;
  name.Format(L"%s%d", static_cast<const wchar_t*>(LangText(kTextSensor)), n + 1);
  return name;
}
