#include "ProSliderCtrl.h"

IMPLEMENT_DYNAMIC(CProSliderCtrl, CSliderCtrl)

BEGIN_MESSAGE_MAP(CProSliderCtrl, CSliderCtrl)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

// min + (max - min) * part / whole in 64 bits, truncated.
int Scale(int base, int span, int part, int whole) {
  return static_cast<int>(base + static_cast<long long>(span) * part / whole);
}

}  // namespace

CProSliderCtrl::~CProSliderCtrl() { delete m_pToolTip; }

void CProSliderCtrl::Repaint() {
  if (!GetSafeHwnd()) return;
  int nMin = 0, nMax = 0;
  GetRange(nMin, nMax);
  SetRange(nMin, nMax, TRUE);
}

COLORREF CProSliderCtrl::SetBackColor(COLORREF color) {
  const COLORREF old = m_clrBack;
  m_clrBack = color;
  Repaint();
  return old;
}

COLORREF CProSliderCtrl::SetProgressColor(COLORREF color) {
  const COLORREF old = m_clrProgress;
  m_clrProgress = color;
  Repaint();
  return old;
}

COLORREF CProSliderCtrl::SetChannelColor(COLORREF color) {
  const COLORREF old = m_clrChannel;
  m_clrChannel = color;
  Repaint();
  return old;
}

void CProSliderCtrl::SetProgressRange(int nMin, int nMax) {
  m_nProgressMin = nMin;
  m_nProgressMax = nMax;
}

int CProSliderCtrl::SetProgressPos(int nPos) {
  const int old = m_nProgressPos;
  m_nProgressPos = nPos;
  Repaint();
  return old;
}

void CProSliderCtrl::SetToolTipFormat(ToolTipTextFormat* pFormat) {
  if (m_pToolTip) {
    m_pToolTip->DestroyWindow();
    delete m_pToolTip;
    m_pToolTip = nullptr;
  }
  m_pFormat = nullptr;
  if (!pFormat) return;
  auto* tip = new CToolTipCtrl;
  if (!tip->Create(this, TTS_ALWAYSTIP)) {
    delete tip;
    return;
  }
  tip->Activate(TRUE);
  tip->AddTool(this, LPSTR_TEXTCALLBACK);
  m_pToolTip = tip;
  m_pFormat = pFormat;
}

CRect CProSliderCtrl::NarrowedChannel() const {
  CRect channel;
  GetChannelRect(&channel);
  channel.DeflateRect(2, 0);
  return channel;
}

int CProSliderCtrl::PosFromPoint(CPoint point) {
  const CRect channel = NarrowedChannel();
  int nMin = 0, nMax = 0;
  GetRange(nMin, nMax);
  if (channel.Width() <= 0 || point.x < channel.left) return nMin;
  if (point.x > channel.right) return nMax;
  return Scale(nMin, nMax - nMin, point.x - channel.left, channel.Width());
}

int CProSliderCtrl::ProgressEnd(int channelLength) const {
  if (m_nProgressMin >= m_nProgressMax) return 9;
  return Scale(9, m_nProgressPos - m_nProgressMin, channelLength, m_nProgressMax - m_nProgressMin);
}

void CProSliderCtrl::DrawChannel(CDC* pDC, CRect channel) {
  m_background.DrawTransparent(this, pDC);
  if (channel.Width() > channel.Height()) {
    channel.InflateRect(0, 1);
    CBrush fill(IsWindowEnabled() ? m_clrChannel : RGB(186, 183, 186));
    CBrush* old = pDC->SelectObject(&fill);
    pDC->RoundRect(&channel, CPoint(2, 2));
    CBrush progress(m_clrProgress);
    pDC->SelectObject(&progress);
    pDC->RoundRect(CRect(9, channel.top, ProgressEnd(channel.Width()), channel.bottom), CPoint(2, 2));
    pDC->SelectObject(old);
    return;
  }
  channel.InflateRect(5, 0);
  pDC->DrawEdge(&channel, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  channel.InflateRect(1, 0);
  CBrush progress(m_clrProgress);
  CBrush* old = pDC->SelectObject(&progress);
  pDC->RoundRect(CRect(channel.left, 9, channel.right, ProgressEnd(channel.Height())), CPoint(2, 2));
  pDC->SelectObject(old);
}

void CProSliderCtrl::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* draw = reinterpret_cast<NMCUSTOMDRAW*>(pNMHDR);
  *pResult = 0;
  switch (draw->dwDrawStage) {
    case CDDS_PREPAINT: *pResult = CDRF_NOTIFYITEMDRAW; break;
    case CDDS_PREERASE:
    case CDDS_POSTERASE: *pResult = CDRF_SKIPDEFAULT; break;
    case CDDS_ITEMPREPAINT:
      if (draw->dwItemSpec == TBCD_CHANNEL) {
        CDC* dc = CDC::FromHandle(draw->hdc);
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(&client, m_clrBack);
        DrawChannel(dc, CRect(draw->rc));
        *pResult = CDRF_SKIPDEFAULT;
      }
      break;
    default: break;
  }
}

void CProSliderCtrl::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_pToolTip && m_pFormat && ::IsWindow(m_pToolTip->GetSafeHwnd())) {
    const CString text = m_pFormat->FormatText(PosFromPoint(point));
    CString current;
    m_pToolTip->GetText(current, this);
    if (current != text) m_pToolTip->UpdateTipText(text, this);
    MSG relay{};
    relay.hwnd = m_hWnd;
    relay.message = WM_MOUSEMOVE;
    relay.wParam = nFlags;
    relay.lParam = MAKELPARAM(point.x, point.y);
    relay.time = GetMessageTime();
    relay.pt = point;
    ClientToScreen(&relay.pt);
    m_pToolTip->RelayEvent(&relay);
  }
  CSliderCtrl::OnMouseMove(nFlags, point);
}

void CProSliderCtrl::JumpTo(int nPos) {
  SendMessage(TBM_SETPOS, TRUE, nPos);
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_HSCROLL, SB_ENDSCROLL, reinterpret_cast<LPARAM>(m_hWnd));
}

void CProSliderCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  const CRect channel = NarrowedChannel();
  if (point.x <= channel.left) {
    JumpTo(GetRangeMin());
  } else if (point.x >= channel.right) {
    JumpTo(GetRangeMax());
  } else {
    CSliderCtrl::OnLButtonDown(nFlags, point);
  }
}

BOOL CProSliderCtrl::OnEraseBkgnd(CDC*) { return FALSE; }
