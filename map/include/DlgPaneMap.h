// A map pane (dialog 198): one map of the map library inside a static
// container, with the vehicle and alarm icons it keeps, the user's places, the
// map's click menus and events. The main pane is held by the map manager; the
// track pane by the track pane.
#pragma once

#include <afxwin.h>

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "AlarmMarkerManager.h"
#include "DlgSkinPane.h"
#include "MyMapInfo.h"

class CDevBase;
class CDlgMarkerPoint;
class CVehicleBase;
struct _GPSVehicleState;

// Messages the pane handles.
constexpr UINT WM_MAP_CLICK_MENU = 9216;        // wParam map key, lParam MAKELPARAM(item, sub-item)
constexpr UINT WM_MAP_CONFIG_REPLY = 9220;      // wParam reply handle
constexpr UINT WM_MAP_VEHICLE_DISPATCH = 9223;  // wParam vehicle id
// Messages the pane sends to its parent (the map manager for the main pane).
constexpr UINT WM_MAP_ALARM_RESOURCES = 9217;   // wParam map key of an alarm icon
constexpr UINT WM_MAP_TOGGLE_RESOURCES = 9218;
constexpr UINT WM_MAP_SEND_SMS = 9219;          // wParam vehicle id
constexpr UINT WM_MAP_AREA_DRAWN = 9221;        // the area is the pane's drawn-area record
constexpr UINT WM_MAP_ALARM_DISPATCH = 9222;    // wParam map key of an alarm icon

// One icon the pane manages.
struct MapVehicleEntry {
  int32_t nVehicleId = 0;  // 0: not a fleet vehicle (alarm icons)
  int32_t nMapKey = 0;
  int32_t bPlaced = 0;
  int32_t bMenu = 0;
  int32_t bText = 0;
  int64_t llLastTextTime = 0;
  // The vehicle's online state the status text last told: going offline
  // brings no newer position, yet the tip must say it.
  int32_t nLastTextOnline = -1;
  // The latest update asked for the status text, with this text after it; the
  // text itself is built only for the vehicle whose tip the map shows.
  int32_t bTipWanted = 0;
  CString strTipExtra;
};

// A user map object shown on the map, and its library marker.
struct MapMarkerNode {
  _tagMyMapInfo Info;
  int nMarker = 0;
};

class CDlgPaneMap : public CDlgSkinPane, public IAlarmMarkerMap {
 public:
  enum { IDD = 198, IDC_MAP_CONTAINER = 1038 };
  enum { PANE_KIND_TRACK = 0, PANE_KIND_MAIN = 1 };
  enum {
    TIMER_MAP_INIT = 100,
    TIMER_MAP_WAIT_MAIN = 101,
    TIMER_MAP_CHECK_LOAD = 102,
    TIMER_MAP_CHECK_LOAD_TIMEOUT = 103,
    TIMER_MAP_CLUSTER = 104,
    TIMER_MAP_VEHICLE_LIST = 105,
    TIMER_MAP_MOVE = 106,
  };
  enum { ID_MAP_TYPE_WEB = 32962, ID_MAP_TYPE_LOCAL = 32963, ID_MAP_TYPE_CUSTOM = 32964 };
  static constexpr int kMaxLoadTimeouts = 3;

  using VehicleClickHandler = void (*)(int vehicleId, void* user);
  // Entries stay where they are: callers keep pointers to them.
  using KeyMap = std::unordered_map<int, MapVehicleEntry>;
  using MarkerList = std::list<MapMarkerNode>;
  struct Trail {
    int nVehicleId;
    int nTrack;
  };

  explicit CDlgPaneMap(CWnd* pParent = nullptr);
  ~CDlgPaneMap() override;

  void SetPaneKind(int kind) { m_nPaneKind = kind; }
  int GetPaneKind() const { return m_nPaneKind; }
  void SetClusterFlag(int on) { m_bCluster = on; }
  void* GetMapHandle() override { return m_hMap; }
  int GetTimeoutCount() const { return m_nTimeouts; }

  void StartInitMap();
  // 1 when the map was created.
  int InitMap();

  // Vehicle icons; the key is written to the caller in every case.
  int InsertVehicle(int* key, CVehicleBase* vehicle, int reserved);
  int InsertAlarmVehicle(int* key, const CString& name, int iconKind, int alarmType) override;
  void UpdateVehicle(int key, CVehicleBase* vehicle, int withStatusText, const CString& extraText);
  void ApplyVehicleUpdate(int key, const CString& lng, const CString& lat, const CString& speed, const CString& time,
                          int heading, const CString& status, int image);
  void SelectVehicle(int key, int refresh);
  void DeleteVehicle(int key) override;
  BOOL HasVehicleKey(int key) override { return FindEntry(key) != nullptr; }
  void RefreshVehicleMenu(int key, CVehicleBase* vehicle);
  void StopVehicleListTimer();
  void StartVehicleListTimer();
  void AddTrail(int vehicleId, const CString& lng, const CString& lat);
  void RemoveTrail(int vehicleId);
  bool HasTrail(int vehicleId) const;
  const MapVehicleEntry* FindEntry(int key) const;

  // The user's places.
  void InsertMarker(const _tagMyMapInfo* info, int selector, int reserved);
  void DeleteMarker(int id);
  void InsertLineMarker(const _tagMyMapInfo* info);
  void DeleteLineMarker(int id);
  void ReloadMarkers(MarkerList& list, int selector);
  const MarkerList& GetAreaList() const { return m_lstAreas; }
  const MarkerList& GetPointList() const { return m_lstPoints; }
  const MarkerList& GetLineList() const { return m_lstLines; }
  const _tagMyMapInfo& GetDrawnArea() const { return m_DrawnArea; }

  void SetVehicleClickHandler(VehicleClickHandler handler, void* user);
  // The marker point dialog on a shape drawn on the map; IDOK when it was saved.
  virtual INT_PTR RunMarkerDialog(CDlgMarkerPoint& dialog);
  void OnMapMarkerEvent(int event, const CString& text1, const CString& text2, const CString& text3);
  // A new object of that kind (a drawn shape, or a track kept as a line): the
  // marker point dialog names it, and a saved object joins the map and the
  // user's list of map objects.
  void EditDrawnObject(int event, const CString& lngList, const CString& latList, const CString& colour);
  void SwitchMapType(int type);
  void ShowMapTypeMenu();
  // The view the map reported last, which a restart for a new map type keeps.
  void RememberView(const CString& longitude, const CString& latitude, const CString& zoom);
  void KeepViewForRestart(int fromSystem, int toSystem);
  // The coordinate system the map was opened in.
  int GetViewCoordType() const { return m_nViewCoordType; }
  void* GetPendingRequest() const { return m_hConfigRequest; }

  // Library callbacks.
  static void OnClickMenuCB(int key, int item, int subItem, void* user);
  static void OnMapMarkerCB(int event, const wchar_t* text1, const wchar_t* text2, const wchar_t* text3, void* user);
  static void SetUsrMapConfigCB(void* reply, void* user);

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void DrawBk(CDC* pDC) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnClickMenu(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetUsrMapConfigReply(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOpenVehicleDispatch(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void OnInitTimer();
  void OnCheckLoadTimeout();
  void OnMapLoaded();
  void ApplyToolbar();
  void ApplyMainToolbar();
  bool OfferMapInfoDownload(int textId);
  void BindGeocoder();
  void CloseGeocoder();
  int PlaceVehicle(MapVehicleEntry* entry, CVehicleBase* vehicle);
  CString TipStatusText(const MapVehicleEntry& entry, CVehicleBase* vehicle, const _GPSVehicleState& state) const;
  void PushVehicleState(int key, const MapVehicleEntry& entry, CVehicleBase* vehicle, const _GPSVehicleState& state);
  void ShowVehicleOnMap(int key, const CString& lng, const CString& lat, const CString& speed, const CString& time,
                        int heading, const CString& status, int image);
  // The map shows the tip of one vehicle: its status text is built now from the
  // vehicle's current state.
  void SetTipVehicle(int key);
  MapVehicleEntry* NewEntry(int* key);
  MapVehicleEntry* Entry(int key);
  static CVehicleBase* VehicleOf(const MapVehicleEntry& entry);
  bool IsLoaded() const;
  bool IsClusterOn() const;

  void InsertMarkerNode(const _tagMyMapInfo& info, int kind, const CString& label, MarkerList& list);
  static bool EraseMarker(MarkerList& list, int id, void* map);
  void ReloadLineMarkers();
  void DeleteAllMarkers(MarkerList& list);
  void SaveMapCentre(const CString& lng, const CString& lat, const CString& zoom);

  void OnVehicleMenu(int item, int subItem, CVehicleBase* vehicle);
  void OnDeviceMenu(int subItem, CVehicleBase* vehicle, int deviceIndex);
  void StartVehicleVoice(CVehicleBase* vehicle, int kind, int channel);
  void OpenVehicleVideo(CVehicleBase* vehicle, int channel);
  // The alarm-icon half of the click menu: items 0 and 1 go to the parent;
  // items 2 and 3 act on the newest alarm of the event pane.
  void OnAlarmVehicleMenu(int item, int key);
  // Whether the alarm-icon registry knows an alarm under this icon key.
  bool IsAlarmIconKey(int key) const;

  CStatic m_wndMap;
  VehicleClickHandler m_pfnVehicleClick = nullptr;
  void* m_pVehicleClickUser = nullptr;
  const MapVehicleEntry* m_pLastClicked = nullptr;
  int m_nTipKey = 0;
  void* m_hMap = nullptr;
  int m_bCluster = 0;
  int m_nPaneKind = PANE_KIND_TRACK;
  MarkerList m_lstAreas;
  MarkerList m_lstPoints;
  MarkerList m_lstLines;
  void* m_hConfigRequest = nullptr;
  _tagMyMapInfo m_DrawnArea{};
  int m_bOfferMapInfo = 1;
  std::list<Trail> m_lstTrails;
  int m_nTimeouts = 0;
  int m_nLastLayout = 0;
  KeyMap m_mapKeys;
  // The main map's view as the map last reported it or a restart handed it
  // over; no view while the zoom is 0.
  CString m_strViewLng;
  CString m_strViewLat;
  int m_nViewZoom = 0;
  int m_nViewCoordType = 0;
};

// The process-wide icon key counter shared by every map pane: the next key.
int NextMapKey();
