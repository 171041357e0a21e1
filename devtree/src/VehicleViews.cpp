/*
 * Passes one vehicle to the event pane, the device pane and the status list; the latter two are
 * skipped without an instance.
 */
#include "VehicleViews.h"

#include "DlgDevStatus.h"
#include "DlgPaneDev.h"
#include "DlgPaneEvent.h"
#include "VehicleBase.h"

void UpdateVehicleViews(CVehicleBase* vehicle) {
  if (vehicle == nullptr) return;
  CDlgPaneEvent::PostUpdateVehicle(vehicle);
  if (CDlgPaneDev* pane = CDlgPaneDev::GetInstance()) pane->PostUpdateVehicleStatus(vehicle);
  if (CDlgDevStatus* status = CDlgDevStatus::GetInstance()) status->SetVehicle(vehicle->GetId());
}
