// The virtual desktop: its monitors and work areas.
#pragma once

#include <vector>

#include "win/base.h"

namespace qw {

struct MonitorLayout {
  RECT bounds;  // in virtual-desktop coordinates
  RECT work{};  // the work area; empty: the bounds, less the task bar on the primary monitor
};

// The height of the task bar kept free at the bottom of the primary monitor.
constexpr int kTaskBarHeight = 40;

// The monitors, the first one primary. Read once from QORVI_MONITORS
// ("1920x1080+0+0,1280x1024+1920+0"), else one 1920x1080 monitor.
std::vector<MonitorLayout> Monitors();
// Replaces the layout (tests); an empty list goes back to the setting.
void SetMonitors(const std::vector<MonitorLayout>& monitors);
// The layout a real display reports (the presenter), with its work areas. It
// takes the place of the setting, not of a layout set by SetMonitors; an
// empty list goes back to the setting.
void SetDisplayMonitors(const std::vector<MonitorLayout>& monitors);
// Parses the QORVI_MONITORS form; false for a malformed text.
bool ParseMonitorLayout(const char* text, std::vector<MonitorLayout>* monitors);

}  // namespace qw
