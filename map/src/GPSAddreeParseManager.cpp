/*
 * Finds addresses for positions through an asynchronous geocoder that is given at most kInFlight
 * requests at once. ParseAddress answers from addresses already found or queues a request;
 * StartWaiting moves queued requests into m_pending, and each result makes room for the next.
 * GetKnownAddress builds on this for callers that ask repeatedly, while GetAddress and GetCity
 * query the geocoder directly. m_lock guards the queues and maps, and callbacks run after it is
 * released. A request goes back to the pool once it is settled.
 */
#include "GPSAddreeParseManager.h"

#include <algorithm>
#include <cmath>

#include "AutoLock.h"
#include "ConfigSelvoINI.h"
#include "vuzedar.h"

namespace {

constexpr int kAddressChars = 260;
constexpr double kMicroDegrees = 1000000.0;
constexpr int kRequestPoolStep = 10;
constexpr int kRequestPoolKeep = 4096;
constexpr int kGeocoderCache = 100000;
constexpr ULONGLONG kKnownRetryMs = 60000;
constexpr size_t kKnownMax = 100000;
// Positions a ten-thousandth of a degree apart (about 10 m) share their address.
constexpr double kRoundingMicroDegrees = 100.0;

// Longitude fills the upper half and latitude the lower: 116397128 is rounded to 1163971. The
// unsigned 32-bit step keeps the sign bits of a negative latitude out of the longitude half.
uint64_t PointKey(int longitude, int latitude) {
  const auto rounded = [](int microDegrees) {
    return static_cast<uint32_t>(static_cast<int32_t>(std::lround(microDegrees / kRoundingMicroDegrees)));
  };
  return static_cast<uint64_t>(rounded(longitude)) << 32 | rounded(latitude);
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

// Returns 1 only when this call opened a geocoder; 0 means that one was open already or that
// opening failed.
int CGPSAddreeParseManager::OpenGeocoder() {
  if (m_hGeocoder != nullptr) return 0;
  const int kind = m_nMapTypeOverride != -1 ? m_nMapTypeOverride : CConfigSelvoINI::GetInstance()->GetMapType();
  HGEOCODER geocoder = nullptr;
  const int opened = MAP_OpenGeocoder(kind == 3 || kind == 9 ? kind : 0, kGeocoderCache, kInFlight, &geocoder);
  if (opened != 0 || geocoder == nullptr) return 0;
  // The callback is set before the handle is published, so no request can start while its result
  // has no receiver.
  MAP_SetGeocoderCBEx(geocoder, this, &CGPSAddreeParseManager::GeocoderCB);
  m_hGeocoder = geocoder;
  return 1;
}

// The requests the closed geocoder held are never answered, and those still
// waiting are dropped with them: a later geocoder starts with room. What it
// found goes too: the next may serve another map's datum.
int CGPSAddreeParseManager::CloseGeocoder() {
  // Closing waits for the geocoder's threads, whose results take the lock: it is not held here.
  void* geocoder = m_hGeocoder.exchange(nullptr);
  // The exchange gives the handle to a single caller; a second close finds null and does nothing.
  if (geocoder == nullptr) return 0;
  MAP_CloseGeocoder(geocoder);
  CAutoLock guard(&m_lock);
  for (auto& pending : m_pending) m_pool.Release(pending.second);
  m_pending.clear();
  for (auto& queue : m_waiting) {
    for (_tagGPSAdressInfo* request : queue) m_pool.Release(request);
    queue.clear();
  }
  m_mapKnown.clear();
  m_mapAsked.clear();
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
  // The zeroed buffer is offered one character short, which leaves a terminator at its end. On
  // failure the caller's text stays untouched.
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

// Returns 0 without running the callback when the request is not taken. Otherwise it returns 1,
// and for an address already known the callback has run before the return.
int CGPSAddreeParseManager::ParseAddress(GPSAddressResultCB callback, void* context, void* user, int longitude,
                                         int latitude, int priority) {
  CString known;
  bool answeredNow = false;
  int taken = 1;
  std::vector<Settled> settled;
  {
    CAutoLock guard(&m_lock);
    if (m_hGeocoder.load() == nullptr || !m_bEnabled) return 0;
    answeredNow = FindKnown(PointKey(longitude, latitude), known);
    if (!answeredNow) {
      _tagGPSAdressInfo* request = m_pool.Get();
      if (request == nullptr) return 0;
      *request = {callback, context, user, longitude, latitude};
      m_waiting[priority == PRIORITY_VISIBLE ? 1 : 0].push_back(request);
      StartWaiting(settled);
      // The geocoder refused this very request: the caller hears it now.
      const auto own = std::find_if(settled.begin(), settled.end(),
                                    [request](const Settled& done) { return done.request == request; });
      if (own != settled.end()) {
        // Taken out of the list so that Answer does not run the callback as well: the caller
        // learns of the refusal from the return value alone.
        settled.erase(own);
        m_pool.Release(request);
        taken = 0;
      }
    }
  }
  // The list can hold other callers' requests that StartWaiting settled on the way; their
  // callbacks run on this thread.
  Answer(settled);
  if (answeredNow && callback != nullptr) callback(1, known, 0, user, context);
  return taken;
}

int CGPSAddreeParseManager::GetWaitingCount() {
  CAutoLock guard(&m_lock);
  return static_cast<int>(m_waiting[0].size() + m_waiting[1].size());
}

// Does not wait for the geocoder: an unknown address returns 0 and starts a lookup, and a later
// call picks up the result.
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
    // A point asked for less than 60 seconds ago is not requested again, so frequent calls cost
    // one request.
    if (asked != m_mapAsked.end() && now - asked->second < kKnownRetryMs) return 0;
    if (m_mapAsked.size() >= kKnownMax) m_mapAsked.clear();
    // Noted before the lock is released, so that a second caller with the same point does not
    // request it too.
    m_mapAsked[key] = now;
  }
  // ParseAddress takes the lock itself and may run callbacks, so it is called outside the block.
  // The key travels as the user value and comes back in OnKnownAddressCB.
  ParseAddress(&CGPSAddreeParseManager::OnKnownAddressCB, this, reinterpret_cast<void*>(key), longitude, latitude);
  return 0;
}

// Every address found is remembered as it comes; here the point is no longer asked for.
void CGPSAddreeParseManager::OnKnownAddressCB(int found, const wchar_t* address, int, void* user, void* context) {
  // After a failure the point stays in m_mapAsked, which holds back the next attempt until the
  // retry time is over.
  if (found == 0 || address == nullptr || *address == 0) return;
  auto* manager = static_cast<CGPSAddreeParseManager*>(context);
  CAutoLock guard(&manager->m_lock);
  manager->m_mapAsked.erase(reinterpret_cast<uint64_t>(user));
}

// The caller holds the lock.
bool CGPSAddreeParseManager::FindKnown(uint64_t key, CString& address) const {
  const auto known = m_mapKnown.find(key);
  if (known == m_mapKnown.end()) return false;
  address = known->second;
  return true;
}

// The caller holds the lock.
void CGPSAddreeParseManager::Remember(uint64_t key, const wchar_t* address) {
  // An empty address is not stored, so the point can be looked up again.
  if (address == nullptr || *address == 0) return;
  if (m_mapKnown.size() >= kKnownMax) m_mapKnown.clear();
  m_mapKnown[key] = address;
}

// The caller holds the lock. While the geocoder has room, the next waiting
// request (one on screen first) is answered from what is known or started;
// one the geocoder refuses is settled as not found.
void CGPSAddreeParseManager::StartWaiting(std::vector<Settled>& settled) {
  // Settled requests take no room in m_pending, so the loop passes over them until the geocoder is
  // full or both queues are empty.
  while (static_cast<int>(m_pending.size()) < kInFlight) {
    std::deque<_tagGPSAdressInfo*>& queue = m_waiting[1].empty() ? m_waiting[0] : m_waiting[1];
    if (queue.empty()) return;
    _tagGPSAdressInfo* request = queue.front();
    queue.pop_front();
    CString known;
    // Looked up again because an earlier result may have supplied this point while the request
    // waited.
    if (FindKnown(PointKey(request->nLongitude, request->nLatitude), known)) {
      settled.push_back({request, TRUE, known});
    } else if (!StartRequest(request)) {
      settled.push_back({request, FALSE, CString()});
    }
  }
}

// Without the lock: runs the callbacks of settled requests and frees them.
void CGPSAddreeParseManager::Answer(std::vector<Settled>& settled) {
  for (Settled& done : settled) {
    _tagGPSAdressInfo* request = done.request;
    if (request->pfnCallback != nullptr) {
      // The user value comes before the context here, the reverse of their order in ParseAddress.
      request->pfnCallback(done.found, done.address, 0, request->pUser, request->pContext);
    }
    m_pool.Release(request);
  }
  settled.clear();
}

// The caller holds the lock.
bool CGPSAddreeParseManager::StartRequest(_tagGPSAdressInfo* request) {
  void* geocoder = m_hGeocoder.load();
  if (geocoder == nullptr || !m_bEnabled) return false;
  // The pointer is both the map key and the tag given to the geocoder, by which OnGeocoderResult
  // finds the request; a refusal removes the entry again.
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
  std::vector<Settled> settled;
  {
    CAutoLock guard(&m_lock);
    auto pending = m_pending.find(request);
    // The pointer serves only as a key until it is found here, so a result for a request already
    // released is dropped without touching it.
    if (pending == m_pending.end()) return;
    info = pending->second;
    m_pending.erase(pending);
    // Stored before StartWaiting runs, so that requests waiting for the same point are answered
    // without the geocoder.
    if (found != 0) Remember(PointKey(info->nLongitude, info->nLatitude), address);
    StartWaiting(settled);
  }
  // The request has left m_pending, so CloseGeocoder cannot release it meanwhile. The lock is free
  // because a callback may take it, as OnKnownAddressCB does.
  if (info->pfnCallback != nullptr) info->pfnCallback(found, address, code, info->pUser, info->pContext);
  m_pool.Release(info);
  Answer(settled);
}
