// A window bound to the device-control manager: the manager refreshes a
// vehicle in it and refills it after the registries were loaded again. An
// adapter whose window or owner is null does nothing.
#pragma once

#include <afxwin.h>
#include <commctrl.h>

class CDevCtrlMgr;
class CVehicleBase;

class CDevCtrl {
 public:
  CDevCtrl(CWnd* wnd, CWnd* owner) : m_pWnd(wnd), m_pOwner(owner) {}
  virtual ~CDevCtrl() = default;
  CDevCtrl(const CDevCtrl&) = delete;
  CDevCtrl& operator=(const CDevCtrl&) = delete;

  virtual int UpdateVehicle(CDevCtrlMgr* mgr, CVehicleBase* vehicle, HTREEITEM* item, int flag) = 0;
  virtual void Refill(CDevCtrlMgr* mgr) = 0;

  CWnd* GetWnd() const { return m_pWnd; }
  CWnd* GetOwnerWnd() const { return m_pOwner; }

 protected:
  bool IsBound() const { return m_pWnd != nullptr && m_pOwner != nullptr; }

  CWnd* m_pWnd;
  CWnd* m_pOwner;
};
