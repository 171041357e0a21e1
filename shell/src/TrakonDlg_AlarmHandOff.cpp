// Where the main window hands an alarm the operator opened: the alarm
// picture window, the dispatch command window for vehicles picked to answer
// it, and the client page plug-in's tab.
#include "TrakonDlg.h"

#include <cstring>
#include <cwchar>
#include <iterator>
#include <list>

#include "DevBase.h"
#include "DlgAlarmPic.h"
#include "DispatchCommand.h"
#include "DlgDevList.h"
#include "DlgPaneReport.h"
#include "DlgSendCMD.h"
#include "DlgTopTag.h"
#include "GpsConvert.h"
#include "GpsRecords.h"
#include "PluginReportEntity.h"
#include "PluginReportMgr.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"

namespace {

constexpr int kClientPageTab = 7;
constexpr int kClientPageAlarm = 0x2000001;
constexpr wchar_t kAlarmPagePlugin[] = L"riziravevi_Marnu.dll";

// The vehicle owning the device, named by its main device; devices filtered
// out (offline kinds, other types, unpaid) are left out.
void AddVehicleNameItem(std::list<VehiNameItem>& items, int devId) {
  CDevBase* device = CVMgrVehicle::GetInstance()->GetMainDeviceByDevId(devId);
  if (device == nullptr || !CVMgrDevice::PassesFilter(device, 1, 256, 17)) return;
  VehiNameItem item{};
  item.nVehiId = devId;
  wcsncpy(item.szName, device->GetVehicleName(), std::size(item.szName) - 1);
  items.push_back(item);
}

int AlarmPagePluginIndex() {
  const CPluginReportMgr* registry = CPluginReportMgr::GetInstance();
  if (registry == nullptr) return -1;
  for (int index = 0; index < registry->GetCount() && index < CTrakonDlg::kPluginPageSlots; ++index) {
    if (registry->GetPluginName(index) == kAlarmPagePlugin) return index;
  }
  return -1;
}

}  // namespace

void CTrakonDlg::ShowAlarmInPicWindow(const _GPSVehicleAlarm& alarm) {
  CDlgAlarmPic* picture = GetAlarmPicDlg();
  if (picture == nullptr || picture->IsWindowVisible()) return;
  picture->ClearDownloaded();
  picture->CenterWindow();
  picture->ShowWindow(SW_SHOW);
  picture->ShowAlarm(alarm);
}

void CTrakonDlg::DispatchToAlarm(const _GPSVehicleAlarm& alarm, CWnd* pickerParent) {
  CDlgDevList picker(pickerParent);
  picker.SetCheckBox(1);
  if (picker.DoModal() != IDOK) return;
  CDlgSendCMD* dispatch = GetSendCmdDlg();
  if (dispatch == nullptr) return;
  char id[40] = {};
  std::memcpy(id, alarm.szGuid, sizeof(alarm.szGuid));
  dispatch->SetCommandId(id);
  dispatch->SetUseCommandId(1);
  if (dispatch->IsWindowVisible()) return;
  // The picker answers vehicles by their own ids; the dispatch lists their
  // main devices.
  std::vector<int> devIds;
  for (int vehicleId : picker.GetCheckedIds()) {
    if (CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindById(vehicleId)) devIds.push_back(vehicle->GetMainDevId());
  }
  ShowDispatchAt(alarm.Gps.nLongitude, alarm.Gps.nLatitude, devIds);
}

void CTrakonDlg::ShowDispatchAt(int32_t gpsLongitude, int32_t gpsLatitude, const std::vector<int>& devIds) {
  CDlgSendCMD* dispatch = GetSendCmdDlg();
  if (dispatch == nullptr) return;
  double longitude = gpsLongitude / 1000000.0;
  double latitude = gpsLatitude / 1000000.0;
  // Stored positions are already in the map's datum; the dispatch target is BD-09.
  CGpsConvert::ConvertPoint(CGpsConvert::GetCurrentCoordType(), longitude, latitude, 2, &longitude, &latitude);
  const int microLongitude = static_cast<int>(longitude * 1000000.0);
  const int microLatitude = static_cast<int>(latitude * 1000000.0);
  dispatch->SetPosition(&microLongitude, &microLatitude);
  std::list<VehiNameItem> items;
  for (int devId : devIds) AddVehicleNameItem(items, devId);
  dispatch->SetDevList(items);
  dispatch->CenterWindow();
  dispatch->ShowWindow(SW_SHOW);
  if (CWnd* control = dispatch->GetDlgItem(1000)) control->SetFocus();
}

void CTrakonDlg::ShowAlarmInClientPage(const _GPSVehicleAlarm& alarm) {
  const int index = m_pMarnuReportPane != nullptr ? m_nMarnuReportIndex : AlarmPagePluginIndex();
  if (index < 0 || m_pTopTag == nullptr) return;
  m_pTopTag->SwitchMainTabIfChanged(kClientPageTab, index);
  CPluginReportEntity* plugin = m_pMarnuReportPane != nullptr ? m_pMarnuReportPane->GetPlugin() : nullptr;
  if (plugin == nullptr || plugin->CP_MSG == nullptr) return;
  _GPSVehicleAlarm copy = alarm;
  plugin->CP_MSG(kClientPageAlarm, alarm.sAlarmInfo, &copy);
}
