// Turns positions into addresses through the map library's geocoder, at once
// (GetAddress, GetCity) or in the background (ParseAddress). Background
// requests wait in two queues, the ones a person looks at first, and at most
// kInFlight of them are with the geocoder at a time; answers found are kept
// by position rounded to about 10 m and answer later requests at once.
#pragma once

#include <afx.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "MutexLock.h"
#include "ObjPool.h"

// (found, address, the library's third value, user value, context); runs on the geocoder's thread.
typedef void (*GPSAddressResultCB)(int found, const wchar_t* address, int code, void* user, void* context);

struct _tagGPSAdressInfo {
  GPSAddressResultCB pfnCallback;
  void* pContext;
  void* pUser;
  int nLongitude;  // micro-degrees
  int nLatitude;
};

class CGPSAddreeParseManager {
 public:
  // Who waits for an address: a row or tip on screen, or a look-up that may wait.
  enum { PRIORITY_BACKGROUND = 0, PRIORITY_VISIBLE = 1 };
  // Requests with the geocoder at a time, which its workers answer side by side.
  static constexpr int kInFlight = 4;

  static CGPSAddreeParseManager* GetInstance();
  ~CGPSAddreeParseManager();

  // 1 when a geocoder was opened, 0 when one is open already or the library refused.
  int OpenGeocoder();
  // 1 when an open geocoder was closed.
  int CloseGeocoder();
  // The geocoder handle a map pane binds to its map (MAP_SetMapHandle); null when none is open.
  void* GetGeocoderHandle() const { return m_hGeocoder.load(); }
  // -1 follows the configured map type.
  void SetMapTypeOverride(int mapType) { m_nMapTypeOverride = mapType; }
  void SetEnabled(BOOL enabled);

  // 1 and the address (or city) of the point, micro-degrees; 0 when none. Blocks for the library.
  int GetAddress(int longitude, int latitude, CString& address);
  int GetCity(int longitude, int latitude, CString& city);
  // 1 when the request was taken; `callback` gets the answer on the geocoder's
  // thread, or on this thread before the call returns when the rounded
  // position's address is known. A request that waited and was then refused
  // is answered as not found.
  int ParseAddress(GPSAddressResultCB callback, void* context, void* user, int longitude, int latitude,
                   int priority = PRIORITY_VISIBLE);
  // Requests waiting for room with the geocoder.
  int GetWaitingCount();
  // 1 and the address of the point when an earlier look-up found it; else 0,
  // and the point is looked up in the background (at most once a minute), so
  // that a later call has it. Never waits for the network.
  int GetKnownAddress(int longitude, int latitude, CString& address);

 private:
  CGPSAddreeParseManager();
  typedef int (*SyncQuery)(void*, const wchar_t*, const wchar_t*, wchar_t*, int);
  int Query(SyncQuery query, int longitude, int latitude, CString& text);
  // What became of waiting requests while the lock was held, answered after it.
  struct Settled {
    _tagGPSAdressInfo* request;
    BOOL found;
    CString address;
  };
  bool StartRequest(_tagGPSAdressInfo* request);
  void StartWaiting(std::vector<Settled>& settled);
  void Answer(std::vector<Settled>& settled);
  bool FindKnown(uint64_t key, CString& address) const;
  void Remember(uint64_t key, const wchar_t* address);
  static void GeocoderCB(int found, const wchar_t* address, int code, void* request, int reserved, void* user);
  static void OnKnownAddressCB(int found, const wchar_t* address, int code, void* user, void* context);
  void OnGeocoderResult(int found, const wchar_t* address, int code, void* request);

  // Opened and closed on the UI thread, read by any thread.
  std::atomic<void*> m_hGeocoder{nullptr};
  CMutexLock m_lock;
  // With the geocoder, and waiting by priority; all under m_lock.
  std::map<void*, _tagGPSAdressInfo*> m_pending;
  std::deque<_tagGPSAdressInfo*> m_waiting[2];
  CObjPool<_tagGPSAdressInfo> m_pool;
  BOOL m_bEnabled = TRUE;
  // Rounded points (longitude and latitude packed) with the address found,
  // and when each point without one was last asked for; both under m_lock.
  std::map<uint64_t, CString> m_mapKnown;
  std::map<uint64_t, ULONGLONG> m_mapAsked;
  int m_nMapTypeOverride = -1;
};
