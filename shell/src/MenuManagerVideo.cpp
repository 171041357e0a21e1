// The items a live video cell adds to its context menu.
#include <afxwin.h>

#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "Language.h"
#include "MenuManager.h"
#include "UserPrivilegeManger.h"
#include "VMgrVehicle.h"

namespace {

// A channel's command id is ID_VIEW_CHANNEL_FIRST plus its index, so ids from 32972 upward are
// taken by the channel submenu.
enum : UINT { ID_VIEW_CHANNEL_FIRST = 32972, ID_VIEW_TITLE = 32961, ID_VIEW_COLOR = 33316, ID_VIEW_SUBTITLE = 33317 };

// Not expired, online, right 627 and a vehicle that owns the device.
bool TakesPictureSettings(CDevBase* device) {
  if (device == nullptr || device->IsPayExpired() || !device->IsOnline()) return false;
  if (!CUserPrivilegeManger::GetInstance()->HasPrivilege(627)) return false;
  const int devId = device->GetDevId();
  return CVMgrVehicle::GetInstance()->FindOwner(&devId) != nullptr;
}

}  // namespace

void CMenuManager::AddChannelSubMenu(CMenu* menu, int& pos, CDevBase* device, int current) {
  // A null device counts as zero channels, so the next check leaves the menu and pos untouched, as
  // it does for one channel or a current outside 0 to channels - 1.
  const int channels = device != nullptr ? device->GetChannelCount() : 0;
  if (channels <= 1 || current < 0 || current >= channels) return;
  CMenu channelMenu;
  channelMenu.CreatePopupMenu();
  for (int i = 0; i < channels; ++i) {
    // The id carries the channel: i = 3 gives 32972 + 3 = 32975.
    channelMenu.AppendMenuW(MF_STRING | (i == current ? MF_CHECKED : 0), ID_VIEW_CHANNEL_FIRST + i,
                            device->GetChannelName(i));
  }
  // Detach hands the popup to the parent menu, which destroys it along with itself; without it the
  // CMenu destructor would destroy the submenu on return.
  menu->InsertMenuW(pos++, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(channelMenu.Detach()),
                    LangText(82001));
  AddSeparator(menu, pos);
}

void CMenuManager::AddColorItem(CMenu* menu, int& pos, CDevBase* device) {
  if (TakesPictureSettings(device)) InsertItem(menu, pos, ID_VIEW_COLOR, LangText(84611));
}

void CMenuManager::AddSubtitleItem(CMenu* menu, int& pos, CDevBase* device) {
  if (TakesPictureSettings(device)) InsertItem(menu, pos, ID_VIEW_SUBTITLE, LangText(84612));
}

void CMenuManager::AddViewTitleItem(CMenu* menu, int& pos) {
  InsertItem(menu, pos, ID_VIEW_TITLE, LangText(CConfigSelvoINI::GetInstance()->IsShowViewTitle() ? 16121 : 16120));
}
