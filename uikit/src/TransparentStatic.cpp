#include "TransparentStatic.h"

IMPLEMENT_DYNAMIC(CTransparentStatic, CStatic)

BEGIN_MESSAGE_MAP(CTransparentStatic, CStatic)
ON_WM_CTLCOLOR_REFLECT()
ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

void CTransparentStatic::SetTextColor(COLORREF color) {
  m_crText = color;
  if (GetSafeHwnd() != nullptr) RedrawParentArea(this);
}

HBRUSH CTransparentStatic::CtlColor(CDC* pDC, UINT) {
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(m_crText);
  return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

LRESULT CTransparentStatic::OnSetText(WPARAM, LPARAM) {
  const LRESULT result = Default();
  RedrawParentArea(this);
  return result;
}

void CTransparentStatic::RedrawParentArea(CWnd* control) {
  if (control == nullptr) return;
  CWnd* parent = control->GetParent();
  if (parent == nullptr) {
    control->Invalidate();
    return;
  }
  CRect rect;
  control->GetWindowRect(&rect);
  parent->ScreenToClient(&rect);
  parent->RedrawWindow(&rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}
