// What a top-level window is to the desktop's window manager, from its class
// and styles alone (no X calls, so it is tested headless).
#pragma once

#include <string>
#include <vector>

#include "qw/Desktop.h"
#include "qw/GdiBitmap.h"
#include "qw/WindowState.h"

namespace qw::present {

enum class WindowRole { Normal, Dialog, PopupMenu, DropdownMenu, Tooltip };

WindowRole RoleOf(const WindowIdentity& identity);
// Menus, drop-down lists and tooltips come and go with the program's own
// input: the window manager neither places nor focuses them.
bool IsTransientRole(WindowRole role);
// Owned windows and tool windows have no task-bar entry unless WS_EX_APPWINDOW asks for one.
bool SkipsTaskbar(const WindowIdentity& identity);

// A caption-less window that covers a whole monitor is a full-screen one.
bool IsFullScreen(const WindowIdentity& identity, const RECT& rect, const std::vector<MonitorLayout>& monitors);

// _NET_WM_ICON: for each picture its width, height and straight-alpha ARGB
// pixels, one per long. Pictures of the same size as an earlier one are left out.
std::vector<unsigned long> IconProperty(const std::vector<IconPixels>& icons);

}  // namespace qw::present
