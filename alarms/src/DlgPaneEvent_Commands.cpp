// The event pane's commands on the selected alarm's device (listen, snapshot,
// text message, clear-alarm control) and its place in the device tree, the
// header buttons (export, alarm shield) and the vehicles dropped on the pane
// from the device tree.
#include <cstring>
#include <string>

#include "CmdWindowHelpers.h"
#include "DevBase.h"
#include "DlgAlarmShiledSet.h"
#include "DlgCmdSend.h"
#include "DlgPaneEvent.h"
#include "DlgPopupContain.h"
#include "DlgSendCtrlSet.h"
#include "DlgVoIP.h"
#include "ExcelExport.h"
#include "GpsRecords.h"
#include "Language.h"
#include "OleDropInfo.h"
#include "SvrVersion.h"
#include "TrakonDlg.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "VoiceMonitor.h"
#include "XTPExcelTabCtrl.h"
#include "xVirtualAlarmData.h"

namespace {

// Listen and snapshot both go to channel 0; no channel is read from the alarm row.
constexpr int kAlarmCommandChannel = 0;
// The same number is given to the prompt and then to SendControl, so what the operator confirms
// and what is sent stay the same command.
constexpr int kControlClearAlarm = 18;

// strnlen bounds the copy because the id may fill szDevIDNO to its end with no terminator. The
// callers test the result for null, which stands for a device the manager does not find.
CDevBase* DeviceOfAlarm(const _GPSVehicleAlarm& alarm) {
  const std::string idno(alarm.szDevIDNO, strnlen(alarm.szDevIDNO, sizeof(alarm.szDevIDNO)));
  return CVMgrDevice::GetInstance()->FindByIdno(idno.c_str());
}

// The tree's drag of one channel: the device id leads its data.
CLIPFORMAT DevChannelDragFormat() {
  // Windows gives one id per registered name across the session, so the drag source and this pane
  // agree through the string alone. The static keeps the id after the first call.
  static const CLIPFORMAT format = static_cast<CLIPFORMAT>(::RegisterClipboardFormat(L"V_DEV_CHN_DRAG"));
  return format;
}

// True means only that an id could be read, not that such a device exists; on failure *devId is
// left at 0.
bool ReadDraggedChannelDevice(COleDataObject* data, int* devId) {
  *devId = 0;
  HGLOBAL memory = data->GetGlobalData(DevChannelDragFormat());
  if (memory == nullptr) return false;
  // A block under four bytes is never locked, since reading the id would run past its end. It
  // still goes on to GlobalFree.
  const auto* fields = ::GlobalSize(memory) >= sizeof(int32_t) ? static_cast<const int32_t*>(::GlobalLock(memory))
                                                                : nullptr;
  // The id is copied out while the block is locked, because the pointer is dead after the unlock.
  // GetGlobalData hands its block to the caller, so it is freed on both paths.
  if (fields != nullptr) {
    *devId = fields[0];
    ::GlobalUnlock(memory);
  }
  ::GlobalFree(memory);
  // The memory is gone by now; the pointer serves only as a flag that the lock succeeded.
  return fields != nullptr;
}

CVehicleBase* OwnerOfDevice(int devId) { return CVMgrVehicle::GetInstance()->FindOwner(&devId); }

}  // namespace

// ---- The selected alarm's device ---------------------------------------------------------------

void CDlgPaneEvent::AppendDeviceCommands(CMenu& menu, const xVirtualAlarmData& row) {
  if (!CSvrVersion::IsVersion2()) return;
  CDevBase* device = DeviceOfAlarm(row.Alarm);
  if (device == nullptr) return;
  // Each command is offered by what the device is fitted with. The handlers test the device but
  // not its modules, so that choice is made here.
  if (device->HasModule6()) menu.AppendMenu(MF_STRING, ID_ALARM_LISTEN, LangText(84135));
  if (device->HasModule5()) menu.AppendMenu(MF_STRING, ID_ALARM_SNAPSHOT, LangText(84136));
  if (device->HasModule3()) menu.AppendMenu(MF_STRING, ID_ALARM_TEXT, LangText(84137));
}

// The selection mark is read anew at each call, so a command acts on the row selected when it
// runs, not on the one the menu was built for. The result is null when the list has no window, no
// row matches or the device is unknown.
CDevBase* CDlgPaneEvent::SelectedAlarmDevice() {
  CXListCtrl& list = m_lists[LIST_ALARM];
  const xVirtualAlarmData* row = list.GetSafeHwnd() ? ListedAlarmRow(list.GetSelectionMark()) : nullptr;
  return row != nullptr ? DeviceOfAlarm(row->Alarm) : nullptr;
}

CVehicleBase* CDlgPaneEvent::SelectedAlarmVehicle() {
  CDevBase* device = SelectedAlarmDevice();
  return device != nullptr ? CVMgrVehicle::GetInstance()->FindByDevIdno(device->GetIdno()) : nullptr;
}

void CDlgPaneEvent::OnAlarmListen() {
  CDevBase* device = SelectedAlarmDevice();
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  // The vehicle is only a condition here: a device that belongs to no known vehicle is not
  // listened to. The call itself uses the device id.
  if (device == nullptr || main == nullptr || SelectedAlarmVehicle() == nullptr) return;
  if (CDlgVoIP* voice = main->ShowVoicePane()) {
    voice->StartVoice(device->GetDevId(), CDlgVoIP::KIND_MONITOR, kAlarmCommandChannel);
  }
}

void CDlgPaneEvent::OnAlarmSnapshot() {
  CDevBase* device = SelectedAlarmDevice();
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (device == nullptr || main == nullptr || SelectedAlarmVehicle() == nullptr) return;
  main->StartDevSnapshot(device->GetDevId(), kAlarmCommandChannel);
}

// The command window comes up even when the device is unknown.
void CDlgPaneEvent::OnAlarmTextMessage() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (main == nullptr) return;
  CDevBase* device = SelectedAlarmDevice();
  main->CreateCmdSendDlg();
  CDlgCmdSend* window = main->GetCmdSendDlg();
  // A window already on screen keeps the place the operator gave it; only a hidden one is centred.
  if (!window->IsWindowVisible()) {
    window->CenterWindow();
    window->ShowWindow(SW_SHOW);
  }
  if (device != nullptr) window->AddDevices(CmdWindow::KIND_DEVICE, device->GetDevId());
}

void CDlgPaneEvent::OnAlarmClearControl() {
  CDevBase* device = SelectedAlarmDevice();
  if (device == nullptr) return;
  CDlgSendCtrlSet prompt(this);
  // The prompt needs its target and command before DoModal. It is addressed by device id, while
  // SendControl takes the device's idno, and nothing is sent unless the operator confirms.
  prompt.SetTargetId(device->GetDevId());
  prompt.SetCommand(kControlClearAlarm, 0);
  if (prompt.DoModal() == IDOK) prompt.SendControl(device->GetIdno(), kControlClearAlarm);
}

// Works on the row under the right click, which OnListNotify passes before it opens the menu. If
// the row, device or owner is not found, the tree is left as it is.
void CDlgPaneEvent::ShowAlarmDeviceInTree(int item) {
  const xVirtualAlarmData* row = ListedAlarmRow(item);
  CDevBase* device = row != nullptr ? DeviceOfAlarm(row->Alarm) : nullptr;
  if (device == nullptr) return;
  if (CVehicleBase* vehicle = OwnerOfDevice(device->GetDevId())) SelectInDevTree(vehicle->GetId(), true);
}

// ---- Header buttons ----------------------------------------------------------------------------

CXListCtrl* CDlgPaneEvent::CurrentTabList() {
  if (!m_pTabCtrl) return nullptr;
  const int current = m_pTabCtrl->GetCurSel();
  for (int n = 0; n < LIST_COUNT; ++n) {
    // m_nTabPos holds the tab position of each list, negative for a list without a tab. Without
    // the first test, a list at -1 would match a selection of -1 and pass for the current one.
    if (m_nTabPos[n] >= 0 && m_nTabPos[n] == current) return &m_lists[n];
  }
  return nullptr;
}

// The current tab's rows go to a spreadsheet under the tab's caption.
void CDlgPaneEvent::OnBtnExport() {
  CXListCtrl* list = CurrentTabList();
  if (list == nullptr || !list->GetSafeHwnd()) return;
  CExcelExport exporter;
  // Only the monitor list has an address column. The callback captures this pane, and the exporter
  // holding it is local, so it ends with this call.
  if (list == &m_lists[LIST_MONITOR]) {
    exporter.SetAddressColumn(kMonitorAddressColumn, [this](int row, ExportRowPosition* position) {
      return GetMonitorPosition(row, position);
    });
  }
  // m_pTabCtrl needs no test here: CurrentTabList returns null when there is no tab control.
  exporter.ExportListToExcel(list, m_pTabCtrl->GetItemCaption(m_pTabCtrl->GetCurSel()));
}

// A monitored vehicle's row shows its address beside its coordinates once
// it has one; a vehicle that never reported has no position.
bool CDlgPaneEvent::GetMonitorPosition(int row, ExportRowPosition* position) {
  // The list's row number doubles as the index into m_Store, so both must keep the same order or a
  // row would be exported with another vehicle's position.
  MonitoringInfo* info = m_Store.GetAt(static_cast<unsigned>(row));
  CVehicleBase* vehicle = info != nullptr ? info->pVehicle : nullptr;
  const _GPSVehicleState* state = vehicle != nullptr ? vehicle->GetGpsState() : nullptr;
  // False leaves the position untouched, so its fields count only when the result is true.
  if (state == nullptr || vehicle->HasGpsTime() == 0) return false;
  position->longitude = state->Gps.nLongitude;
  position->latitude = state->Gps.nLatitude;
  position->coordinates = vehicle->GetPositionText2();
  const CString shown = vehicle->GetPositionText();
  // Equal texts mean that no address has been found yet; address is then not set, so coordinates
  // are not exported as an address.
  if (shown != position->coordinates) position->address = shown;
  return true;
}

void CDlgPaneEvent::OnBtnShield() {
  CDlgAlarmShiledSet::RegisterContainerContent();
  CDlgPopupContain dialog(this);
  dialog.SetContentKind(CDlgPopupContain::CONTENT_ALARM_SHIELD);
  dialog.DoModal();
}

// ---- Vehicles dropped from the device tree ----------------------------------------------------

DROPEFFECT CDlgPaneEvent::OnDragOver(COleDataObject* pDataObject, DWORD, CPoint) {
  if (pDataObject == nullptr) return DROPEFFECT_NONE;
  // Two kinds of drag are taken: a single channel in its own format and a node of the device tree.
  if (!pDataObject->IsDataAvailable(DevChannelDragFormat()) && !CmdWindow::HasDevNode(pDataObject)) {
    return DROPEFFECT_NONE;
  }
  // OnDrop accepts vehicles only on the monitor tab, so the drag brings that tab forward first.
  // The test avoids selecting it again at each mouse move.
  if (CurrentTabList() != &m_lists[LIST_MONITOR]) SelectTab(LIST_MONITOR);
  return DROPEFFECT_COPY;
}

BOOL CDlgPaneEvent::OnDrop(COleDataObject* pDataObject, DROPEFFECT, CPoint) {
  if (pDataObject == nullptr || CurrentTabList() != &m_lists[LIST_MONITOR]) return FALSE;
  if (pDataObject->IsDataAvailable(DevChannelDragFormat())) {
    int devId = 0;
    // A channel drag counts as handled even when its id cannot be read or has no owner; it then
    // adds nothing.
    CVehicleBase* vehicle = ReadDraggedChannelDevice(pDataObject, &devId) ? OwnerOfDevice(devId) : nullptr;
    if (vehicle != nullptr) AddVehiRunning(vehicle, 1, 1);
    return TRUE;
  }
  int kind = 0;
  int id = 0;
  // Here, unlike with a channel, unreadable data refuses the drop. A node that is read returns
  // TRUE even if its kind matches none of the branches.
  if (!CmdWindow::ReadDevNode(pDataObject, &kind, &id)) return FALSE;
  if (kind == CmdWindow::KIND_ALL) {
    AddAllVehiRunning();
  } else if (kind == CmdWindow::KIND_GROUP) {
    AddGroupVehiRunning(id);
  } else if (kind == CmdWindow::KIND_DEVICE) {
    if (CVehicleBase* vehicle = OwnerOfDevice(id)) AddVehiRunning(vehicle, 1, 1);
  }
  return TRUE;
}

DROPEFFECT CDlgPaneEvent::OnDropEx(COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) {
  // Minus one is MFC's sign that the extended drop was not handled here, which lets the drop go on
  // to OnDrop.
  return static_cast<DROPEFFECT>(-1);
}

LRESULT CDlgPaneEvent::OnOleDragOver(WPARAM wParam, LPARAM) { return RouteOleDragOver(this, wParam); }

LRESULT CDlgPaneEvent::OnOleDrop(WPARAM wParam, LPARAM) { return RouteOleDrop(this, wParam); }

LRESULT CDlgPaneEvent::OnOleDropEx(WPARAM wParam, LPARAM) { return RouteOleDropEx(this, wParam); }
