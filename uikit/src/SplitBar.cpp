#include "SplitBar.h"

#include <algorithm>

namespace {

constexpr wchar_t kRedrawProperty[] = L"SetChildWndRedraw";

}  // namespace

BOOL CSplitBar::Init(BOOL bVertical, CWnd* pOwner, int nPos, int nMin, int nMax, int nLineStart, int nLineEnd) {
  if (!pOwner || !::IsWindow(pOwner->GetSafeHwnd())) return FALSE;
  m_bVertical = bVertical;
  m_pOwner = pOwner;
  m_nPos = nPos;
  m_nMin = std::min(nPos, nMin);
  m_nMax = std::max(nPos, nMax);
  m_nLineStart = nLineStart;
  m_nLineEnd = nLineEnd;
  return TRUE;
}

BOOL CSplitBar::NearLine(int coordinate) const {
  return coordinate >= m_nPos - m_nLineWidth / 2 && coordinate <= m_nPos + m_nLineWidth / 2;
}

void CSplitBar::SetSizeCursor() const { ::SetCursor(::LoadCursor(nullptr, m_bVertical ? IDC_SIZEWE : IDC_SIZENS)); }

void CSplitBar::DrawLine() const {
  CRect client;
  m_pOwner->GetClientRect(&client);
  CDC* dc = m_pOwner->GetDC();
  if (!dc) return;
  CPen pen(PS_SOLID, m_nLineWidth, m_clrLine);
  CPen* oldPen = dc->SelectObject(&pen);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  const int oldRop = dc->SetROP2(R2_NOTXORPEN);
  const int at = m_nPos - m_nLineWidth / 2;
  if (m_bVertical) {
    dc->MoveTo(at, m_nLineStart == -1 ? client.top : m_nLineStart);
    dc->LineTo(at, m_nLineEnd == -1 ? client.bottom : m_nLineEnd);
  } else {
    dc->MoveTo(m_nLineStart == -1 ? client.left : m_nLineStart, at);
    dc->LineTo(m_nLineEnd == -1 ? client.right : m_nLineEnd, at);
  }
  dc->SetROP2(oldRop);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  m_pOwner->ReleaseDC(dc);
}

void CSplitBar::MoveLine(int coordinate, BOOL draw) {
  DrawLine();
  m_nPos = std::clamp(coordinate, m_nMin, m_nMax);
  if (draw) DrawLine();
}

void CSplitBar::FreezeChildren(BOOL resume) const {
  for (HWND child = ::GetWindow(m_pOwner->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const bool frozen = reinterpret_cast<INT_PTR>(::GetPropW(child, kRedrawProperty)) == 1;
    const bool visible = ::IsWindowVisible(child) != FALSE;
    if (!visible && !frozen) continue;
    ::SetPropW(child, kRedrawProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(visible && !frozen ? 1 : 0)));
    ::SendMessageW(child, WM_SETREDRAW, resume, 0);
    if (resume) ::InvalidateRect(child, nullptr, TRUE);
  }
}

int CSplitBar::RelayMessage(const MSG* pMsg) {
  if (!pMsg || !m_pOwner || pMsg->hwnd != m_pOwner->GetSafeHwnd()) return RELAY_NONE;
  const int coordinate = m_bVertical ? static_cast<short>(LOWORD(pMsg->lParam)) : static_cast<short>(HIWORD(pMsg->lParam));
  switch (pMsg->message) {
    case WM_LBUTTONDOWN:
      if (m_bDragging || !NearLine(coordinate)) return RELAY_NONE;
      m_nPos = coordinate;
      SetSizeCursor();
      DrawLine();
      m_bDragging = TRUE;
      FreezeChildren(FALSE);
      m_pOwner->SetCapture();
      return RELAY_STARTED;
    case WM_MOUSEMOVE:
      if (NearLine(coordinate)) SetSizeCursor();
      if (!m_bDragging) return RELAY_NONE;
      MoveLine(coordinate, TRUE);
      return RELAY_MOVED;
    case WM_LBUTTONUP:
      if (!m_bDragging) return RELAY_NONE;
      DrawLine();
      m_bDragging = FALSE;
      FreezeChildren(TRUE);
      ::ReleaseCapture();
      return RELAY_ENDED;
    default: return RELAY_NONE;
  }
}
