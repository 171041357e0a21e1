#include "Monitor.h"

BOOL CMonitor::GetInfo(MONITORINFO* info) const {
  info->cbSize = sizeof(MONITORINFO);
  return m_hMonitor != nullptr && GetMonitorInfoW(m_hMonitor, info);
}

BOOL CMonitor::IsPrimaryMonitor() const {
  MONITORINFO info{};
  return GetInfo(&info) && (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
}

void CMonitor::GetMonitorRect(LPRECT lprc) const {
  MONITORINFO info{};
  *lprc = GetInfo(&info) ? info.rcMonitor : RECT{};
}

void CMonitor::GetWorkAreaRect(LPRECT lprc) const {
  MONITORINFO info{};
  *lprc = GetInfo(&info) ? info.rcWork : RECT{};
}
