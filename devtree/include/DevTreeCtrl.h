// A tree bound to the device-control manager, with its fill kind, its root
// caption and an index from vehicle id to the vehicle's item.
#pragma once

#include <atlstr.h>

#include <unordered_map>

#include "DevCtrl.h"
#include "MutexLock.h"

class CWndTree;

class CDevTreeCtrl : public CDevCtrl {
 public:
  // Fill-kind bits: vehicles under their groups; channels under vehicles.
  enum { FILL_VEHICLES = 1, FILL_CHANNELS = 2, FILL_CHECKS = 4 };

  CDevTreeCtrl(CWndTree* tree, CWnd* owner, const CString& caption, int fillKind);

  int UpdateVehicle(CDevCtrlMgr* mgr, CVehicleBase* vehicle, HTREEITEM* item, int flag) override;
  void Refill(CDevCtrlMgr* mgr) override;

  // Empties the index; the next look-up rebuilds it.
  void ClearItemMap();
  // Null when the vehicle has no item; an empty index is rebuilt first.
  HTREEITEM Lookup(CDevCtrlMgr* mgr, int vehicleId);
  CWndTree* GetTree() const;
  const CString& GetCaption() const { return m_strCaption; }
  int GetFillKind() const { return m_nFillKind; }

 private:
  void RebuildItemMap(CDevCtrlMgr* mgr);

  int m_nFillKind;
  CString m_strCaption;
  CMutexLock m_Lock;
  std::unordered_map<int, HTREEITEM> m_mapItems;
};
