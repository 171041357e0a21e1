// The device tree pane's commands that hand the selected vehicle, group or
// the whole fleet to the device command windows of the main window.
#include <afxwin.h>

#include <cstring>

#include "CmdWindowHelpers.h"
#include "DevBase.h"
#include "DevGroup.h"
#include "DlgAreaUpload.h"
#include "DlgBusinessTime.h"
#include "DlgCmdSend.h"
#include "DlgDataTrans.h"
#include "DlgDevUpgrade.h"
#include "DlgEquipmentPromote.h"
#include "DlgOflTask.h"
#include "DlgParamerConf.h"
#include "DlgPaneEvent.h"
#include "DlgSendFileToDev.h"
#include "DlgSendWifiAreaConf.h"
#include "DlgTaskQuery.h"
#include "DialogUtils.h"
#include "DlgBottom.h"
#include "DlgRealBottom.h"
#include "MsgTip.h"
#include "VMgrGroup.h"
#include "VMgrVehicle.h"
#include "DlgPaneDev.h"
#include "JT809Request.h"
#include "Language.h"
#include "TrakonDlg.h"
#include "VehicleBase.h"

namespace {

// Carries each menu command from the selected tree node to a window of the main dialog. Handlers
// ask GetSelectedVehicle first, which also answers for a channel node, and only without a vehicle
// turn to GetSelectedGroupId, where a negative id stands for the whole fleet. That order matters,
// because a vehicle node has no group id either and would otherwise be taken for the fleet.
// Windows that take a target receive a kind and an id, after they have been created or shown.
// Where a vehicle has two devices, the index stored by the context menu picks the one meant.
constexpr int kTextTickVehicles = 60020;

// A window already on screen is left where the user put it; only a hidden one is centred, shown
// and made active.
void ShowCommandWindow(CWnd* window) {
  if (window->IsWindowVisible()) return;
  window->CenterWindow();
  window->ShowWindow(SW_SHOW);
  window->SetActiveWindow();
}

}  // namespace

// Returns -1 for no selection, for a node that is not a group and for a group node without data.
// Callers test for >= 0, so an id of 0 still counts as a group.
int CDlgPaneDev::GetSelectedGroupId() {
  const HTREEITEM item = m_Tree.GetSelectedItem();
  int image = -1, selected = -1;
  if (item != nullptr) m_Tree.GetItemImage(item, image, selected);
  // The images are checked before the cast because item data differs by node: a channel node keeps
  // its channel number there, which must not be read as a CDevGroup pointer.
  auto* group = item != nullptr && image == 1 && selected == 1 ? reinterpret_cast<CDevGroup*>(m_Tree.GetItemData(item))
                                                               : nullptr;
  return group != nullptr ? group->GetInfo()->nID : -1;
}

// GetDeviceAt counts from 1 while the menu index counts from 0, so index 1, the second pop-up,
// asks for device 2. The channel is read only because GetSelectedVehicle needs somewhere to put
// it.
CDevBase* CDlgPaneDev::GetMenuTargetDevice() {
  int channel = -1;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  return vehicle != nullptr ? vehicle->GetDeviceAt(GetMenuDeviceIndex() + 1) : nullptr;
}

void CDlgPaneDev::FillCmdSendDlg(CDlgCmdSend* dialog) {
  // Also covers a dialog object whose window was not created; nothing is filled then.
  if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr) return;
  ShowCommandWindow(dialog);
  int channel = -1;
  if (GetSelectedVehicle(&channel) != nullptr) {
    CDevBase* device = GetMenuTargetDevice();
    if (device != nullptr) dialog->AddDevices(CmdWindow::KIND_DEVICE, device->GetDevId());
    // Returns even when the vehicle has no device at the menu's position. Falling through would
    // get -1 from GetSelectedGroupId and load the whole fleet for a single vehicle.
    return;
  }
  const int groupId = GetSelectedGroupId();
  if (groupId >= 0) {
    dialog->AddDevices(CmdWindow::KIND_GROUP, groupId);
  } else {
    dialog->AddDevices(CmdWindow::KIND_ALL, 0);
  }
  // A group or the fleet lends only the vehicles ticked in the tree.
  if (dialog->GetDeviceList().GetItemCount() == 0) ShowMsgTip(LangText(kTextTickVehicles), L"", 0);
}

void CDlgPaneDev::OnSendMessage() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (main == nullptr) return;
  // The window is created before its pointer is fetched, and FillCmdSendDlg copes with a pointer
  // that is still null.
  main->CreateCmdSendDlg();
  FillCmdSendDlg(main->GetCmdSendDlg());
}

// Differs from OnSendMessage only in the window; the choice of target and the tip on an empty list
// come from the same FillCmdSendDlg.
void CDlgPaneDev::OnTransData() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (main == nullptr) return;
  main->CreateTransDataSendDlg();
  FillCmdSendDlg(main->GetTransDataSendDlg());
}

// Works on a vehicle or channel node only. With a group selected the device is null and the
// command ends without a message.
void CDlgPaneDev::SendDevState(int kind) {
  CDevBase* device = GetMenuTargetDevice();
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (device == nullptr || main == nullptr) return;
  main->ShowDoDevStatusDlg(device->GetDevId(), kind);
}

void CDlgPaneDev::OnDevStateNormal() { SendDevState(0); }

void CDlgPaneDev::OnDevStateRepair() { SendDevState(1); }

// Kinds 1, 2 and 4 ask the period first; kind 3 goes at once.
void CDlgPaneDev::SendJT809Request(int kind) {
  int channel = -1;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  // Takes the vehicle's GPS device, whichever device pop-up the command was chosen from.
  CDevBase* device = vehicle != nullptr ? vehicle->GetGpsDevice() : nullptr;
  if (device == nullptr || !m_pJT809) return;
  // The notify handle and the period prompt are set anew on each command, before Send, which may
  // call the prompt.
  m_pJT809->SetNotify(GetSafeHwnd());
  // The callback captures the pane, so it must not be called once the pane is gone. On cancel it
  // returns false and leaves both times untouched.
  m_pJT809->SetPeriodPrompt([this](SYSTEMTIME* start, SYSTEMTIME* end) {
    CDlgBusinessTime period(this);
    if (period.DoModal() != IDOK) return false;
    period.GetStartTime(start);
    period.GetEndTime(end);
    return true;
  });
  m_pJT809->Send(kind, device->GetIdno());
}

void CDlgPaneDev::OnJT809Request1() { SendJT809Request(CJT809Request::KIND_RESEND_POSITION); }

void CDlgPaneDev::OnJT809Request2() { SendJT809Request(CJT809Request::KIND_APPLY_EXCHANGE); }

void CDlgPaneDev::OnJT809Request3() { SendJT809Request(CJT809Request::KIND_CANCEL_EXCHANGE); }

void CDlgPaneDev::OnJT809Request4() { SendJT809Request(CJT809Request::KIND_RESEND_DYNAMIC); }

void CDlgPaneDev::OnDataTrans() {
  int channel = -1;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  if (vehicle == nullptr) return;
  CDlgDataTrans terminal(this);
  // The main device's IDNO is used here, not that of the device chosen in the menu.
  terminal.SetDevIdno(vehicle->GetMainDevIdnoText());
  terminal.DoModal();
}

namespace {

constexpr wchar_t kVehiclesUpdating[] = L"Vehicle information is updating, please try again later.";
// Online only, device types 1 and 3, fee normal or due soon; every state and
// type for the whole fleet.
enum { kOnlineMask = 1, kTypes13Mask = 17, kFeeMask = 17, kEveryStateMask = 17, kEveryTypeMask = 4369 };
// Main-device protocol that makes OnDevUpgrade choose UpgradeByDevUpgrade for a group or the
// fleet.
enum { kNoticeProtocol = 6 };

// An event pane that does not exist counts as not busy, so the commands still work without one.
bool IsEventPaneBusy() {
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  return events != nullptr && events->IsMonitorListBusy();
}

// True (and told) while the event pane fills or empties its monitored list.
bool RefuseWhileBusy() {
  if (!IsEventPaneBusy()) return false;
  ShowMessageBoxAsync(kVehiclesUpdating);
  return true;
}

}  // namespace

// A vehicle goes to the firmware window; a group or the fleet goes to the
// window that the main-device protocol of its first vehicle asks for.
void CDlgPaneDev::OnParamConfig() { OpenParamConfig(0); }

void CDlgPaneDev::OnEncodeParam() { OpenParamConfig(1); }

// The parameter window of the clicked vehicle's device at the menu's device
// position, in `mode` (0 the parameters, 1 the encoding parameters).
void CDlgPaneDev::OpenParamConfig(int mode) {
  if (IsEventPaneBusy()) {
    ShowMessageBoxAsync(kVehiclesUpdating);
    return;
  }
  int channel = -1;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  // m_nMenuDevice starts at 0 for each menu and becomes 1 when the second device pop-up opens;
  // adding 1 gives GetDeviceAt its position. Without a vehicle the command does nothing.
  CDevBase* device = vehicle != nullptr ? vehicle->GetDeviceAt(m_nMenuDevice + 1) : nullptr;
  if (device != nullptr) ShowDevParamConfig(device, mode);
}

// A single vehicle goes straight to UpgradeByEquipmentPromote whatever its protocol. For a group
// or the fleet the vehicles are collected only to choose the window; the window itself is then
// given the group id or the whole-fleet kind, not this list.
void CDlgPaneDev::OnDevUpgrade() {
  if (IsEventPaneBusy()) {
    ShowMessageBoxAsync(kVehiclesUpdating);
    return;
  }
  int channel = -1;
  if (GetSelectedVehicle(&channel) != nullptr) {
    UpgradeByEquipmentPromote(true, -1);
    return;
  }
  const int groupId = GetSelectedGroupId();
  CVMgrVehicle::VehicleMap vehicles;
  if (groupId >= 0) {
    _GPSGroupInfo group{};
    std::map<int, _GPSGroupInfo> parents;
    std::map<int, _GPSGroupInfo> groups;
    // If the group tree cannot be read, the map stays empty and the command ends at the check
    // below.
    if (CVMgrGroup::GetInstance()->GetGroupTree(groupId, group, parents, groups)) {
      CVMgrVehicle::GetInstance()->CopyFilteredInGroups(groupId, groups, vehicles, kOnlineMask, kTypes13Mask, kFeeMask);
    }
  } else {
    // The fleet is not limited to online vehicles as a group is, so an offline vehicle can decide
    // the window here.
    CVMgrVehicle::GetInstance()->CopyFiltered(vehicles, kEveryStateMask, kEveryTypeMask, kFeeMask);
  }
  if (vehicles.empty()) return;
  // The first vehicle is the one with the lowest key in the map, not the topmost in the tree. If
  // it has protocol 6 and the rest have others, the whole selection still goes to
  // UpgradeByDevUpgrade.
  if (vehicles.begin()->second->GetMainDevProtocol() == kNoticeProtocol) {
    UpgradeByDevUpgrade(false, groupId);
  } else {
    UpgradeByEquipmentPromote(false, groupId);
  }
}

void CDlgPaneDev::UpgradeByEquipmentPromote(bool vehicleSelected, int groupId) {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (main == nullptr) return;
  CDlgEquipmentPromote* window = main->GetEquipmentPromoteDlg();
  // Both refusals come before the window is shown or given devices, so running work keeps its
  // list. A window not yet created has nothing to protect.
  if (window != nullptr && window->GetSafeHwnd() != nullptr) {
    if (window->IsUploading()) return static_cast<void>(ShowMsgTip(LangText(39925), L"", 0));
    if (window->IsServingDevice()) return static_cast<void>(ShowMsgTip(LangText(39934), L"", 0));
  }
  main->ShowEquipmentPromoteDlg();
  if (vehicleSelected) {
    CDevBase* device = GetMenuTargetDevice();
    if (device != nullptr) main->AddEquipmentPromoteDevices(CmdWindow::KIND_DEVICE, device->GetDevId());
    // A vehicle call passes -1 as the group id, so going on from here would add the whole fleet.
    return;
  }
  if (groupId >= 0) {
    main->AddEquipmentPromoteDevices(CmdWindow::KIND_GROUP, groupId);
  } else {
    main->AddEquipmentPromoteDevices(CmdWindow::KIND_ALL, 0);
  }
}

void CDlgPaneDev::UpgradeByDevUpgrade(bool vehicleSelected, int groupId) {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (main == nullptr) return;
  const BOOL opened = main->ShowDevUpgradeDlg();
  // Fetched after ShowDevUpgradeDlg, since that call may be what creates the window.
  CDlgDevUpgrade* window = main->GetDevUpgradeDlg();
  if (vehicleSelected) {
    CDevBase* device = GetMenuTargetDevice();
    if (device == nullptr || opened) return;
    ResetDevUpgradeDlg(window);
    main->ShowDevUpgradeDlg();
    window->AddDevices(CmdWindow::KIND_DEVICE, device->GetDevId());
    return;
  }
  // The reset depends on the answer of ShowDevUpgradeDlg: it runs only on zero, and before the new
  // devices are added.
  if (!opened) ResetDevUpgradeDlg(window);
  if (groupId >= 0) {
    window->AddDevices(CmdWindow::KIND_GROUP, groupId);
  } else {
    window->AddDevices(CmdWindow::KIND_ALL, 0);
  }
}

void CDlgPaneDev::OnDevInfo() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  CDevBase* device = GetMenuTargetDevice();
  if (main != nullptr && device != nullptr) main->ShowDevInfo(device);
}

// The statistics of the selection, under the name of the group chosen or the
// tree's own caption.
void CDlgPaneDev::OnFeeStatistic() {
  // 273 is 0x111, the bits of the 17 (0x11) used elsewhere for normal or due soon plus 0x100, so
  // vehicles in a further fee state are counted too.
  constexpr int kEveryFeeState = 273;
  std::map<std::string, CVehicleBase*> vehicles;
  // The fee mask filters a group or the fleet; a single selected vehicle is taken as it is.
  CollectSelectedVehicles(vehicles, kEveryFeeState);
  if (vehicles.empty()) {
    ShowMsgTip(LangText(68030), L"", 0);
    return;
  }
  CString caption = LangText(11003);
  const HTREEITEM item = m_Tree.GetSelectedItem();
  // A group id of 0 or more proves that a node is selected and holds a CDevGroup, so the item
  // needs no further check.
  if (GetSelectedGroupId() >= 0) caption = reinterpret_cast<CDevGroup*>(m_Tree.GetItemData(item))->GetName();
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  CDlgBottom* bottom = main != nullptr ? main->GetBottom() : nullptr;
  CDlgRealBottom* bar = bottom != nullptr ? bottom->GetRealBottom() : nullptr;
  if (bar != nullptr) bar->ShowDevCostsTotal(-1, vehicles, caption);
}

void CDlgPaneDev::OnSendFile() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (main == nullptr) return;
  main->CreateSendFileToDevDlg();
  CDlgSendFileToDev* window = main->GetSendFileToDevDlg();
  // The reset precedes AddDevices, so it cannot touch the devices added below.
  ResetSendFileDlg(window);
  if (!window->IsWindowVisible()) {
    window->CenterWindow();
    window->ShowWindow(SW_SHOW);
    window->SetActiveWindow();
  }
  // Outside the visibility test on purpose: a window already open is not moved, but still comes to
  // the front.
  window->SetForegroundWindow();
  int channel = -1;
  if (GetSelectedVehicle(&channel) != nullptr) {
    CDevBase* device = GetMenuTargetDevice();
    if (device != nullptr) window->AddDevices(CmdWindow::KIND_DEVICE, device->GetDevId());
    return;
  }
  const int groupId = GetSelectedGroupId();
  if (groupId >= 0) {
    window->AddDevices(CmdWindow::KIND_GROUP, groupId);
  } else {
    window->AddDevices(CmdWindow::KIND_ALL, 0);
  }
}

// The WiFi download tasks of the clicked vehicle.
void CDlgPaneDev::OnWifiDownloadTask() {
  if (RefuseWhileBusy()) return;
  int channel = -1;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  if (vehicle == nullptr) return;
  // The list finds its vehicle by a device id: the vehicle's own id names
  // another vehicle's device when the server sends vehicles and devices apart.
  CDlgTaskQuery dialog(vehicle->GetMainDevId(), this);
  dialog.DoModal();
}

// Reads no selection, so it opens for any node.
void CDlgPaneDev::OnWifiAreaConf() {
  if (RefuseWhileBusy()) return;
  CDlgSendWifiAreaConf dialog(this);
  dialog.DoModal();
}

// The offline task of the clicked vehicle's device at the menu's device position.
void CDlgPaneDev::OnOfflineTask() {
  if (RefuseWhileBusy()) return;
  int channel = -1;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  CDevBase* device = vehicle != nullptr ? vehicle->GetDeviceAt(m_nMenuDevice + 1) : nullptr;
  // The IDNO is checked as well as the device because strncpy must not be given a null source.
  if (device == nullptr || device->GetIdno() == nullptr) return;
  CDlgOflTask dialog(this);
  // Copies at most one byte less than the buffer holds, so a longer IDNO is cut and the last byte
  // stays as the dialog set it.
  std::strncpy(dialog.m_szDevIdno, device->GetIdno(), sizeof(dialog.m_szDevIdno) - 1);
  dialog.DoModal();
}

// The area upload window for the clicked vehicle's device, the selected
// group's devices, or every device from the top of the tree; refused while
// the window is still sending.
void CDlgPaneDev::OnAreaUpload() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  const HTREEITEM item = m_Tree.GetSelectedItem();
  if (main == nullptr || item == nullptr) return;
  // Tested before anything is shown, so the target of a running upload is not changed.
  if (CDlgAreaUpload* upload = main->GetAreaUploadDlg(); upload != nullptr && upload->IsBusy()) return;
  int image = -1, selected = -1;
  m_Tree.GetItemImage(item, image, selected);
  // These values stand when the node is neither a vehicle, a channel nor a group, and mean every
  // device.
  int kind = CmdWindow::KIND_ALL;
  int id = 0;
  int channel = -1;
  if (CVehicleBase* vehicle = GetSelectedVehicle(&channel)) {
    CDevBase* device = vehicle->GetDeviceAt(m_nMenuDevice + 1);
    // Leaves before the window is shown, so a vehicle without that device opens nothing.
    if (device == nullptr) return;
    kind = CmdWindow::KIND_DEVICE;
    id = device->GetDevId();
  } else if (image == 1 && selected == 1) {
    const auto* group = reinterpret_cast<CDevGroup*>(m_Tree.GetItemData(item));
    kind = CmdWindow::KIND_GROUP;
    id = group != nullptr ? group->GetInfo()->nID : 0;
  }
  main->ShowAreaUploadDlg();
  main->AddAreaUploadDevices(kind, id);
}
