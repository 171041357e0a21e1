#include <windows.h>

#include "WindowIdentity.h"

#include <mutex>

#include "qw/WaitCore.h"
#include "qw/WindowState.h"
#include "user/TopLevelEvents.h"
#include "user/WindowTable.h"

using namespace qw;
using namespace qw::user;

namespace qw::window {

LRESULT SetWindowIcon(HWND hwnd, WPARAM which, HICON icon) {
  HICON previous = nullptr;
  {
    std::lock_guard lock(WaitMutex());
    Window* window = WindowTable::Instance().Find(hwnd);
    if (!window || (which != ICON_BIG && which != ICON_SMALL)) return 0;
    HICON& slot = which == ICON_BIG ? window->bigIcon : window->smallIcon;
    previous = slot;
    slot = icon;
  }
  NotifyTopLevel(hwnd, TopLevelEvent::IconChanged);
  return reinterpret_cast<LRESULT>(previous);
}

LRESULT WindowIcon(HWND hwnd, WPARAM which) {
  std::lock_guard lock(WaitMutex());
  const Window* window = WindowTable::Instance().Find(hwnd);
  if (!window) return 0;
  HICON icon = which == ICON_BIG ? window->bigIcon : window->smallIcon;
  if (!icon && which == ICON_SMALL2) icon = window->bigIcon;
  return reinterpret_cast<LRESULT>(icon);
}

}  // namespace qw::window

namespace qw {

bool GetWindowIdentity(HWND hwnd, WindowIdentity* identity) {
  std::lock_guard lock(WaitMutex());
  const Window* window = WindowTable::Instance().Find(hwnd);
  if (!window) return false;
  const WNDCLASSEXW& info = window->windowClass->info;
  *identity = WindowIdentity{window->text,
                             window->windowClass->name,
                             window->owner,
                             window->style,
                             window->exStyle,
                             info.style,
                             window->bigIcon ? window->bigIcon : info.hIcon,
                             window->smallIcon ? window->smallIcon : (info.hIconSm ? info.hIconSm : info.hIcon)};
  return true;
}

}  // namespace qw
