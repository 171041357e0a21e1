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
