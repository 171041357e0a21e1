// The rights of the logged-in account, as the server sends them with the user
// information. Until they arrive every right is refused; an unrestricted
// account is granted every right.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "MutexLock.h"
#include "StaticObject.h"

enum {
  PRIV_OFFLINE_FILE = 44,
  PRIV_MY_MAP = 611,
  PRIV_MAP = 613,
  PRIV_VIDEO = 621,
  PRIV_AUDIO = 622,
  PRIV_TALKBACK = 623,
  PRIV_MONITOR = 624,
  PRIV_DEV_SNAPSHOT = 625,
  PRIV_PTZ = 626,
  PRIV_LOCAL_RECORD = 627,
  PRIV_TRACK = 631,
  PRIV_RECORD_PLAYBACK = 641,
  PRIV_PARAM_CONFIG = 651,
  PRIV_VEHICLE_INFO = 652,
  PRIV_DEV_UPGRADE = 653,
  PRIV_3G_FLOW = 654,
  PRIV_MOTION_DETECT = 655,
  PRIV_DEV_CONTROL = 656,
  PRIV_WIFI_TASK = 657,
  PRIV_ALARM_CONFIG = 661,
  PRIV_ALARM_SHIELD = 662,
  PRIV_SYSTEM_SETTINGS = 663,
  PRIV_RECORD_SETTINGS = 664,
  PRIV_LOGO_SETTINGS = 665,
  PRIV_MAP_TOOL = 6142,
  PRIV_MAP_AREA_DELETE = 6144,
};

class CUserPrivilegeManger : public CStaticObject<CUserPrivilegeManger> {
 public:
  int HasPrivilege(int right);
  bool IsAllPrivilege() const;
  // `restricted` 0 grants everything; otherwise only the rights listed in
  // `list`, decimal numbers separated by commas in the ANSI code page.
  void SetPrivilege(int restricted, const char* list);
  static void ParsePrivilegeList(const std::wstring& text, wchar_t separator, std::vector<int>& rights);

 private:
  friend class CStaticObject<CUserPrivilegeManger>;
  CUserPrivilegeManger() = default;

  CMutexLock m_Lock;
  std::vector<int> m_vecRights;
  std::atomic<int> m_nRestricted{-1};
};
