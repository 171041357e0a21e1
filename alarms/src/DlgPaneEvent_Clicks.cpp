// A click on an alarm row: its address, its icon on the map or its vehicle in
// the device tree.
#include <cstring>
#include <string>

#include "AlarmMarkerManager.h"
#include "ConfigSelvoINI.h"
#include "DlgPaneEvent.h"
#include "DlgPaneMap.h"
#include "GpsRecords.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "xVirtualAlarmData.h"

namespace {

// Alarms whose own icon stands on the map.
bool HasMapIcon(int16_t type) { return type == 35 || type == 36 || type == 38; }

}  // namespace

void CDlgPaneEvent::OnAlarmClick(int item) {
  xVirtualAlarmData* row = ListedAlarmRow(item);
  if (row == nullptr) return;
  CAlarmMarkerManager* markers = CAlarmMarkerManager::GetInstance();
  if (CConfigSelvoINI::GetInstance()->IsParseGpsAddressOnSelected() != 0 && row->HasValidPosition()) {
    markers->RequestAddress(&row->Alarm);
  }
  if (HasMapIcon(row->Alarm.sAlarmType)) {
    const int key = markers->FindAlarmKey(reinterpret_cast<intptr_t>(&row->Alarm));
    CDlgPaneMap* map = MainMap();
    if (key > 0 && map != nullptr && map->HasVehicleKey(key)) map->SelectVehicle(key, 1);
    return;
  }
  const std::string idno(row->Alarm.szDevIDNO, strnlen(row->Alarm.szDevIDNO, sizeof(row->Alarm.szDevIDNO)));
  if (CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByIdno(idno.c_str())) SelectInDevTree(vehicle->GetId());
}
