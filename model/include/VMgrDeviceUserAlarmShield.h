// Which alarm types the user has shielded: the user's server list and the
// local list of the application's INI file.
#pragma once

#include <atlstr.h>

#include <set>

#include "MutexLock.h"
#include "StaticObject.h"

class CVMgrDeviceUserAlarmShield : public CStaticObject<CVMgrDeviceUserAlarmShield> {
 public:
  int IsShielded(int alarmType);
  void LoadLocalShield();
  void SetUserShield(const std::set<int>& types);
  // Writes the local list; on success the local set is rebuilt from it.
  int SaveLocalShield(const CString& list);

 private:
  CMutexLock m_Lock;
  std::set<int> m_setUser;
  std::set<int> m_setLocal;
};
