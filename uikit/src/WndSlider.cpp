#include "WndSlider.h"

#include <algorithm>
#include <cmath>

#include "GlobalFont.h"
#include "ImgBase.h"

IMPLEMENT_DYNAMIC(CWndSlider, CWnd)

BEGIN_MESSAGE_MAP(CWndSlider, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

constexpr UINT_PTR kPressTimer = 1;
constexpr UINT kPressDelayMs = 300;
constexpr int kChannelTop = 6;
constexpr int kThumbTop = 2;
constexpr int kThumbBottom = 14;
constexpr int kTimeTextGap = 4;

}  // namespace

CWndSlider::CWndSlider()
    : m_pImgBack(CreateImage(IMAGE_KIND_GDIPLUS)),
      m_pImgThumb(CreateImage(IMAGE_KIND_GDIPLUS)),
      m_pImgThumbDown(CreateImage(IMAGE_KIND_GDIPLUS)),
      m_pImgSpare(CreateImage(IMAGE_KIND_GDIPLUS)),
      m_pImgChannel(CreateImage(IMAGE_KIND_GDIPLUS)) {}

CWndSlider::~CWndSlider() {
  for (CImgBase* image : {m_pImgBack, m_pImgThumb, m_pImgThumbDown, m_pImgSpare, m_pImgChannel}) ReleaseImage(image);
}

BOOL CWndSlider::Create(const RECT& rect, CWnd* pParent, UINT nID) {
  const CString cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
  if (!CWnd::Create(cls, L"", WS_CHILD | WS_VISIBLE, rect, pParent, nID)) return FALSE;
  CRect client;
  GetClientRect(&client);
  Layout(client);
  return TRUE;
}

void CWndSlider::SetPos(int nPos) {
  m_nPos = nPos;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

CString CWndSlider::FormatTime(int nPos) {
  const int seconds = nPos / 1000;
  CString text;
  text.Format(L"%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

void CWndSlider::Layout(const CRect& client) {
  m_rcChannel.SetRect(client.left + m_nMarginLeft, client.top + kChannelTop, client.right - m_nMarginRight,
                      client.top + kChannelTop + m_nChannelHeight);
  m_dScale = m_nMax > 0 ? static_cast<double>(m_rcChannel.Width()) / m_nMax : 0;
  const int centre = m_nMarginLeft + static_cast<int>(m_nPos * m_dScale);
  int left = std::max(static_cast<int>(client.left), centre - m_nThumbWidth / 2);
  if (left + m_nThumbWidth > m_rcChannel.right) left = m_rcChannel.right - m_nThumbWidth;
  m_rcThumb.SetRect(left, client.top + kThumbTop, left + m_nThumbWidth, client.top + kThumbBottom);
}

void CWndSlider::SetPosFromX(int x) {
  if (m_dScale <= 0) return;
  const double v = (x - m_nMarginLeft) / m_dScale;
  // A small allowance keeps 2.5 from reading as 2.4999... after the division.
  const double tenths = std::floor(std::fabs(v) * 10 + 1e-6);
  int pos = static_cast<int>(v);
  if (v >= 0 && static_cast<int>(tenths) % 10 >= 5) ++pos;
  m_nPos = std::clamp(pos, 0, std::max(m_nMax, 0));
  Invalidate(FALSE);
}

void CWndSlider::DrawTimeText(CDC* pDC, const CRect& client) {
  const CString text = FormatTime(m_nPos);
  CFont* oldFont = pDC->SelectObject(CFont::FromHandle(CGlobalFont::Instance().GetNormalFont()));
  const CSize size = pDC->GetTextExtent(text);
  int left = m_rcThumb.CenterPoint().x - size.cx / 2;
  if (left + size.cx > client.right) left = client.right - size.cx;
  left = std::max(left, static_cast<int>(client.left) - m_nMarginLeft);
  const int top = m_rcThumb.bottom + kTimeTextGap;
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(255, 255, 255));
  pDC->TextOut(left, top, text);
  pDC->SelectObject(oldFont);
}

void CWndSlider::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
  CBitmap* oldBitmap = mem.SelectObject(&bitmap);

  mem.FillSolidRect(&client, m_clrBack);
  m_pImgBack->DrawStretch(mem.GetSafeHdc(), client);
  Layout(client);
  m_pImgChannel->DrawStretch(mem.GetSafeHdc(), m_rcChannel);
  (m_bDragging ? m_pImgThumbDown : m_pImgThumb)->DrawStretch(mem.GetSafeHdc(), m_rcThumb);
  if (m_bTimeText) DrawTimeText(&mem, client);

  dc.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(oldBitmap);
}

BOOL CWndSlider::OnEraseBkgnd(CDC*) { return TRUE; }

void CWndSlider::Notify(UINT message) {
  if (message == 0) return;
  if (CWnd* parent = GetParent()) parent->SendMessage(message, 0, 0);
}

void CWndSlider::OnLButtonDown(UINT, CPoint point) {
  if (m_rcThumb.PtInRect(point)) SetTimer(kPressTimer, kPressDelayMs, nullptr);
}

void CWndSlider::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kPressTimer) return;
  KillTimer(kPressTimer);
  m_bDragging = TRUE;
  Invalidate(FALSE);
  Notify(m_uMsgMoving);
  SetCapture();
}

void CWndSlider::OnMouseMove(UINT, CPoint point) {
  if (!m_bDragging || m_dScale <= 0) return;
  SetPosFromX(point.x);
  Notify(m_uMsgMoving);
}

void CWndSlider::OnLButtonUp(UINT, CPoint point) {
  KillTimer(kPressTimer);
  if (m_bDragging) {
    m_bDragging = FALSE;
    ReleaseCapture();
    Invalidate(FALSE);
  } else if (m_rcChannel.PtInRect(point)) {
    SetPosFromX(point.x);
  } else {
    return;
  }
  Notify(m_uMsgRelease);
}
