// CMonitors: the desktop's monitors, in the order the display lists them.
#pragma once

#include <vector>

#include "Monitor.h"

class CMonitors {
 public:
  CMonitors();

  int GetCount() const { return static_cast<int>(m_monitors.size()); }
  // An empty monitor for an index out of range.
  CMonitor GetMonitor(int index) const;
  static CMonitor GetPrimaryMonitor();
  // The first monitor that is not the primary one; the primary one when it is alone.
  CMonitor GetFirstSecondaryOrPrimary() const;

 private:
  std::vector<HMONITOR> m_monitors;
};
