// A settings page that edits one vehicle at a time and follows the selection
// of a fleet tree: told of every selection, asked before leaving a vehicle.
#pragma once

#include <afxwin.h>

class CDevConfigBase : public CDialog {
 public:
  using CDialog::CDialog;

  // The selection moved to this vehicle id, or -1 for no vehicle.
  virtual void OnVehicleSelected(int vehicleId) = 0;
  // FALSE keeps the selection on `vehicleId`.
  virtual BOOL CanLeaveVehicle(int vehicleId) = 0;
};
