// An in-memory alarm plug-in for the windows that edit alarm linkage: it
// offers three linkable types and keeps the records it is given.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DevActionInfo.h"
#include "PluginAlarmMgr.h"

inline constexpr int kLinkTypes[] = {11, 39, 40};

// The fields of the packed record, copied out before they are bound to references.
inline std::pair<int, int> LinkKey(const DevActionInfo& action) { return {int{action.nVehicleId}, int{action.nAlarmType}}; }

struct LinkTablePlugin {
  static constexpr const wchar_t* kFileName = L"libpluginalarm_linktable.dll";
  static inline std::map<std::pair<int, int>, DevActionInfo> stored;
  static inline std::map<int, DevActionInfo> defaults;
  static inline std::vector<DevActionInfo> written;
  static inline std::vector<DevActionInfo> updated;  // handed over without saving
  static inline int reloads = 0;
  static inline int storeResult = 0;  // what the set functions answer; non-zero: not stored

  static int GetLinkInfo(int, void* user, AlarmLinkItemCB callback) {
    for (int type : kLinkTypes) {
      tagAlarmLinkItem item = {};
      const std::u16string name = u"Alarm " + std::u16string(1, static_cast<char16_t>(u'0' + type % 10));
      std::copy(name.begin(), name.end(), item.szName);
      item.nAlarmType = type;
      callback(user, &item);
    }
    return 0;
  }
  static int GetDevAction(DevActionInfo* action) {
    auto found = stored.find(LinkKey(*action));
    if (found != stored.end()) *action = found->second;
    return 0;
  }
  static int SetDevAction(int count, const DevActionInfo* actions) {
    for (int i = 0; i < count; ++i) {
      stored[LinkKey(actions[i])] = actions[i];
      written.push_back(actions[i]);
    }
    return storeResult;
  }
  static int GetDefault(DevActionInfo* action) {
    auto found = defaults.find(int{action->nAlarmType});
    if (found != defaults.end()) *action = found->second;
    return 0;
  }
  static int SetDefault(const DevActionInfo* action) {
    defaults[int{action->nAlarmType}] = *action;
    return storeResult;
  }
  static int UpdateAction(const DevActionInfo* action) {
    updated.push_back(*action);
    return 0;
  }
  static int Reload() {
    ++reloads;
    return 0;
  }
  static void File() {
    stored.clear();
    defaults.clear();
    written.clear();
    updated.clear();
    reloads = 0;
    storeResult = 0;
    auto plugin = std::make_unique<CPluginAlarmEntity>();
    plugin->PA_GetAlarmLinkInfo = GetLinkInfo;
    plugin->PA_GetDevAction = GetDevAction;
    plugin->PA_SetDevAction = SetDevAction;
    plugin->PA_GetDefultAction = GetDefault;
    plugin->PA_SetDefultAction = SetDefault;
    plugin->PA_UpdateAction = UpdateAction;
    plugin->PA_ReloadAlarmAction = Reload;
    CPluginAlarmMgr::GetInstance()->AddPlugin(kFileName, std::move(plugin));
  }
};

// A stored linkage: armed from 01:00 to 02:00, 4 snapshots 10 s apart, 60 s
// of recording and the sound played twice.
inline DevActionInfo BaseLinkRecord(int vehicle, int type) {
  DevActionInfo action = {};
  action.nVehicleId = vehicle;
  action.nAlarmType = type;
  action.nEnable = 1;
  action.nBeginSecond = 3600;
  action.nEndSecond = 7200;
  action.Settings.sSnapshotCount = 4;
  action.Settings.sSnapshotInterval = 10;
  action.Settings.sRecordSeconds = 60;
  action.Settings.nSoundCount = 2;
  return action;
}
