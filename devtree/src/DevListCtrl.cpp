/*
 * Keeps the rows of a list window in step with the vehicles, working through raw list-view
 * messages. Each row's item data holds an id, and both methods walk the rows and go by that id:
 * one sets the icon of the first matching row, the other deletes rows whose id the vehicle manager
 * no longer finds. No rows are added here.
 */
#include "DevListCtrl.h"

#include <afxcmn.h>

#include "MgrDevIcon.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"

int CDevListCtrl::UpdateVehicle(CDevCtrlMgr*, CVehicleBase* vehicle, HTREEITEM*, int flag) {
  if (!IsBound() || vehicle == nullptr || flag != 0) return 0;
  const HWND list = m_pWnd->GetSafeHwnd();
  const int rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) continue;
    if (static_cast<int>(item.lParam) != vehicle->GetId()) continue;
    // A second item with only the image in its mask leaves the row's text and id untouched.
    LVITEMW image{};
    image.mask = LVIF_IMAGE;
    image.iItem = row;
    image.iImage = CMgrDevIcon::GetVehicleImage(vehicle);
    ::SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&image));
    return 1;
  }
  return 0;
}

void CDevListCtrl::Refill(CDevCtrlMgr*) {
  if (!IsBound()) return;
  const HWND list = m_pWnd->GetSafeHwnd();
  // From the end, so that removing a row leaves the rows still to look at in place.
  for (int row = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) - 1; row >= 0; --row) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) continue;
    if (CVMgrVehicle::GetInstance()->FindByDevId(static_cast<int>(item.lParam)) == nullptr) {
      ::SendMessageW(list, LVM_DELETEITEM, row, 0);
    }
  }
}
