/*
 * Holds the process's menus as item lists behind numeric handles. Each method takes the one
 * non-recursive lock for its own duration, and Items hands out a copy that can go stale once the
 * lock is released.
 */
#include "MenuTable.h"

namespace qw::dialogs {

MenuTable& MenuTable::Instance() {
  static MenuTable table;
  return table;
}

HMENU MenuTable::Create() {
  std::lock_guard lock(mutex_);
  const HMENU menu = reinterpret_cast<HMENU>(next_++);
  menus_[menu];
  return menu;
}

bool MenuTable::Destroy(HMENU menu) {
  std::vector<MenuItem> items;
  {
    std::lock_guard lock(mutex_);
    const auto it = menus_.find(menu);
    if (it == menus_.end()) return false;
    // The items are moved out and the entry erased first, so the recursion below runs without the
    // lock and finds a menu already being destroyed gone, which ends a cycle.
    items = std::move(it->second);
    menus_.erase(it);
  }
  for (const auto& item : items) {
    if (item.subMenu) Destroy(item.subMenu);
  }
  return true;
}

bool MenuTable::Exists(HMENU menu) {
  std::lock_guard lock(mutex_);
  return menus_.count(menu) != 0;
}

bool MenuTable::Edit(HMENU menu, const std::function<void(std::vector<MenuItem>&)>& change) {
  std::lock_guard lock(mutex_);
  const auto it = menus_.find(menu);
  if (it == menus_.end()) return false;
  change(it->second);
  return true;
}

bool MenuTable::Items(HMENU menu, std::vector<MenuItem>* items) {
  std::lock_guard lock(mutex_);
  const auto it = menus_.find(menu);
  if (it == menus_.end()) return false;
  *items = it->second;
  return true;
}

}  // namespace qw::dialogs
