/*
 * Gathers what the command windows share: collecting vehicles and devices for a tree node, the
 * record pane, the list's context menu, the drag data of a device node, the preset menu and the
 * SMS command text. Apart from the clipboard format id, the functions keep nothing between calls
 * and work on the controls, maps and menus handed in. They only show or fill menus; the chosen
 * command goes to the owner window, which must handle the ids itself.
 */
#include "CmdWindowHelpers.h"

#include <afxcmn.h>
#include <afxole.h>

#include <cstdint>

#include "ConfigSelvoINI.h"
#include "LangMgr.h"
#include "Language.h"
#include "LogUtility.h"
#include "ShellOpen.h"
#include "VMgrGroup.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "DevBase.h"

namespace CmdWindow {

namespace {

enum { MENU_DEVICE = 135, SUBMENU_DEVICE_LIST = 21 };

// Windows returns the same id for the same format name, so drag source and drop target meet by
// this name; the id is asked for once.
CLIPFORMAT DevNodeFormat() {
  static const CLIPFORMAT format = static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(L"V_DEV_NODE_DRAG"));
  return format;
}

}  // namespace

// A kind other than KIND_ALL and KIND_GROUP, or a group whose tree cannot be read, leaves `out` as
// it was; a single device is the caller's own case.
void CollectVehicles(int kind, int id, std::map<std::string, CVehicleBase*>& out) {
  if (kind == KIND_ALL) {
    CVMgrVehicle::GetInstance()->CopyFiltered(out, kEveryStateMask, kEveryTypeMask, kFeeDueMask);
    return;
  }
  _GPSGroupInfo group{};
  std::map<int, _GPSGroupInfo> parents;
  std::map<int, _GPSGroupInfo> groups;
  if (kind != KIND_GROUP || !CVMgrGroup::GetInstance()->GetGroupTree(id, group, parents, groups)) return;
  CVMgrVehicle::GetInstance()->CopyFilteredInGroups(id, groups, out, kEveryStateMask, kEveryTypeMask, kFeeDueMask);
}

void CollectGroupDevices(int id, std::map<int, CDevBase*>& out) {
  constexpr int kOnlineMask = 0x1;
  constexpr int kTypes13Mask = 0x11;
  _GPSGroupInfo group{};
  std::map<int, _GPSGroupInfo> parents;
  std::map<int, _GPSGroupInfo> groups;
  if (!CVMgrGroup::GetInstance()->GetGroupTree(id, group, parents, groups)) return;
  CVMgrVehicle::VehicleMap vehicles;
  CVMgrVehicle::GetInstance()->CopyFilteredInGroups(id, groups, vehicles, kOnlineMask, kTypes13Mask, kFeeDueMask);
  for (const auto& entry : vehicles) {
    CVehicleBase::DeviceList devices;
    entry.second->CopyDeviceList(devices);
    // The device id is the key, so a device listed by two vehicles lands in the map once.
    for (CDevBase* device : devices) out[device->GetDevId()] = device;
  }
}

void AddRecord(CEdit& pane, const CString& text) {
  if (text.IsEmpty()) return;
  // Emptied before the content is read back below, so an overfull pane starts again with the new
  // entry alone.
  if (pane.GetLineCount() > kMaxRecordLines) pane.SetWindowText(L"");
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  CString entry;
  entry.Format(L"%04d-%02d-%02d %02d:%02d:%02d\r\n%s", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
               now.wSecond, text.GetString());
  CString content;
  pane.GetWindowText(content);
  content = content.IsEmpty() ? entry : content + L"\r\n" + entry;
  pane.SetWindowText(content);
  // SetWindowText leaves the view at the top. Scrolling by the full line count asks for more than
  // there is, and the edit control stops at the last line.
  pane.LineScroll(pane.GetLineCount());
}

void ShowListMenu(CListCtrl& list, CWnd* owner) {
  if (list.GetItemCount() == 0) return;
  CMenu menu;
  if (!menu.LoadMenu(MENU_DEVICE)) return;
  CMenu* popup = menu.GetSubMenu(SUBMENU_DEVICE_LIST);
  if (popup == nullptr) return;
  while (popup->GetMenuItemCount() > 0) popup->DeleteMenu(0, MF_BYPOSITION);
  if (list.GetSelectedCount() > 0) {
    popup->AppendMenu(MF_STRING, ID_DELETE_SELECTED, LangText(39721));
    popup->AppendMenu(MF_SEPARATOR, 0, L"");
  }
  popup->AppendMenu(MF_STRING, ID_DELETE_ALL, LangText(39722));
  CPoint cursor;
  ::GetCursorPos(&cursor);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, owner);
}

void DeleteSelectedRows(CListCtrl& list) {
  // Runs from the bottom up because a deletion moves the later rows up: with rows 1 and 2
  // selected, deleting 1 first would turn 2 into 1 and an upward loop would step over it.
  for (int row = list.GetItemCount() - 1; row >= 0; --row) {
    if (list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) list.DeleteItem(row);
  }
}

BOOL HasDevNode(COleDataObject* data) { return data != nullptr && data->IsDataAvailable(DevNodeFormat()); }

BOOL ReadDevNode(COleDataObject* data, int* kind, int* id) {
  *kind = 0;
  *id = 0;
  if (!HasDevNode(data)) return FALSE;
  HGLOBAL memory = data->GetGlobalData(DevNodeFormat());
  // TRUE only says that the format was offered: with no memory, or a block below 8 bytes, kind and
  // id stay 0, so callers have to cope with 0 and 0.
  if (memory == nullptr) return TRUE;
  const auto* node = ::GlobalSize(memory) >= 2 * sizeof(int32_t) ? static_cast<const int32_t*>(::GlobalLock(memory))
                                                                  : nullptr;
  if (node != nullptr) {
    *kind = node[0];
    *id = node[1];
    ::GlobalUnlock(memory);
  }
  ::GlobalFree(memory);
  return TRUE;
}

void AppendPresetItems(CMenu* menu) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  bool anyPreset = false;
  for (int slot = 0; slot < kPresetSlots; ++slot) {
    const CString text = config->GetTtsText(slot);
    if (text.IsEmpty()) continue;
    // The id carries the slot, not the menu position: with only slots 0 and 3 filled the ids are
    // ID_PRESET_FIRST and ID_PRESET_FIRST + 3, and the handler gets the slot back by subtraction.
    menu->AppendMenu(MF_STRING, ID_PRESET_FIRST + slot, text);
    anyPreset = true;
  }
  if (anyPreset) menu->AppendMenu(MF_SEPARATOR, 0, L"");
  menu->AppendMenu(MF_STRING, ID_PRESET_SETTINGS, LangText(37023));
}

CString BuildSmsCommand(const CString& user, const CString& password, bool receipt, const CString& phone,
                        const CString& command) {
  // User "u", password "p" and command "c" give "*u,p,1,555,c" with a receipt to phone 555 and
  // "*u,p,0,110,c" without one. A text of kSmsCommandChars or more comes back empty instead of
  // cut.
  CString text = L"*" + user + L"," + password + L",";
  text += receipt ? L"1," + phone : CString(L"0,110");
  text += L"," + command;
  return text.GetLength() < kSmsCommandChars ? text : CString();
}

void OpenSmsCommandDoc(CWnd* owner) {
  CString path = CString(GetModuleFolder()) + L"SendMessageDoc";
  const CString language = CLangMgr::GetInstance()->GetCurLangName();
  // In any other language the path stays the folder itself, and that is what gets opened.
  if (language == L"chinese") path += L"\\chinese.pdf";
  if (language == L"english") path += L"\\english.pdf";
  ShellOpenOrTell(owner != nullptr ? owner->GetSafeHwnd() : nullptr, L"open", path.Left(MAX_PATH - 1).GetString(),
                  nullptr, SW_SHOWNORMAL);
}

}  // namespace CmdWindow
