/*
 * Serves a vehicle tree through the manager passed to its calls and keeps an index from vehicle id
 * to tree item. The index is built on demand: a look-up that finds it empty walks the tree from
 * the root.
 */
#include "DevTreeCtrl.h"

#include "AutoLock.h"
#include "DevCtrlMgr.h"
#include "WndTree.h"

CDevTreeCtrl::CDevTreeCtrl(CWndTree* tree, CWnd* owner, const CString& caption, int fillKind)
    : CDevCtrl(tree, owner), m_nFillKind(fillKind), m_strCaption(caption) {}

CWndTree* CDevTreeCtrl::GetTree() const { return static_cast<CWndTree*>(m_pWnd); }

int CDevTreeCtrl::UpdateVehicle(CDevCtrlMgr* mgr, CVehicleBase* vehicle, HTREEITEM* item, int) {
  if (!IsBound()) return 0;
  return mgr->UpdateVehicleItem(vehicle, GetTree(), item);
}

void CDevTreeCtrl::Refill(CDevCtrlMgr* mgr) {
  if (!IsBound()) return;
  // The fill empties the index; the first look-up after it builds it again.
  mgr->FillDeviceInfoEx(GetTree(), m_strCaption, m_nFillKind);
}

void CDevTreeCtrl::RebuildItemMap(CDevCtrlMgr* mgr) {
  CAutoLock lock(&m_Lock);
  m_mapItems.clear();
  CWndTree* tree = GetTree();
  if (tree != nullptr) mgr->CollectVehicleItems(tree, tree->GetRootItem(), m_mapItems, nullptr);
}

void CDevTreeCtrl::ClearItemMap() {
  CAutoLock lock(&m_Lock);
  m_mapItems.clear();
}

HTREEITEM CDevTreeCtrl::Lookup(CDevCtrlMgr* mgr, int vehicleId) {
  bool empty;
  {
    // This lock ends with its block, before RebuildItemMap takes the same lock for itself.
    CAutoLock lock(&m_Lock);
    empty = m_mapItems.empty();
  }
  // A tree without vehicles leaves the index empty, so the next look-up walks it again.
  if (empty) RebuildItemMap(mgr);
  CAutoLock lock(&m_Lock);
  const auto found = m_mapItems.find(vehicleId);
  return found != m_mapItems.end() ? found->second : nullptr;
}
