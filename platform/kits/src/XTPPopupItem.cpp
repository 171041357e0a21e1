#include "XTPPopupItem.h"

#include "XTPPopupControl.h"

CXTPPopupItem::CXTPPopupItem(LPCRECT rect, LPCTSTR caption)
    : m_rcItem(rect ? CRect(*rect) : CRect()), m_strCaption(caption ? caption : L"") {}

CSize CXTPPopupItem::MeasureCaption() const {
  if (m_pControl == nullptr || m_strCaption.IsEmpty()) return CSize(0, 0);
  CClientDC dc(nullptr);
  CFont* old = dc.SelectObject(m_bBold ? m_pControl->GetBoldFont() : m_pControl->GetTextFont());
  CRect fitted(0, 0, m_rcItem.Width(), 0);
  dc.DrawText(m_strCaption, m_strCaption.GetLength(), &fitted, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  dc.SelectObject(old);
  return fitted.Size();
}

void CXTPPopupItem::CalculateHeight() { m_rcItem.bottom = m_rcItem.top + MeasureCaption().cy; }

void CXTPPopupItem::CalculateWidth() { m_rcItem.right = m_rcItem.left + MeasureCaption().cx; }
