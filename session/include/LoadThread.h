// The after-login loader. It runs no loop of its own: each Start opens one
// download of the client library, whose callbacks build the fleet model on the
// library's threads (and the threads they start for long lists) and post a
// stage code to the notify window when a download ends.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <set>
#include <vector>

#include "DevAttrTexts.h"
#include "GpsRecords.h"
#include "MutexLock.h"

class CDevBase;
class CDevListPieces;
class CVehicleBase;
struct VehicleWithDevice;

// wParam of the notify message (WM_MSG_LOAD).
enum {
  LOAD_FINISHED = 0,
  LOAD_START = 1,
  LOAD_FAILED = 2,
  LOAD_APP_INFO_SUC = 3,
  LOAD_DOWN_DEV_SUC = 4,
  LOAD_DOWN_ARMSHILED_SUC = 5,
  LOAD_MAY_MAP_SUC = 7,
  LOAD_USER_INFO_SUC = 12,
  LOAD_DOWN_STATUS_SUC = 14,
  LOAD_DRIVE_STATUS_SUC = 19,
};

constexpr UINT WM_MSG_LOAD = 5121;

// Server builds from which the newer interfaces are used.
constexpr int SVR_BUILD_JSON_DEVICE_LIST = 8190907;
constexpr int SVR_BUILD_MAP_TAB_EX = 8200825;
constexpr int SVR_BUILD_JSON_STATUS = 8211221;

#pragma pack(push, 1)
struct DriveStatusRecord {
  char szVehiIDNO[32];
  char szText2[64];
  char szText3[32];
  char szText4[64];
  char szText5[256];
  char szText1[260];
};
#pragma pack(pop)
static_assert(sizeof(DriveStatusRecord) == 708);

class CLoadThread {
 public:
  // The vehicles of JSON device lists longer than this are built on several threads.
  static constexpr int kParallelDeviceCount = 10000;

  CLoadThread();
  virtual ~CLoadThread();
  CLoadThread(const CLoadThread&) = delete;
  CLoadThread& operator=(const CLoadThread&) = delete;

  void SetNotify(HWND wnd, UINT message);
  int GetSvrBuild();

  int StartAppInfoLoad();
  int StartUserInfo();
  int StartDeviceLoad();
  int StartArmShieldLoad();
  int StartDevAttrLoad();
  int StartMapTabLoad();
  int StartDriveStatusLoad();
  // 0 when there is nothing to load.
  int StartStatusLoad();

  void StopAppInfoLoad();
  void StopUserInfo();
  void StopDeviceLoad();
  void StopArmShieldLoad();
  void StopDevAttrLoad();
  void StopMapTabLoad();
  void StopDriveStatusLoad();
  void StopStatusLoad();

  bool IsDeviceLoadOpen() const { return m_hDevDown != nullptr; }
  bool IsDevAttrLoadOpen() const { return m_hDevAttrDown != nullptr; }
  bool IsDriveStatusLoadOpen() const { return m_hDriveStatusDown != nullptr; }
  bool IsArmShielded(int alarmType);

  // A vehicle made from a device-list record, with the device it brings
  // (none from version-2 servers), not registered yet.
  using BuiltVehicle = VehicleWithDevice;

  // Shared by the device-list and status callbacks; any thread.
  static void AddVehicleRecord(const _GPSVehicleInfo* record);
  // AddVehicleRecord in two steps: the vehicle is null when the factory makes none.
  static BuiltVehicle BuildVehicle(const _GPSVehicleInfo* record);
  static void RegisterVehicle(const BuiltVehicle& built);
  // RegisterVehicle for each, and `built` emptied; what the registries
  // refuse is destroyed.
  static void RegisterVehicles(std::vector<BuiltVehicle>& built);
  static void DestroyVehicle(const BuiltVehicle& built);
  static void AddDeviceRecord(const _GPSDeviceInfo* record);
  static int AddGroupRecord(const _GPSGroupInfo* record);
  static int ApplyDevStatus(const _GPSVehicleState* record);
  // The callbacks, public so the library's threads (and tests) can reach them.
  void DoAppInfo(int type, const void* record);
  void DoUserInfo(int type, unsigned part, const void* record);
  void DoDownDevice(int type, const void* record);
  void DoDownDevJson(int type, const char* text, int length);
  void DoArmShield(int type, const void* record);
  void DoDevAttrJson(int type, const char* text, int length);
  void DoMapTab(int type, const void* record);
  void DoDriveStatus(int type, const void* record);
  void DoDownStatus(int type, const void* record);
  void DoDownDevStatusJsonCB(int type, const char* text, int length);

 private:
  void PostStage(int stage, LPARAM data = 0);
  void LoadDevListPieces();
  void CloseDeviceDown();
  void CloseStatusDown();
  void CloseAppInfoDown();
  void CloseUserInfoDown();
  void CloseArmShieldDown();
  void CloseMapTabDown();
  void CloseDriveStatusDown();
  void CloseDevAttrDown();
  void OnAppInfoEnd();

  std::atomic<HWND> m_hNotifyWnd{nullptr};
  std::atomic<UINT> m_uNotifyMsg{WM_MSG_LOAD};
  void* m_hDevDown = nullptr;
  bool m_bDevDownJson = false;
  // The device list arriving in pieces, on the library's thread until the
  // download is closed.
  std::unique_ptr<CDevListPieces> m_pDevListPieces;
  void* m_hStatusDown = nullptr;
  bool m_bStatusDownJson = false;
  void* m_hArmShieldDown = nullptr;
  void* m_hMapTabDown = nullptr;
  void* m_hAppInfoDown = nullptr;
  int m_nUserInfoMask = 55;
  void* m_hUserInfoDown = nullptr;
  CMutexLock m_ShieldLock;
  std::set<int> m_setShieldType;
  CMutexLock m_AppInfoLock;
  _GPSAppInfo m_AppInfo;
  void* m_hDriveStatusDown = nullptr;
  void* m_hDevAttrDown = nullptr;
  CDevAttrTexts m_DevAttrTexts;
};
