/*
 * Connects a window to OLE drag and drop and passes the events to overridable handlers. Register
 * hands OLE the nested DropTarget, whose calls wrap the incoming data object, convert the point to
 * client coordinates and ask the owner's handler for an effect. The handlers' defaults refuse
 * everything, so a derived class must override them to accept a drop. The wrappers are attached
 * without auto-release and live for one call, so a handler must not keep their address.
 */
#include "OleDropTarget.h"

#include "Wnd.h"

namespace {

// The effect a handler answered, cut to what the source allows.
DROPEFFECT Allowed(DROPEFFECT answered, DWORD allowed) {
  // The scroll bit passes even though the source doesn't list it. A move answered to a source that
  // allows copying alone becomes DROPEFFECT_NONE.
  return answered & (allowed | DROPEFFECT_SCROLL);
}

}  // namespace

COleDropTarget::COleDropTarget() : dropTarget_(*this) {}

// OLE was given the address of a member, so the registration must end before the object does.
COleDropTarget::~COleDropTarget() { Revoke(); }

BOOL COleDropTarget::Register(CWnd* pWnd) {
  HWND hwnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
  // One window at a time: a second Register fails until Revoke clears the handle.
  if (m_hWnd || !::IsWindow(hwnd)) return FALSE;
  if (FAILED(::RegisterDragDrop(hwnd, &dropTarget_))) return FALSE;
  m_hWnd = hwnd;
  return TRUE;
}

void COleDropTarget::Revoke() {
  if (!m_hWnd) return;
  ::RevokeDragDrop(m_hWnd);
  m_hWnd = nullptr;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }

DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }

BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }

DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) {
  return static_cast<DROPEFFECT>(-1);
}

void COleDropTarget::OnDragLeave(CWnd*) {}

CWnd* COleDropTarget::Window() const { return CWnd::FromHandle(m_hWnd); }

CPoint COleDropTarget::ClientPoint(POINTL screen) const {
  POINT point{screen.x, screen.y};
  ::ScreenToClient(m_hWnd, &point);
  return CPoint(point.x, point.y);
}

HRESULT COleDropTarget::DropTarget::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid != IID_IUnknown && riid != IID_IDropTarget) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IDropTarget*>(this);
  AddRef();
  return S_OK;
}

HRESULT COleDropTarget::DropTarget::DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  // Remembered because DragOver receives no data object. No reference is added here; DragLeave and
  // Drop clear the pointer.
  owner_.entered_ = data;
  COleDataObject dataObject;
  dataObject.Attach(data, FALSE);
  *effect = Allowed(owner_.OnDragEnter(owner_.Window(), &dataObject, keys, owner_.ClientPoint(point)), *effect);
  return S_OK;
}

HRESULT COleDropTarget::DropTarget::DragOver(DWORD keys, POINTL point, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  if (!owner_.entered_) {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  COleDataObject dataObject;
  dataObject.Attach(owner_.entered_, FALSE);
  *effect = Allowed(owner_.OnDragOver(owner_.Window(), &dataObject, keys, owner_.ClientPoint(point)), *effect);
  return S_OK;
}

HRESULT COleDropTarget::DropTarget::DragLeave() {
  owner_.entered_ = nullptr;
  owner_.OnDragLeave(owner_.Window());
  return S_OK;
}

// The drop: the over handler gives the default effect; OnDropEx may decide,
// else (-1) OnDrop runs for an effect other than none, else the drag leaves.
HRESULT COleDropTarget::DropTarget::Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  owner_.entered_ = nullptr;
  CWnd* window = owner_.Window();
  const CPoint client = owner_.ClientPoint(point);
  COleDataObject dataObject;
  dataObject.Attach(data, FALSE);
  // The parameter carries the allowed effects in and the result out, so the input is saved for
  // both handler calls.
  const DWORD allowed = *effect;
  DROPEFFECT done = Allowed(owner_.OnDragOver(window, &dataObject, keys, client), allowed);
  const DROPEFFECT chosen = owner_.OnDropEx(window, &dataObject, done, allowed, client);
  // Tested before masking, since Allowed would turn -1 into the full set of allowed effects and
  // hide the "not handled" answer.
  if (chosen != static_cast<DROPEFFECT>(-1)) {
    done = Allowed(chosen, allowed);
  } else if (done != DROPEFFECT_NONE) {
    if (!owner_.OnDrop(window, &dataObject, done, client)) done = DROPEFFECT_NONE;
  } else {
    owner_.OnDragLeave(window);
  }
  *effect = done;
  return S_OK;
}
