// CMonitor: one display monitor of the desktop.
#pragma once

#include <windows.h>

class CMonitor {
 public:
  explicit CMonitor(HMONITOR hMonitor = nullptr) : m_hMonitor(hMonitor) {}

  BOOL IsMonitor() const { return m_hMonitor != nullptr; }
  BOOL IsPrimaryMonitor() const;
  // The monitor's whole rectangle, and the part of it windows may use.
  void GetMonitorRect(LPRECT lprc) const;
  void GetWorkAreaRect(LPRECT lprc) const;
  operator HMONITOR() const { return m_hMonitor; }

 private:
  BOOL GetInfo(MONITORINFO* info) const;

  HMONITOR m_hMonitor;
};
