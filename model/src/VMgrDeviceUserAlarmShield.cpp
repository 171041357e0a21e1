#include "VMgrDeviceUserAlarmShield.h"

#include <cwchar>
#include <string>
#include <vector>

#include "AutoLock.h"
#include "CommonUtility.h"
#include "ConfigSelvoINI.h"

int CVMgrDeviceUserAlarmShield::IsShielded(int alarmType) {
  CAutoLock lock(&m_Lock);
  return m_setUser.count(alarmType) != 0 || m_setLocal.count(alarmType) != 0;
}

void CVMgrDeviceUserAlarmShield::LoadLocalShield() {
  const CString list = CConfigSelvoINI::GetInstance()->GetAlarmShield();
  if (list.IsEmpty()) return;
  std::vector<std::wstring> pieces;
  SplitStringW(list, L',', pieces);
  CAutoLock lock(&m_Lock);
  for (const std::wstring& piece : pieces) {
    const int type = static_cast<int>(wcstol(piece.c_str(), nullptr, 10));
    if (type > 0) m_setLocal.insert(type);
  }
}

void CVMgrDeviceUserAlarmShield::SetUserShield(const std::set<int>& types) {
  CAutoLock lock(&m_Lock);
  m_setUser = types;
}

int CVMgrDeviceUserAlarmShield::SaveLocalShield(const CString& list) {
  const int written = CConfigSelvoINI::GetInstance()->SetAlarmShield(list) ? 1 : 0;
  if (written) {
    CAutoLock lock(&m_Lock);
    m_setLocal.clear();
    LoadLocalShield();
  }
  return written;
}
