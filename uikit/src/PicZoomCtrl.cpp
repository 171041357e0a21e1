#include "PicZoomCtrl.h"

#include <algorithm>
#include <cstdlib>

#include "MemDCEx.h"

IMPLEMENT_DYNAMIC(CPicZoomCtrl, CWnd)

BEGIN_MESSAGE_MAP(CPicZoomCtrl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEWHEEL()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

namespace {

// The picture's place along one axis: centred when it fits, else panned but
// never leaving a gap at either edge.
int PlaceAxis(int clientLength, int pictureLength, int& pan) {
  const int excess = (clientLength - pictureLength) / 2;
  if (excess >= 0) return excess;
  int at = pan + excess;
  if (at >= 0) {
    pan = -excess;
    at = 0;
  }
  if (at + pictureLength < clientLength) {
    pan = excess;
    at = clientLength - pictureLength;
  }
  return at;
}

}  // namespace

CPicZoomCtrl::CPicZoomCtrl() : m_pImage(CreateImage(IMAGE_KIND_GDIPLUS)) {}

CPicZoomCtrl::~CPicZoomCtrl() = default;

int CPicZoomCtrl::LoadFromFile(LPCWSTR path) {
  if (!m_pImage->LoadFromFile(path) || !m_pImage->IsValid()) return 0;
  CRect client;
  if (GetSafeHwnd()) GetClientRect(&client);
  const int w = static_cast<int>(m_pImage->GetWidth()), h = static_cast<int>(m_pImage->GetHeight());
  int fitted = w;
  if (h > client.Height()) fitted = w * client.Height() / h;
  if (fitted > client.Width()) fitted = client.Width();
  m_dZoom = w > 0 ? static_cast<double>(fitted) / w : 1.0;
  if (GetSafeHwnd()) Invalidate();
  return 1;
}

void CPicZoomCtrl::Clear() {
  m_pImage.reset(CreateImage(IMAGE_KIND_GDIPLUS));
  m_dZoom = 1.0;
  m_nPanX = 0;
  m_nPanY = 0;
  if (GetSafeHwnd()) Invalidate();
}

// The drawn size and the offsets taken from it are ints; a zoom that would
// make them overflow is not taken.
bool CPicZoomCtrl::FitsDrawing(double zoom) const {
  const double longest = std::max(m_pImage->GetWidth(), m_pImage->GetHeight()) * zoom;
  return longest < kMaxDrawnLength;
}

CRect CPicZoomCtrl::PlacePicture(const CRect& client) {
  const int width = static_cast<int>(m_pImage->GetWidth() * m_dZoom);
  const int height = static_cast<int>(m_pImage->GetHeight() * m_dZoom);
  const int x = PlaceAxis(client.Width(), width, m_nPanX);
  const int y = PlaceAxis(client.Height(), height, m_nPanY);
  return CRect(x, y, x + width, y + height);
}

void CPicZoomCtrl::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCEx dc(&paint, client);
  dc.FillSolidRect(&client, RGB(255, 255, 255));
  if (m_pImage->IsValid()) m_pImage->DrawStretch(dc.GetSafeHdc(), PlacePicture(client));
}

BOOL CPicZoomCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

BOOL CPicZoomCtrl::OnMouseWheel(UINT, short zDelta, CPoint) {
  const int notches = zDelta / WHEEL_DELTA;
  for (int i = 0; i < std::abs(notches); ++i) {
    const double zoom = notches > 0 ? m_dZoom * 1.2 : m_dZoom / 1.2;
    if (!FitsDrawing(zoom)) break;
    m_dZoom = zoom;
  }
  Invalidate();
  return TRUE;
}

void CPicZoomCtrl::OnLButtonDown(UINT, CPoint) {
  if (m_bDragging) return;
  SetCapture();
  m_bDragging = TRUE;
  GetCursorPos(&m_ptDragStart);
  const CRect confine(0, 0, GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED));
  ClipCursor(&confine);
}

void CPicZoomCtrl::OnMouseMove(UINT nFlags, CPoint) {
  if (!m_bDragging || (nFlags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != MK_LBUTTON) return;
  CPoint cursor;
  GetCursorPos(&cursor);
  m_nPanX += cursor.x - m_ptDragStart.x;
  m_nPanY += cursor.y - m_ptDragStart.y;
  Invalidate();
}

void CPicZoomCtrl::OnLButtonUp(UINT, CPoint) {
  if (!m_bDragging) return;
  m_bDragging = FALSE;
  ReleaseCapture();
  ClipCursor(nullptr);
  SetFocus();
}

int CPicZoomCtrl::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  const int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  SetFocus();
  return result;
}

LRESULT CPicZoomCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCHITTEST || message == WM_NCLBUTTONDOWN || message == WM_NCLBUTTONDBLCLK) {
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
