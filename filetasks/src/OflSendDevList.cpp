/*
 * Passes a bound device list's vehicle updates and refills on to the send dialog, which keeps the
 * rows itself.
 */
#include "OflSendDevList.h"

#include "DlgOflSendBase.h"

COflSendDevList::COflSendDevList(CWnd* list, CDlgOflSendBase* sender) : CDevCtrl(list, sender), m_pSender(sender) {}

int COflSendDevList::UpdateVehicle(CDevCtrlMgr*, CVehicleBase* vehicle, HTREEITEM*, int flag) {
  // Returning 0 reports that no row was updated.
  if (!IsBound() || vehicle == nullptr || flag != 0) return 0;
  return m_pSender->UpdateVehicleRow(vehicle) ? 1 : 0;
}

void COflSendDevList::Refill(CDevCtrlMgr*) {
  if (IsBound()) m_pSender->DropLostVehicles();
}
