// A report list bound to the device-control manager; its rows' data are
// vehicle ids.
#pragma once

#include "DevCtrl.h"

class CDevListCtrl : public CDevCtrl {
 public:
  using CDevCtrl::CDevCtrl;

  // Flag 0 sets the image of the vehicle's first row; other flags do nothing.
  int UpdateVehicle(CDevCtrlMgr* mgr, CVehicleBase* vehicle, HTREEITEM* item, int flag) override;
  // Removes every row whose vehicle is gone from the registry.
  void Refill(CDevCtrlMgr* mgr) override;
};
