#include "WindowRole.h"

#include <windows.h>

#include <algorithm>

#include "win/ctl/tooltip.h"
#include "win/dialogs.h"

namespace qw::present {
namespace {

bool SameName(const std::wstring& name, const wchar_t* other) { return _wcsicmp(name.c_str(), other) == 0; }

// A window with a caption, one asking for a task-bar entry and a dialog stand
// on their own whatever their class saves.
bool StandsAlone(const WindowIdentity& identity) {
  if ((identity.style & WS_CAPTION) == WS_CAPTION || (identity.exStyle & WS_EX_APPWINDOW)) return true;
  return SameName(identity.className, DIALOG_CLASS_NAME);
}

// A caption-less tool window kept above the others is a drop-down of its own
// making (calendars, lists); so is a bare pop-up whose class saves the bits below it.
bool IsDropDown(const WindowIdentity& identity) {
  if (SameName(identity.className, L"ComboLBox")) return true;
  if (identity.exStyle & WS_EX_NOACTIVATE) return true;
  if (StandsAlone(identity)) return false;
  if (identity.classStyle & CS_SAVEBITS) return true;
  const DWORD toolTopmost = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  return (identity.exStyle & toolTopmost) == toolTopmost;
}

}  // namespace

WindowRole RoleOf(const WindowIdentity& identity) {
  if (SameName(identity.className, POPUPMENU_CLASS_NAME)) return WindowRole::PopupMenu;
  if (SameName(identity.className, TOOLTIPS_CLASSW)) return WindowRole::Tooltip;
  if (IsDropDown(identity)) return WindowRole::DropdownMenu;
  return identity.owner ? WindowRole::Dialog : WindowRole::Normal;
}

bool IsTransientRole(WindowRole role) {
  return role == WindowRole::PopupMenu || role == WindowRole::DropdownMenu || role == WindowRole::Tooltip;
}

bool SkipsTaskbar(const WindowIdentity& identity) {
  if (identity.exStyle & WS_EX_APPWINDOW) return false;
  return identity.owner || (identity.exStyle & WS_EX_TOOLWINDOW);
}

bool IsFullScreen(const WindowIdentity& identity, const RECT& rect, const std::vector<MonitorLayout>& monitors) {
  if ((identity.style & WS_CAPTION) == WS_CAPTION || (identity.style & (WS_MAXIMIZE | WS_CHILD))) return false;
  return std::any_of(monitors.begin(), monitors.end(),
                     [&](const MonitorLayout& monitor) { return EqualRect(&monitor.bounds, &rect) != FALSE; });
}

std::vector<unsigned long> IconProperty(const std::vector<IconPixels>& icons) {
  std::vector<unsigned long> property;
  std::vector<std::pair<int, int>> sizes;
  for (const IconPixels& icon : icons) {
    const std::pair size{icon.width, icon.height};
    const size_t count = static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height);
    if (count == 0 || icon.argb.size() < count || std::find(sizes.begin(), sizes.end(), size) != sizes.end()) {
      continue;
    }
    sizes.push_back(size);
    property.push_back(static_cast<unsigned long>(icon.width));
    property.push_back(static_cast<unsigned long>(icon.height));
    property.insert(property.end(), icon.argb.begin(), icon.argb.begin() + static_cast<std::ptrdiff_t>(count));
  }
  return property;
}

}  // namespace qw::present
