// The virtual desktop: monitors, work areas, system metrics.
#include <windows.h>

#include "qw/Desktop.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "qw/SystemParameters.h"
#include "win/window.h"

namespace qw {
namespace {

constexpr int kDefaultWidth = 1920;
constexpr int kDefaultHeight = 1080;
// Monitor handles are small numbers from here, one per monitor in order.
constexpr uintptr_t kFirstMonitor = 0x10100;

// Guards both lists below; callers of Monitors work on copies.
std::mutex g_layoutMutex;
// A layout set here wins over g_display, which wins over the configured one. An empty list means
// not set.
std::vector<MonitorLayout> g_override;
std::vector<MonitorLayout> g_display;

// The environment variable is read and parsed once, on first use, so later changes to it have no
// effect. A missing or malformed value gives a single monitor of the default size.
std::vector<MonitorLayout> ConfiguredLayout() {
  static const std::vector<MonitorLayout> configured = [] {
    std::vector<MonitorLayout> monitors;
    const char* text = std::getenv("QORVI_MONITORS");
    if (!text || !ParseMonitorLayout(text, &monitors)) {
      monitors = {MonitorLayout{RECT{0, 0, kDefaultWidth, kDefaultHeight}}};
    }
    return monitors;
  }();
  return configured;
}

bool ParseOne(const std::string& item, MonitorLayout* monitor) {
  int width = 0, height = 0, x = 0, y = 0;
  char signX = '+', signY = '+';
  int consumed = 0;
  // The %n stores how many characters were read, without counting as a field, so trailing
  // characters are rejected. "1280x1024-1280+0" yields left -1280, top 0, right 0, bottom 1024.
  if (std::sscanf(item.c_str(), "%dx%d%c%d%c%d%n", &width, &height, &signX, &x, &signY, &y, &consumed) != 6 ||
      consumed != static_cast<int>(item.size()) || width <= 0 || height <= 0 || (signX != '+' && signX != '-') ||
      (signY != '+' && signY != '-')) {
    return false;
  }
  if (signX == '-') x = -x;
  if (signY == '-') y = -y;
  monitor->bounds = RECT{x, y, x + width, y + height};
  return true;
}

RECT WorkAreaOf(size_t index, const MonitorLayout& monitor) {
  // An empty work rectangle means none was given. The bounds are then used, and just the first
  // monitor gives up room for the task bar.
  if (!IsRectEmpty(&monitor.work)) return monitor.work;
  RECT work = monitor.bounds;
  if (index == 0) work.bottom -= kTaskBarHeight;
  return work;
}

// Zero inside the rectangle. Right and bottom are exclusive, hence the added one: for a rectangle
// from 0 to 1920, x = 1919 gives 0 and x = 1920 gives 1. Comparing squares gives the same order as
// comparing distances.
long DistanceSquared(const RECT& rect, POINT pt) {
  const long dx = pt.x < rect.left ? rect.left - pt.x : (pt.x >= rect.right ? pt.x - rect.right + 1 : 0);
  const long dy = pt.y < rect.top ? rect.top - pt.y : (pt.y >= rect.bottom ? pt.y - rect.bottom + 1 : 0);
  return dx * dx + dy * dy;
}

long OverlapArea(const RECT& a, const RECT& b) {
  const long width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const long height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  // Both sides must be checked, because two negative extents would multiply to a positive area.
  return width > 0 && height > 0 ? width * height : 0;
}

HMONITOR HandleOf(size_t index) { return reinterpret_cast<HMONITOR>(kFirstMonitor + index); }

bool IndexOf(HMONITOR monitor, size_t* index) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(monitor);
  // The lower bound is tested first so that the unsigned subtraction cannot wrap. The count is the
  // current one, so a handle to a monitor that has since gone is refused.
  if (value < kFirstMonitor || value - kFirstMonitor >= Monitors().size()) return false;
  *index = value - kFirstMonitor;
  return true;
}

HMONITOR Fallback(DWORD flags, const std::vector<MonitorLayout>& monitors, POINT nearTo) {
  if (flags == MONITOR_DEFAULTTOPRIMARY) return HandleOf(0);
  if (flags != MONITOR_DEFAULTTONEAREST) return nullptr;
  size_t best = 0;
  for (size_t i = 1; i < monitors.size(); ++i) {
    // The strict comparison keeps the lower index when two monitors are equally near.
    if (DistanceSquared(monitors[i].bounds, nearTo) < DistanceSquared(monitors[best].bounds, nearTo)) best = i;
  }
  return HandleOf(best);
}

RECT VirtualScreen() {
  // Starting from inverted extremes lets the first monitor replace every side. The result is a
  // bounding box, so it can include gaps that no monitor covers.
  RECT all{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (const MonitorLayout& monitor : Monitors()) {
    all.left = std::min(all.left, monitor.bounds.left);
    all.top = std::min(all.top, monitor.bounds.top);
    all.right = std::max(all.right, monitor.bounds.right);
    all.bottom = std::max(all.bottom, monitor.bounds.bottom);
  }
  return all;
}

BOOL DesktopParameters(UINT action, UINT, void* data, UINT) {
  if (action != SPI_GETWORKAREA || !data) return FALSE;
  *static_cast<RECT*>(data) = WorkAreaOf(0, Monitors().front());
  return TRUE;
}

// SystemParametersInfoW lives in the drawing layer; the desktop answers the
// actions it leaves over.
const bool g_parametersRegistered = [] {
  // Runs as the initialiser of a namespace-scope variable, so the handler is registered without an
  // explicit call.
  SetSystemParametersExtension(&DesktopParameters);
  return true;
}();

}  // namespace

// The text must not be null. The output is written only after every item has parsed, so a failure
// leaves the caller's list as it was.
bool ParseMonitorLayout(const char* text, std::vector<MonitorLayout>* monitors) {
  std::vector<MonitorLayout> parsed;
  std::string rest = text;
  // Checked up front, because after the last item the loop would see an empty rest and accept the
  // trailing comma. An empty item in the middle fails in ParseOne.
  if (!rest.empty() && rest.back() == ',') return false;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    MonitorLayout monitor{};
    if (!ParseOne(rest.substr(0, comma), &monitor)) return false;
    parsed.push_back(monitor);
    rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
  }
  if (parsed.empty()) return false;
  *monitors = std::move(parsed);
  return true;
}

// The result is never empty, since the configured layout holds at least one monitor; callers
// depend on that when they take front(). Index 0 is the primary monitor.
std::vector<MonitorLayout> Monitors() {
  std::lock_guard lock(g_layoutMutex);
  if (!g_override.empty()) return g_override;
  return g_display.empty() ? ConfiguredLayout() : g_display;
}

// Passing an empty list removes the override.
void SetMonitors(const std::vector<MonitorLayout>& monitors) {
  std::lock_guard lock(g_layoutMutex);
  g_override = monitors;
}

void SetDisplayMonitors(const std::vector<MonitorLayout>& monitors) {
  std::lock_guard lock(g_layoutMutex);
  g_display = monitors;
}

}  // namespace qw

using namespace qw;

WIN_EXTERN_C_BEGIN

BOOL WINAPI SetProcessDPIAware(void) { return TRUE; }

int WINAPI GetSystemMetrics(int nIndex) {
  // Screen and work sizes come from the primary monitor, while the virtual screen and tracking
  // sizes span them all.
  const MonitorLayout primary = Monitors().front();
  const int width = primary.bounds.right - primary.bounds.left;
  const int height = primary.bounds.bottom - primary.bounds.top;
  const RECT work = WorkAreaOf(0, primary);
  const int workWidth = work.right - work.left;
  const int workHeight = work.bottom - work.top;
  const RECT all = VirtualScreen();
  switch (nIndex) {
    case SM_CXSCREEN: return width;
    case SM_CYSCREEN: return height;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 17;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 19;
    case SM_CYSMCAPTION: return 15;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CXICONSPACING: case SM_CYICONSPACING: return 75;
    case SM_CYMENU: return 19;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXMAXTRACK: return all.right - all.left + 12;
    case SM_CYMAXTRACK: return all.bottom - all.top + 12;
    case SM_CXMAXIMIZED: return workWidth + 8;
    case SM_CYMAXIMIZED: return workHeight + 8;
    case SM_CXFULLSCREEN: return workWidth;
    // The 19 is the height returned for SM_CYCAPTION and has to change with it.
    case SM_CYFULLSCREEN: return workHeight - 19;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return 13;
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_SWAPBUTTON: return 0;
    case SM_XVIRTUALSCREEN: return all.left;
    case SM_YVIRTUALSCREEN: return all.top;
    case SM_CXVIRTUALSCREEN: return all.right - all.left;
    case SM_CYVIRTUALSCREEN: return all.bottom - all.top;
    case SM_CMONITORS: return static_cast<int>(Monitors().size());
    case SM_SAMEDISPLAYFORMAT: return 1;
    default: return 0;
  }
}

HMONITOR WINAPI MonitorFromPoint(POINT pt, DWORD dwFlags) {
  const auto monitors = Monitors();
  for (size_t i = 0; i < monitors.size(); ++i) {
    // PtInRect leaves out the right and bottom edges, so a point on a shared border belongs to one
    // monitor: between 0..1920 and 1920..3840, x = 1920 falls in the second.
    if (PtInRect(&monitors[i].bounds, pt)) return HandleOf(i);
  }
  return Fallback(dwFlags, monitors, pt);
}

HMONITOR WINAPI MonitorFromRect(LPCRECT lprc, DWORD dwFlags) {
  const auto monitors = Monitors();
  size_t best = 0;
  long bestArea = 0;
  for (size_t i = 0; i < monitors.size(); ++i) {
    const long area = OverlapArea(monitors[i].bounds, *lprc);
    // With equal areas the lower index wins.
    if (area > bestArea) {
      best = i;
      bestArea = area;
    }
  }
  if (bestArea > 0) return HandleOf(best);
  // Reached when nothing overlaps. An empty rectangle has no area, so it comes here even when it
  // lies inside a monitor.
  const POINT center{(lprc->left + lprc->right) / 2, (lprc->top + lprc->bottom) / 2};
  return Fallback(dwFlags, monitors, center);
}

HMONITOR WINAPI MonitorFromWindow(HWND hwnd, DWORD dwFlags) {
  RECT rect{};
  // Without a window rectangle there is nothing to measure from, so any flag but
  // MONITOR_DEFAULTTONULL gives the primary monitor.
  if (!GetWindowRect(hwnd, &rect)) return dwFlags == MONITOR_DEFAULTTONULL ? nullptr : HandleOf(0);
  return MonitorFromRect(&rect, dwFlags);
}

BOOL WINAPI GetMonitorInfoW(HMONITOR hMonitor, LPMONITORINFO lpmi) {
  size_t index = 0;
  // The caller must set cbSize beforehand, as it tells which of the two structures was passed.
  if (!lpmi || !IndexOf(hMonitor, &index) ||
      (lpmi->cbSize != sizeof(MONITORINFO) && lpmi->cbSize != sizeof(MONITORINFOEXW))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const MonitorLayout monitor = Monitors()[index];
  lpmi->rcMonitor = monitor.bounds;
  lpmi->rcWork = WorkAreaOf(index, monitor);
  lpmi->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
  // The device name lies beyond the end of a plain MONITORINFO, so it is written only for the
  // larger size. Numbers start at one: index 0 becomes DISPLAY1.
  if (lpmi->cbSize == sizeof(MONITORINFOEXW)) {
    const std::wstring name = L"\\\\.\\DISPLAY" + std::to_wstring(index + 1);
    auto* extended = reinterpret_cast<MONITORINFOEXW*>(lpmi);
    wcsncpy(extended->szDevice, name.c_str(), CCHDEVICENAME - 1);
    // wcsncpy adds no terminator when it has to cut the name short.
    extended->szDevice[CCHDEVICENAME - 1] = L'\0';
  }
  return TRUE;
}

BOOL WINAPI EnumDisplayMonitors(HDC, LPCRECT lprcClip, MONITORENUMPROC lpfnEnum, LPARAM dwData) {
  const auto monitors = Monitors();
  for (size_t i = 0; i < monitors.size(); ++i) {
    RECT bounds = monitors[i].bounds;
    // Monitors outside the clip rectangle are skipped; for the others the callback receives just
    // the overlapping part.
    if (lprcClip && !IntersectRect(&bounds, &bounds, lprcClip)) continue;
    // A callback that returns FALSE stops the enumeration, and the whole call then returns FALSE.
    if (!lpfnEnum(HandleOf(i), nullptr, &bounds, dwData)) return FALSE;
  }
  return TRUE;
}

WIN_EXTERN_C_END
