// The system menu: each window that asks gets its own copy of the standard
// commands, which the caller may change (for example remove SC_CLOSE).
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct SystemMenus {
  std::mutex mutex;
  std::vector<std::pair<HWND, HMENU>> menus;

  // Menus of windows that are gone are destroyed on the next call.
  void DropDead() {
    std::erase_if(menus, [](const auto& entry) {
      if (IsWindow(entry.first)) return false;
      DestroyMenu(entry.second);
      return true;
    });
  }
};

SystemMenus& Menus() {
  static SystemMenus* const menus = new SystemMenus;  // lives through the exit of every thread
  return *menus;
}

HMENU CreateStandardSystemMenu() {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, SC_RESTORE, L"&Restore");
  AppendMenuW(menu, MF_STRING, SC_MOVE, L"&Move");
  AppendMenuW(menu, MF_STRING, SC_SIZE, L"&Size");
  AppendMenuW(menu, MF_STRING, SC_MINIMIZE, L"Mi&nimize");
  AppendMenuW(menu, MF_STRING, SC_MAXIMIZE, L"Ma&ximize");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, SC_CLOSE, L"&Close\tAlt+F4");
  return menu;
}

}  // namespace

WIN_EXTERN_C_BEGIN

HMENU WINAPI GetSystemMenu(HWND hWnd, BOOL bRevert) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  SystemMenus& menus = Menus();
  std::lock_guard lock(menus.mutex);
  menus.DropDead();
  auto found = std::find_if(menus.menus.begin(), menus.menus.end(), [&](const auto& e) { return e.first == hWnd; });
  if (bRevert) {
    if (found != menus.menus.end()) {
      DestroyMenu(found->second);
      menus.menus.erase(found);
    }
    return nullptr;
  }
  if (found != menus.menus.end()) return found->second;
  HMENU menu = CreateStandardSystemMenu();
  menus.menus.emplace_back(hWnd, menu);
  return menu;
}

WIN_EXTERN_C_END
