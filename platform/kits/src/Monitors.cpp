#include "Monitors.h"

namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
  return TRUE;
}

}  // namespace

CMonitors::CMonitors() { EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&m_monitors)); }

CMonitor CMonitors::GetMonitor(int index) const {
  return index >= 0 && index < GetCount() ? CMonitor(m_monitors[index]) : CMonitor();
}

CMonitor CMonitors::GetPrimaryMonitor() { return CMonitor(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)); }

CMonitor CMonitors::GetFirstSecondaryOrPrimary() const {
  for (HMONITOR handle : m_monitors) {
    const CMonitor monitor(handle);
    if (!monitor.IsPrimaryMonitor()) return monitor;
  }
  return GetPrimaryMonitor();
}
