// Turns positions into addresses through the map library's geocoder, at once
// (GetAddress, GetCity) or in the background (ParseAddress).
#pragma once

#include <afx.h>

#include <atomic>
#include <cstdint>
#include <map>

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
  // 1 when the request was started; `callback` later gets the answer on the geocoder's thread.
  int ParseAddress(GPSAddressResultCB callback, void* context, void* user, int longitude, int latitude);
  // 1 and the address of the point when an earlier look-up found it; else 0,
  // and the point is looked up in the background (at most once a minute), so
  // that a later call has it. Never waits for the network.
  int GetKnownAddress(int longitude, int latitude, CString& address);

 private:
  CGPSAddreeParseManager();
  typedef int (*SyncQuery)(void*, const wchar_t*, const wchar_t*, wchar_t*, int);
  int Query(SyncQuery query, int longitude, int latitude, CString& text);
  bool StartRequest(_tagGPSAdressInfo* request);
  static void GeocoderCB(int found, const wchar_t* address, int code, void* request, int reserved, void* user);
  static void OnKnownAddressCB(int found, const wchar_t* address, int code, void* user, void* context);
  void OnGeocoderResult(int found, const wchar_t* address, int code, void* request);

  // Opened and closed on the UI thread, read by any thread.
  std::atomic<void*> m_hGeocoder{nullptr};
  CMutexLock m_lock;
  std::map<void*, _tagGPSAdressInfo*> m_pending;
  CObjPool<_tagGPSAdressInfo> m_pool;
  BOOL m_bEnabled = TRUE;
  // Points (longitude and latitude packed) with the address found, and when
  // each point without one was last asked for; both under m_lock.
  std::map<uint64_t, CString> m_mapKnown;
  std::map<uint64_t, ULONGLONG> m_mapAsked;
  int m_nMapTypeOverride = -1;
};
