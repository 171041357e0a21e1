// The alarm icons of the main map: alarms of a few types with a valid
// position get an icon whose balloon shows the alarm's time, place, texts and
// vehicle. The event pane owns the alarm records and reports their coming and
// going; the main map pane owns the icons.
#pragma once

#include <afx.h>

#include <atomic>
#include <cstdint>
#include <map>

struct _GPSVehicleAlarm;

// The event pane gets {user value, address} pairs with this message (wParam: the
// heap AlarmAddressResult, freed by the handler).
constexpr UINT WM_PANE_EVENT_MARKER_ALARM = 1287;

struct AlarmAddressResult {
  intptr_t nUser;  // the request's user value: the serial its alarm was added under
  CString strAddress;
};

// What the manager needs of the main map pane; the pane registers itself with
// CAlarmMarkerManager::SetMainMap once its map exists and unregisters on destroy.
class IAlarmMarkerMap {
 public:
  virtual void* GetMapHandle() = 0;
  // 1 when the icon is on the map; the key is written in every case.
  virtual int InsertAlarmVehicle(int* key, const CString& name, int iconKind, int alarmType) = 0;
  virtual void DeleteVehicle(int key) = 0;
  virtual BOOL HasVehicleKey(int key) = 0;

 protected:
  ~IAlarmMarkerMap() = default;
};

class CAlarmMarkerManager {
 public:
  enum { ALARM_ICON_KIND = 8 };

  virtual ~CAlarmMarkerManager() = default;
  static CAlarmMarkerManager* GetInstance();

  void SetMainMap(IAlarmMarkerMap* map) { m_pMainMap = map; }
  // The window that gets WM_PANE_EVENT_MARKER_ALARM (the event pane).
  void SetEventWnd(HWND hwnd) { m_hEventWnd = hwnd; }
  HWND GetEventWnd() const { return m_hEventWnd; }

  // 0 when the alarm is known already, else 1.
  int AddAlarm(_GPSVehicleAlarm* alarm, const CString* address, int reserved);
  void UpdateAlarmMarker(_GPSVehicleAlarm* alarm, int key, const CString* address);
  // 1 when the alarm was known; its icon goes.
  int DelAlarmMarker(_GPSVehicleAlarm* alarm);
  // Starts the address request of a known alarm with a valid position; 1 when
  // started. The request names the alarm by the serial it was added under, not
  // by its record: a pooled record may carry another alarm by the time the
  // answer comes.
  int RequestAddress(_GPSVehicleAlarm* alarm);
  // The "%f" texts of the position of the alarm whose icon has the key; 1 when found.
  int GetAlarmPosition(int key, CString& longitude, CString& latitude);
  // The alarm whose icon has the key, or null (the map pane's menus on alarm icons).
  _GPSVehicleAlarm* FindAlarmByKey(int key) const;
  // The icon key of a known alarm (0 without icon), or -1 for an unknown one.
  int FindAlarmKey(intptr_t alarm) const;
  // The event pane's handling of WM_PANE_EVENT_MARKER_ALARM: the icon of a
  // still-known alarm shows the address. The alarm the answer is for, or null
  // when that alarm is no longer known.
  _GPSVehicleAlarm* ApplyAddress(const AlarmAddressResult& result);

  // Result of RequestAddress, on the geocoder's thread: posts the address to the event pane.
  static void OnAddressCB(int found, const wchar_t* address, int code, void* user, void* context);

  static CString BuildAlarmBalloonHtml(const _GPSVehicleAlarm* alarm, const CString* address);

 private:
  struct Marker {
    int nKey;
    uintptr_t nSerial;
  };

  std::map<intptr_t, Marker> m_mapAlarm;
  uintptr_t m_nLastSerial = 0;
  IAlarmMarkerMap* m_pMainMap = nullptr;
  std::atomic<HWND> m_hEventWnd{nullptr};  // read by the geocoder's thread
};
