// COleDropInfo: the parameters of one drag-and-drop callback, handed to the
// target window in the wParam of the drop messages.
#pragma once

#include <afxole.h>

class COleDropInfo : public CObject {
  DECLARE_DYNAMIC(COleDropInfo)
 public:
  COleDropInfo() = default;
  COleDropInfo(COleDataObject* pDataObject, DWORD dwKeyState, DROPEFFECT dropEffect, DROPEFFECT dropEffectList,
               CPoint point)
      : m_pDataObject(pDataObject),
        m_dwKeyState(dwKeyState),
        m_dropEffect(dropEffect),
        m_dropEffectList(dropEffectList),
        m_point(point) {}

  COleDataObject* m_pDataObject = nullptr;
  DWORD m_dwKeyState = 0;
  DROPEFFECT m_dropEffect = static_cast<DROPEFFECT>(-1);
  DROPEFFECT m_dropEffectList = 0;
  CPoint m_point;
};

// The drop target's messages (wParam a COleDropInfo) handed to a window's
// OnDragOver, OnDrop and OnDropEx; no information refuses, or falls back to
// OnDrop for OnDropEx.
template <class Window>
LRESULT RouteOleDragOver(Window* window, WPARAM wParam) {
  const auto* info = reinterpret_cast<COleDropInfo*>(wParam);
  return info != nullptr ? window->OnDragOver(info->m_pDataObject, info->m_dwKeyState, info->m_point)
                         : DROPEFFECT_NONE;
}

template <class Window>
LRESULT RouteOleDrop(Window* window, WPARAM wParam) {
  const auto* info = reinterpret_cast<COleDropInfo*>(wParam);
  return info != nullptr ? window->OnDrop(info->m_pDataObject, info->m_dropEffect, info->m_point) : FALSE;
}

template <class Window>
LRESULT RouteOleDropEx(Window* window, WPARAM wParam) {
  const auto* info = reinterpret_cast<COleDropInfo*>(wParam);
  if (info == nullptr) return static_cast<LRESULT>(static_cast<DROPEFFECT>(-1));
  return static_cast<LRESULT>(
      window->OnDropEx(info->m_pDataObject, info->m_dropEffect, info->m_dropEffectList, info->m_point));
}
