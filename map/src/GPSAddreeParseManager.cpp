#include "GPSAddreeParseManager.h"

#include "AutoLock.h"
#include "ConfigSelvoINI.h"
#include "vuzedar.h"

namespace {

constexpr int kAddressChars = 260;
constexpr double kMicroDegrees = 1000000.0;
constexpr int kRequestPoolStep = 10;
constexpr int kRequestPoolKeep = 4096;
constexpr int kGeocoderCache = 100000;
constexpr int kGeocoderWorkersBaidu = 4;
constexpr int kGeocoderWorkers = 1;
constexpr ULONGLONG kKnownRetryMs = 60000;
constexpr size_t kKnownMax = 100000;

uint64_t PointKey(int longitude, int latitude) {
  return static_cast<uint64_t>(static_cast<uint32_t>(longitude)) << 32 | static_cast<uint32_t>(latitude);
}

CString DegreesText(int microDegrees) {
  CString text;
  text.Format(L"%f", microDegrees / kMicroDegrees);
  return text;
}

}  // namespace

CGPSAddreeParseManager* CGPSAddreeParseManager::GetInstance() {
  static CGPSAddreeParseManager instance;
  return &instance;
}

CGPSAddreeParseManager::CGPSAddreeParseManager() : m_pool(kRequestPoolStep, kRequestPoolKeep) {}

CGPSAddreeParseManager::~CGPSAddreeParseManager() {
  CAutoLock guard(&m_lock);
  for (auto& pending : m_pending) m_pool.Release(pending.second);
  m_pending.clear();
  m_pool.Clear();
}

int CGPSAddreeParseManager::OpenGeocoder() {
  if (m_hGeocoder != nullptr) return 0;
  const int kind = m_nMapTypeOverride != -1 ? m_nMapTypeOverride : CConfigSelvoINI::GetInstance()->GetMapType();
  HGEOCODER geocoder = nullptr;
  const int opened = kind == 3 || kind == 9 ? MAP_OpenGeocoder(kind, kGeocoderCache, kGeocoderWorkersBaidu, &geocoder)
                                            : MAP_OpenGeocoder(0, kGeocoderCache, kGeocoderWorkers, &geocoder);
  if (opened != 0 || geocoder == nullptr) return 0;
  MAP_SetGeocoderCBEx(geocoder, this, &CGPSAddreeParseManager::GeocoderCB);
  m_hGeocoder = geocoder;
  return 1;
}

int CGPSAddreeParseManager::CloseGeocoder() {
  // Closing waits for the geocoder's threads, whose results take the lock: it is not held here.
  void* geocoder = m_hGeocoder.exchange(nullptr);
  if (geocoder == nullptr) return 0;
  MAP_CloseGeocoder(geocoder);
  return 1;
}

void CGPSAddreeParseManager::SetEnabled(BOOL enabled) {
  CAutoLock guard(&m_lock);
  m_bEnabled = enabled;
}

int CGPSAddreeParseManager::Query(SyncQuery query, int longitude, int latitude, CString& text) {
  void* geocoder = m_hGeocoder;
  if (geocoder == nullptr) return 0;
  wchar_t buffer[kAddressChars] = {};
  if (query(geocoder, DegreesText(longitude), DegreesText(latitude), buffer, kAddressChars - 1) != 0) return 0;
  text = buffer;
  return 1;
}

int CGPSAddreeParseManager::GetAddress(int longitude, int latitude, CString& address) {
  return Query(&MAP_GetCeoAddress, longitude, latitude, address);
}

int CGPSAddreeParseManager::GetCity(int longitude, int latitude, CString& city) {
  return Query(&MAP_GetCeoCity, longitude, latitude, city);
}

int CGPSAddreeParseManager::ParseAddress(GPSAddressResultCB callback, void* context, void* user, int longitude,
                                         int latitude) {
  CAutoLock guard(&m_lock);
  _tagGPSAdressInfo* request = m_pool.Get();
  if (request == nullptr) return 0;
  *request = {callback, context, user, longitude, latitude};
  if (!StartRequest(request)) {
    m_pool.Release(request);
    return 0;
  }
  return 1;
}

int CGPSAddreeParseManager::GetKnownAddress(int longitude, int latitude, CString& address) {
  const uint64_t key = PointKey(longitude, latitude);
  {
    CAutoLock guard(&m_lock);
    const auto known = m_mapKnown.find(key);
    if (known != m_mapKnown.end()) {
      address = known->second;
      return 1;
    }
    const ULONGLONG now = GetTickCount64();
    const auto asked = m_mapAsked.find(key);
    if (asked != m_mapAsked.end() && now - asked->second < kKnownRetryMs) return 0;
    if (m_mapAsked.size() >= kKnownMax) m_mapAsked.clear();
    m_mapAsked[key] = now;
  }
  ParseAddress(&CGPSAddreeParseManager::OnKnownAddressCB, this, reinterpret_cast<void*>(key), longitude, latitude);
  return 0;
}

void CGPSAddreeParseManager::OnKnownAddressCB(int found, const wchar_t* address, int, void* user, void* context) {
  if (found == 0 || address == nullptr || *address == 0) return;
  auto* manager = static_cast<CGPSAddreeParseManager*>(context);
  const uint64_t key = reinterpret_cast<uint64_t>(user);
  CAutoLock guard(&manager->m_lock);
  if (manager->m_mapKnown.size() >= kKnownMax) manager->m_mapKnown.clear();
  manager->m_mapKnown[key] = address;
  manager->m_mapAsked.erase(key);
}

// The caller holds the lock.
bool CGPSAddreeParseManager::StartRequest(_tagGPSAdressInfo* request) {
  void* geocoder = m_hGeocoder.load();
  if (geocoder == nullptr || !m_bEnabled) return false;
  m_pending[request] = request;
  if (MAP_GeocoderAddress(geocoder, DegreesText(request->nLongitude), DegreesText(request->nLatitude), request) ==
      0) {
    return true;
  }
  m_pending.erase(request);
  return false;
}

void CGPSAddreeParseManager::GeocoderCB(int found, const wchar_t* address, int code, void* request, int,
                                        void* user) {
  if (user != nullptr) static_cast<CGPSAddreeParseManager*>(user)->OnGeocoderResult(found, address, code, request);
}

void CGPSAddreeParseManager::OnGeocoderResult(int found, const wchar_t* address, int code, void* request) {
  _tagGPSAdressInfo* info = nullptr;
  {
    CAutoLock guard(&m_lock);
    auto pending = m_pending.find(request);
    if (pending == m_pending.end()) return;
    info = pending->second;
    m_pending.erase(pending);
  }
  if (info->pfnCallback != nullptr) info->pfnCallback(found, address, code, info->pUser, info->pContext);
  m_pool.Release(info);
}
