// COleDropTarget: makes a window a drop target. Every drag over the window
// reaches the virtual handlers with the data as a COleDataObject and the
// point in the window's client coordinates. The defaults refuse the drop;
// OnDropEx's default (-1) lets OnDrop run.
#pragma once

#include <ole2.h>

#include "CmdTarget.h"
#include "OleDataObject.h"
#include "Point.h"

class CWnd;

class COleDropTarget : public CCmdTarget {
 public:
  COleDropTarget();
  ~COleDropTarget() override;
  COleDropTarget(const COleDropTarget&) = delete;
  COleDropTarget& operator=(const COleDropTarget&) = delete;

  // FALSE when the window is not a window or already has a target.
  BOOL Register(CWnd* pWnd);
  virtual void Revoke();

  virtual DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
  virtual DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
  virtual BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
  virtual DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                              CPoint point);
  virtual void OnDragLeave(CWnd* pWnd);

 protected:
  HWND m_hWnd = nullptr;

 private:
  // The interface the drag loop calls; it lives as long as this object.
  class DropTarget : public IDropTarget {
   public:
    explicit DropTarget(COleDropTarget& owner) : owner_(owner) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

   private:
    COleDropTarget& owner_;
    ULONG refs_ = 0;
  };

  CWnd* Window() const;
  CPoint ClientPoint(POINTL screen) const;

  DropTarget dropTarget_;
  IDataObject* entered_ = nullptr;  // the data of the drag in progress
};
