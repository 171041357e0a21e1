// The device tree pane, as far as the status channels reach it: a vehicle
// that turns online refreshes its tree item. One pane per process.
#pragma once

class CVehicleBase;

class CDlgPaneDev {
 public:
  CDlgPaneDev();
  virtual ~CDlgPaneDev();
  CDlgPaneDev(const CDlgPaneDev&) = delete;
  CDlgPaneDev& operator=(const CDlgPaneDev&) = delete;

  // The pane, or null while there is none.
  static CDlgPaneDev* GetInstance();

  // Refreshes the vehicle's tree item and schedules a re-sort of its group.
  virtual void OnVehicleStatusChanged(CVehicleBase* vehicle) {}
};
