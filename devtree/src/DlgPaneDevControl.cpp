// The device tree pane's control commands: each asks the login password and
// sends the command to the selected vehicle's device; the GPS interval and
// deviation time windows; the data traffic windows; and the outside device
// configuration tool.
#include <afxwin.h>

#include <map>
#include <string>

#include "DevBase.h"
#include "DevGroup.h"
#include "DlgDev3gConfig.h"
#include "DlgDev3gFlowStatistic.h"
#include "DlgDevChnMotionDetectConfig.h"
#include "DlgDevGpsIntervalSet.h"
#include "DownSnapshot.h"
#include "DlgDeviaTimeSetup.h"
#include "DlgPaneDev.h"
#include "DlgSendCtrlSet.h"
#include "Language.h"
#include "MsgTip.h"
#include "VMgrGroup.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "wirox.h"

namespace {

enum { kNoChannel = 98 };

int ControlCode(int type, int param, int channel) {
  switch (type) {
    case CDlgPaneDev::CTRL_RECORD_START:
    case CDlgPaneDev::CTRL_RECORD_STOP:
      return (channel == -1 ? kNoChannel : channel) * 65536 + type;
    case CDlgPaneDev::CTRL_DEVICE_LOG:
    case CDlgPaneDev::CTRL_FORMAT_DISK:
    case CDlgPaneDev::CTRL_CLEAR_ALARM:
      return param * 65536 + type;
    default:
      return type;
  }
}

}  // namespace

void CDlgPaneDev::SendControlCommand(int type, int param) {
  int channel = -1;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  if (vehicle == nullptr) return;
  SendControl(vehicle, m_nMenuDevice + 1, channel, type, param);
}

void CDlgPaneDev::SendControlCommandTo(CVehicleBase* vehicle, int deviceIndex, int type, int param) {
  if (vehicle != nullptr) SendControl(vehicle, deviceIndex, -1, type, param);
}

// The password is asked even when the vehicle has no such device; then nothing is sent.
void CDlgPaneDev::SendControl(CVehicleBase* vehicle, int deviceIndex, int channel, int type, int param) {
  CDevBase* device = vehicle->GetDeviceAt(deviceIndex);
  CDlgSendCtrlSet prompt(this);
  // The prompt names the vehicle of the device it is given.
  prompt.SetTargetId(device != nullptr ? device->GetDevId() : vehicle->GetMainDevId());
  prompt.SetCommand(type, param);
  if (prompt.DoModal() != IDOK) return;
  if (device != nullptr) {
    m_nLastControlType = type;
    prompt.SendControl(device->GetIdno(), ControlCode(type, param, channel));
  }
}

void CDlgPaneDev::OnOilCut() { SendControlCommand(CTRL_OIL_CUT, 0); }
void CDlgPaneDev::OnOilRestore() { SendControlCommand(CTRL_OIL_RESTORE, 0); }
void CDlgPaneDev::OnPowerOff() { SendControlCommand(CTRL_POWER_OFF, 0); }
void CDlgPaneDev::OnPowerOn() { SendControlCommand(CTRL_POWER_ON, 0); }
void CDlgPaneDev::OnDevRestart() { SendControlCommand(CTRL_RESTART, 0); }
void CDlgPaneDev::OnFactoryReset() { SendControlCommand(CTRL_FACTORY_RESET, 0); }
void CDlgPaneDev::OnDevRecordingStart() { SendControlCommand(CTRL_RECORD_START, 0); }
void CDlgPaneDev::OnDevRecordingStop() { SendControlCommand(CTRL_RECORD_STOP, 0); }
void CDlgPaneDev::OnDevLogOpen() { SendControlCommand(CTRL_DEVICE_LOG, 1); }
void CDlgPaneDev::OnDevLogClose() { SendControlCommand(CTRL_DEVICE_LOG, 0); }
void CDlgPaneDev::OnFormatDisk1() { SendControlCommand(CTRL_FORMAT_DISK, 0); }
void CDlgPaneDev::OnFormatDisk2() { SendControlCommand(CTRL_FORMAT_DISK, 1); }
void CDlgPaneDev::OnMileageClear() { SendControlCommand(CTRL_CLEAR_MILEAGE, 0); }
void CDlgPaneDev::OnAlarmClear() { SendControlCommand(CTRL_CLEAR_ALARM, 0); }

// Without a vehicle the window still runs and nothing is sent.
void CDlgPaneDev::OnGpsInterval() {
  int channel = -1;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  CDlgDevGpsIntervalSet dialog(10, this);
  if (dialog.DoModal() != IDOK || vehicle == nullptr) return;
  if (CDevBase* device = vehicle->GetDeviceAt(m_nMenuDevice + 1)) {
    WIROX_MCSetGpsInterval(device->GetIdno(), 1, 0, dialog.GetInterval(), 2);
  }
}

// The motion-detection area of the selected channel, drawn on a snapshot the
// window fetches into a temporary ".jpg" file.
void CDlgPaneDev::OnMotionDetect() {
  int channel = -1;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  if (vehicle == nullptr || channel < 0) return;
  WCHAR folder[MAX_PATH] = {};
  WCHAR name[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  GetTempFileNameW(folder, L"gSelvobmp", 0, name);
  const CString picture = CString(name) + L".jpg";
  auto* snapshot = new CDownSnapshot;
  snapshot->SetDownFileName(picture);
  // Both take a device id: the vehicle's own id is another device's on some servers.
  snapshot->SetDevice(vehicle->GetMainDevId(), channel);
  CDlgDevChnMotionDetectConfig dialog(vehicle->GetMainDevId(), channel, snapshot, this);
  dialog.DoModal();
  DeleteFileW(name);
  DeleteFileW(picture);
}

void CDlgPaneDev::OnDeviaTime() {
  int channel = -1;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  if (vehicle == nullptr) return;
  CDlgDeviaTimeSetup dialog(this);
  dialog.SetDevIdno(vehicle->GetMainDevIdno());
  dialog.SetTimeText(L"10");
  dialog.DoModal();
}

// A vehicle or channel node alone, unfiltered; a group with the groups below
// it, or everything, filtered: online or not, device types 1 to 3.
void CDlgPaneDev::CollectSelectedVehicles(std::map<std::string, CVehicleBase*>& out, int payMask) {
  constexpr int kOnlineOrNot = 17;
  constexpr int kTypes123 = 273;
  int channel = -1;
  if (CVehicleBase* vehicle = GetSelectedVehicle(&channel)) {
    out[vehicle->GetIdno()] = vehicle;
    return;
  }
  const int groupId = GetSelectedGroupId();
  if (groupId < 0) {
    CVMgrVehicle::GetInstance()->CopyFiltered(out, kOnlineOrNot, kTypes123, payMask);
    return;
  }
  _GPSGroupInfo group{};
  std::map<int, _GPSGroupInfo> parents;
  std::map<int, _GPSGroupInfo> groups;
  if (!CVMgrGroup::GetInstance()->GetGroupTree(groupId, group, parents, groups)) return;
  CVMgrVehicle::GetInstance()->CopyFilteredInGroups(groupId, groups, out, kOnlineOrNot, kTypes123, payMask);
}

void CDlgPaneDev::OnTrafficStatistic() {
  constexpr int kFeeNormalOrDue = 17;
  std::map<std::string, CVehicleBase*> vehicles;
  CollectSelectedVehicles(vehicles, kFeeNormalOrDue);
  if (vehicles.empty()) {
    CString text;
    ShowMsgTip(CLanguage::GetInstance()->GetText(text, 68030), L"", 0);
    return;
  }
  CDlgDev3gFlowStatistic dialog(this);
  dialog.SetVehicles(vehicles);
  dialog.DoModal();
}

void CDlgPaneDev::OnTrafficConfig() {
  int channel = -1;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  CDevBase* device = vehicle != nullptr ? vehicle->GetMainDevice() : nullptr;
  if (device == nullptr) return;
  CDlgDev3gConfig dialog(this);
  dialog.SetDevice(device);
  dialog.DoModal();
}

// The tool's path is relative to the current folder; a missing tool fails silently.
void CDlgPaneDev::StartDevConfTool(const wchar_t* mode) {
  int channel = -1;
  CVehicleBase* vehicle = GetSelectedVehicle(&channel);
  if (vehicle == nullptr) return;
  CString line;
  line.Format(L".\\Parlune\\Parlune.exe %s,%s,%d,%s", mode, vehicle->GetMainDevIdnoText().GetString(),
              vehicle->GetChannelCount(), vehicle->GetName().GetString());
  WinExec(CStringA(line), SW_SHOW);
}

void CDlgPaneDev::OnDevConfTool() { StartDevConfTool(L"config"); }
void CDlgPaneDev::OnDevConfToolProperties() { StartDevConfTool(L"properties"); }
