// The main map pane as far as the alarm icons use it: icons on a real map,
// for the tests and the gallery.
#pragma once

#include <map>

#include "AlarmMarkerManager.h"
#include "vuzedar.h"

class AlarmMapHost final : public IAlarmMarkerMap {
 public:
  // A map of its own in the container, or the given one.
  explicit AlarmMapHost(HWND container) {
    MAP_InitMap(1, container, 5, L"116.4", L"39.9", 1, L"", 0, L"", &map_, 0);
    ownsMap_ = true;
  }
  explicit AlarmMapHost(HMAP map) : map_(map) {}
  ~AlarmMapHost() {
    if (ownsMap_) MAP_FreeMap(map_);
  }
  AlarmMapHost(const AlarmMapHost&) = delete;
  AlarmMapHost& operator=(const AlarmMapHost&) = delete;

  void* GetMapHandle() override { return map_; }
  int InsertAlarmVehicle(int* key, const CString& name, int iconKind, int alarmType) override {
    *key = ++lastKey_;
    menus_[*key] = alarmType == 38 ? 2 : 1;
    if (MAP_InsertVehicle(map_, *key) != 0) return 0;
    MAP_SetVehicleName(map_, *key, name);
    MAP_SetVehiIcon(map_, *key, iconKind);
    return 1;
  }
  void DeleteVehicle(int key) override {
    if (menus_.erase(key) != 0) MAP_DeleteVehicle(map_, key);
  }
  BOOL HasVehicleKey(int key) override { return menus_.count(key) != 0; }

  HMAP map_ = nullptr;
  bool ownsMap_ = false;
  int lastKey_ = 0;
  std::map<int, int> menus_;  // key -> menu items the pane would give
};
