// The vehicle list of an offline-file sender, bound to the device-control
// manager. Its rows hold vehicles rather than ids, so the sender renames a
// vehicle's row and, after the registries were loaded again, drops the rows
// of vehicles that no longer own their main device.
#pragma once

#include "DevCtrl.h"

class CDlgOflSendBase;

class COflSendDevList : public CDevCtrl {
 public:
  COflSendDevList(CWnd* list, CDlgOflSendBase* sender);

  int UpdateVehicle(CDevCtrlMgr* mgr, CVehicleBase* vehicle, HTREEITEM* item, int flag) override;
  void Refill(CDevCtrlMgr* mgr) override;

 private:
  CDlgOflSendBase* m_pSender;
};
