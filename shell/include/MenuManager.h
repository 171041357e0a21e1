// The one place that decides which items a context menu offers for a device,
// a vehicle or a channel, and which items the top bar's menus hold. Every
// builder inserts by position at the caller's counter `pos` and advances it
// once per item or separator; an item appears only when the user's rights,
// the server's functions, the configuration and the device's state allow it.
// The window that tracks the menu handles its commands.
#pragma once

#include <atlstr.h>
#include <windows.h>

#include <vector>

#include "StaticObject.h"

class CDevBase;
class CMenu;
class CVehicleBase;
class IMenuMediaState;

class CMenuManager : public CStaticObject<CMenuManager> {
 public:
  // The state behind the start/stop items; null: the client's own (its local recordings).
  static void SetMediaState(IMenuMediaState* state);

  // A string item at `pos`, which moves past it.
  static void InsertItem(CMenu* menu, int& pos, UINT id, const CString& text, bool checked = false);
  // The display ratio (0 fill, 1 4:3, 2 16:9) and display mode (0 real time,
  // 1 fluency) items, appended with the given one ticked.
  static void AddDisplayRatioItems(CMenu* menu, int ratio);
  static void AddDisplayModeItems(CMenu* menu, int mode);
  // A separator at `pos` unless the menu is still empty there.
  void AddSeparator(CMenu* menu, int& pos);

  void AddTalkbackItem(CMenu* menu, int& pos, CDevBase* device);
  void AddMonitorItem(CMenu* menu, int& pos, CDevBase* device, int channel);
  int CanUpgradeDevice();
  void AddRecordItem(CMenu* menu, int& pos, int channel, CDevBase* device);
  void AddRecordAllItems(CMenu* menu, int& pos, CVehicleBase* vehicle);
  void AddParamConfigItems(CMenu* menu, int& pos, CDevBase* device);
  void AddVehicleInfoItem(CMenu* menu, int& pos, CDevBase* device);
  void AddTransparentDataItem(CMenu* menu, int& pos, CDevBase* device);
  void AddTrafficItems(CMenu* menu, int& pos);
  void AddGpsIntervalItem(CMenu* menu, int& pos, CDevBase* device);
  void AddSmsItem(CMenu* menu, int& pos);
  void AddControlItems(CMenu* menu, int& pos, CDevBase* device);
  void AddRestartItems(CMenu* menu, int& pos, CDevBase* device);
  void AddMotionDetectItem(CMenu* menu, int& pos, CDevBase* device);
  void AddWifiTaskItem(CMenu* menu, int& pos, CDevBase* device);
  void AddMainStreamItem(CMenu* menu, int& pos, CDevBase* device);
  void AddMainStreamItem2(CMenu* menu, int& pos);
  void AddSubStreamItem(CMenu* menu, int& pos, CDevBase* device);
  void AddSubStreamItem2(CMenu* menu, int& pos);
  void AddMaintenanceItems(CMenu* menu, int& pos, CDevBase* device);
  void AddUpgradeItem(CMenu* menu, int& pos, CDevBase* device);
  void AddFeeStatisticsItem(CMenu* menu, int& pos);
  void AddAreaUploadItem(CMenu* menu, int& pos);
  // The preset texts, each as 33211 + its index, and the settings item 33231.
  void AddTtsTextItems(CMenu* menu);

  // The JT/T 1078 stream control pop-up of a live cell, at position 7 of
  // the menu; `pos` moves past it. The item of the last control code (-1:
  // none) is ticked.
  void AddPlayCtrl1078Menu(CMenu* menu, int& pos, CDevBase* mainDevice, int lastCode);
  // A live cell's items (MenuManagerVideo.cpp): the channel pop-up of a
  // device with more than one channel (the current one ticked) and a
  // separator; the colour and overlay dialogs of a device that takes them;
  // the cell title's show/hide item.
  void AddChannelSubMenu(CMenu* menu, int& pos, CDevBase* device, int current);
  void AddColorItem(CMenu* menu, int& pos, CDevBase* device);
  void AddSubtitleItem(CMenu* menu, int& pos, CDevBase* device);
  void AddViewTitleItem(CMenu* menu, int& pos);

  // The download and play items of a found file with these channel names:
  // plain items for fewer than two channels (play ones only with
  // `allowMore`), else a download and a play pop-up naming each channel.
  void AddRecordDownloadItems(CMenu* menu, const std::vector<CString>& names, int& pos, bool allowMore);

  void AddDeviceItems(CMenu* menu, int& pos, CDevBase* device);
  void AddDeviceMenu(CMenu* menu, int& pos, CDevBase* device);
  void AddVehicleAvItems(CMenu* menu, int& pos, CVehicleBase* vehicle);
  void AddPlatformItems(CMenu* menu, int& pos, CVehicleBase* vehicle);

  // The map type items at positions 0 to 2, the configured type ticked.
  void AddMapTypeItems(CMenu* menu);
  // The pop-up menus of a vehicle's icon on a map (`map` a map library handle).
  void SetMapVehicleMenu(CVehicleBase* vehicle, void* map, int key);
  void SetMapVehicleMenuIfValid(CVehicleBase* vehicle, void* map, int key);
  void SetMapDeviceMenuNames(void* map, int key, CDevBase* device, int menuIndex);

  // The top bar's menus, each filling an empty menu.
  void BuildSystemMenu(CMenu* menu);
  void BuildViewMenu(CMenu* menu, int layout, int sub);
  void BuildSettingsMenu(CMenu* menu);

 private:
  friend class CStaticObject<CMenuManager>;
  CMenuManager() = default;
};
