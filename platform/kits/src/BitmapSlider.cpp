#include "BitmapSlider.h"

#include <algorithm>

namespace {

constexpr int kThumbSide = 12;
constexpr int kChannelHeight = 4;

}  // namespace

IMPLEMENT_DYNAMIC(CBitmapSlider, CStatic)

BEGIN_MESSAGE_MAP(CBitmapSlider, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_GETDLGCODE()
ON_WM_ENABLE()
END_MESSAGE_MAP()

CBitmapSlider::CBitmapSlider() = default;

void CBitmapSlider::PreSubclassWindow() {
  CStatic::PreSubclassWindow();
  ModifyStyle(0, SS_NOTIFY);
}

void CBitmapSlider::SetRange(int nMin, int nMax, BOOL bRedraw) {
  m_nMin = std::min(nMin, nMax);
  m_nMax = std::max(nMin, nMax);
  m_nPos = std::clamp(m_nPos, m_nMin, m_nMax);
  if (bRedraw && GetSafeHwnd()) Invalidate(FALSE);
}

void CBitmapSlider::SetPos(int nPos) {
  m_nPos = std::clamp(nPos, m_nMin, m_nMax);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CBitmapSlider::SetColors(COLORREF back, COLORREF channel, COLORREF active, COLORREF thumb) {
  m_clrBack = back;
  m_clrChannel = channel;
  m_clrActive = active;
  m_clrThumb = thumb;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// The thumb's centre runs from half a thumb in from the left to half a thumb
// in from the right.
int CBitmapSlider::PosFromPoint(CPoint point) const {
  CRect client;
  GetClientRect(&client);
  const int travel = client.Width() - kThumbSide;
  if (travel <= 0 || m_nMax == m_nMin) return m_nMin;
  const int x = std::clamp(static_cast<int>(point.x) - kThumbSide / 2, 0, travel);
  const long long span = static_cast<long long>(m_nMax) - m_nMin;
  return m_nMin + static_cast<int>((x * span + travel / 2) / travel);
}

CRect CBitmapSlider::ThumbRect() const {
  CRect client;
  GetClientRect(&client);
  const int travel = std::max(client.Width() - kThumbSide, 0);
  const long long span = static_cast<long long>(m_nMax) - m_nMin;
  const int x = span > 0 ? static_cast<int>((m_nPos - m_nMin) * static_cast<long long>(travel) / span) : 0;
  const int top = client.top + (client.Height() - kThumbSide) / 2;
  return CRect(x, top, x + kThumbSide, top + kThumbSide);
}

BOOL CBitmapSlider::OnEraseBkgnd(CDC*) { return TRUE; }

void CBitmapSlider::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, m_clrBack);
  const CRect thumb = ThumbRect();
  const int top = client.top + (client.Height() - kChannelHeight) / 2;
  const int left = client.left + kThumbSide / 2;
  const int right = std::max(client.right - kThumbSide / 2, left);
  const bool enabled = IsWindowEnabled() != FALSE;
  dc.FillSolidRect(left, top, right - left, kChannelHeight, m_clrChannel);
  if (enabled) dc.FillSolidRect(left, top, thumb.CenterPoint().x - left, kChannelHeight, m_clrActive);
  CBrush brush(enabled ? m_clrThumb : m_clrChannel);
  CPen pen(PS_SOLID, 1, enabled ? m_clrActive : m_clrChannel);
  CBrush* oldBrush = dc.SelectObject(&brush);
  CPen* oldPen = dc.SelectObject(&pen);
  dc.Ellipse(&thumb);
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}

void CBitmapSlider::MoveTo(int nPos, UINT notify) {
  const int pos = std::clamp(nPos, m_nMin, m_nMax);
  if (pos != m_nPos) {
    m_nPos = pos;
    Invalidate(FALSE);
  }
  if (CWnd* parent = GetParent()) parent->SendMessage(notify, static_cast<WPARAM>(GetDlgCtrlID()), m_nPos);
}

void CBitmapSlider::OnLButtonDown(UINT, CPoint point) {
  SetFocus();
  SetCapture();
  m_bDragging = TRUE;
  MoveTo(PosFromPoint(point), WM_BITMAPSLIDER_MOVING);
}

void CBitmapSlider::OnMouseMove(UINT, CPoint point) {
  if (m_bDragging) MoveTo(PosFromPoint(point), WM_BITMAPSLIDER_MOVING);
}

void CBitmapSlider::OnLButtonUp(UINT, CPoint point) {
  if (!m_bDragging) return;
  m_bDragging = FALSE;
  ReleaseCapture();
  MoveTo(PosFromPoint(point), WM_BITMAPSLIDER_MOVED);
}

void CBitmapSlider::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  switch (nChar) {
    case VK_LEFT:
    case VK_DOWN: MoveTo(m_nPos - m_nPage, WM_BITMAPSLIDER_MOVED); return;
    case VK_RIGHT:
    case VK_UP: MoveTo(m_nPos + m_nPage, WM_BITMAPSLIDER_MOVED); return;
    case VK_HOME: MoveTo(m_nMin, WM_BITMAPSLIDER_MOVED); return;
    case VK_END: MoveTo(m_nMax, WM_BITMAPSLIDER_MOVED); return;
    default: CStatic::OnKeyDown(nChar, nRepCnt, nFlags);
  }
}

UINT CBitmapSlider::OnGetDlgCode() { return DLGC_WANTARROWS; }

void CBitmapSlider::OnEnable(BOOL bEnable) {
  CStatic::OnEnable(bEnable);
  Invalidate(FALSE);
}
