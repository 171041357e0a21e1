// A settings page that edits one vehicle at a time and follows the selection
// of a fleet tree: told of every selection, asked before leaving a vehicle.
#pragma once

#include <afxwin.h>

class CDevConfigBase : public CDialog {
 public:
  using CDialog::CDialog;

  // The selection moved to this vehicle id, or -1 for no vehicle.
  virtual void SelectDevice(int vehicleId) = 0;
  // Stores the page's edits for `vehicleId`; FALSE keeps the selection there.
  virtual BOOL SaveDevice(int vehicleId) = 0;
};
