// The menus of the process: items by handle, guarded by one lock.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <windows.h>

#include "win/dialogs.h"

namespace qw::dialogs {

struct MenuItem {
  UINT type = MFT_STRING;
  UINT state = 0;
  UINT id = 0;
  HMENU subMenu = nullptr;
  ULONG_PTR data = 0;
  std::wstring text;
  HBITMAP bitmap = nullptr;
};

class MenuTable {
 public:
  static MenuTable& Instance();

  HMENU Create();
  // Destroys the menu and its sub-menus.
  bool Destroy(HMENU menu);
  bool Exists(HMENU menu);
  // Runs `change` on the menu's items under the lock; false when no such menu.
  bool Edit(HMENU menu, const std::function<void(std::vector<MenuItem>&)>& change);
  bool Items(HMENU menu, std::vector<MenuItem>* items);

 private:
  std::mutex mutex_;
  std::map<HMENU, std::vector<MenuItem>> menus_;
  uintptr_t next_ = 0x7000;
};

}  // namespace qw::dialogs
