#include "StPictureEx.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CStPictureEx, CStPicture)

BEGIN_MESSAGE_MAP(CStPictureEx, CStPicture)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace {

constexpr int kGridRows = 7;
constexpr int kGridCols = 9;

int HighestBit(uint32_t mask) {
  int bit = 0;
  for (int k = 1; k < 32; ++k) {
    if (mask & (1u << k)) bit = k;
  }
  return bit;
}

int LowestBit(uint32_t mask) {
  for (int k = 1; k < 32; ++k) {
    if (mask & (1u << k)) return k;
  }
  return 0;
}

}  // namespace

void CStPictureEx::RedrawWithoutOverlay() {
  m_bSkipOverlay = TRUE;
  if (GetSafeHwnd()) Invalidate();
}

CRect CStPictureEx::GridRect() const {
  return CRect(m_rcClient.left + m_nColWidth, m_rcClient.top + m_nRowHeight, m_rcClient.left + 10 * m_nColWidth,
               m_rcClient.top + 8 * m_nRowHeight);
}

CRect CStPictureEx::CellRect(int firstRow, int firstCol, int lastRow, int lastCol) const {
  return CRect(m_rcClient.left + firstCol * m_nColWidth, m_rcClient.top + firstRow * m_nRowHeight,
               m_rcClient.left + (lastCol + 1) * m_nColWidth, m_rcClient.top + (lastRow + 1) * m_nRowHeight);
}

CRect CStPictureEx::CellsBetween(CPoint from, CPoint to) const {
  if (m_nColWidth <= 0 || m_nRowHeight <= 0) return CRect();
  auto column = [&](int x) { return std::clamp((x - m_rcClient.left) / m_nColWidth, 1, kGridCols); };
  auto row = [&](int y) { return std::clamp((y - m_rcClient.top) / m_nRowHeight, 1, kGridRows); };
  // left, top, right, bottom hold first column, first row, last column, last row.
  return CRect(column(std::min(from.x, to.x)), row(std::min(from.y, to.y)), column(std::max(from.x, to.x)),
               row(std::max(from.y, to.y)));
}

CRect CStPictureEx::AreaRect() const {
  int firstRow = 0, lastRow = 0;
  for (int row = 1; row <= kGridRows; ++row) {
    if (m_area.words[row] == 0) continue;
    if (!firstRow) firstRow = row;
    lastRow = row;
  }
  if (!firstRow) return CRect();
  const uint32_t mask = m_area.words[firstRow];
  return CRect(m_rcClient.left + (10 - HighestBit(mask)) * m_nColWidth, m_rcClient.top + firstRow * m_nRowHeight,
               m_rcClient.left + (11 - LowestBit(mask)) * m_nColWidth, m_rcClient.top + (lastRow + 1) * m_nRowHeight);
}

void CStPictureEx::DrawGrid(CDC* pDC) {
  const int width = m_rcClient.Width();
  const int left = m_rcClient.left, top = m_rcClient.top;
  CPen pen(PS_SOLID, 2, RGB(0x6A, 0x5A, 0xCD));
  CPen* old = pDC->SelectObject(&pen);
  for (int k = 1; k <= 8; ++k) {
    pDC->MoveTo(left + m_nColWidth, top + k * m_nRowHeight);
    pDC->LineTo(m_rcClient.right - width % 11 - m_nColWidth, top + k * m_nRowHeight);
  }
  for (int k = 1; k <= 10; ++k) {
    pDC->MoveTo(left + k * m_nColWidth, top + m_nRowHeight);
    pDC->LineTo(left + k * m_nColWidth, top + 8 * m_nRowHeight);
  }
  pDC->SelectObject(old);
}

void CStPictureEx::DrawSelection(CDC* pDC) {
  const CRect grid = GridRect();
  if (m_bMoved && m_bDragging) {
    if (grid.PtInRect(m_ptDown) || grid.PtInRect(m_ptCurrent)) {
      CPen pen(PS_DASHDOTDOT, 1, RGB(0, 255, 0));
      CPen* oldPen = pDC->SelectObject(&pen);
      CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
      pDC->Rectangle(CRect(m_ptDown, m_ptCurrent));
      pDC->SelectObject(oldBrush);
      pDC->SelectObject(oldPen);
    }
    return;
  }
  if (m_bNewSelection) {
    const CRect cells = CellsBetween(m_ptSelStart, m_ptSelEnd);
    m_nFirstRow = cells.top;
    m_nFirstCol = cells.left;
    m_nLastRow = cells.bottom;
    m_nLastCol = cells.right;
    pDC->FillSolidRect(CellRect(m_nFirstRow, m_nFirstCol, m_nLastRow, m_nLastCol), RGB(0, 0, 255));
    return;
  }
  const CRect area = AreaRect();
  if (!area.IsRectEmpty()) pDC->FillSolidRect(&area, RGB(0, 255, 0));
}

void CStPictureEx::DrawOverlay(CDC* pDC, int left, int top, int right, int bottom) {
  if (!m_bShowGrid) return;
  m_rcClient.SetRect(left, top, right, bottom);
  m_nColWidth = m_rcClient.Width() / 11;
  m_nRowHeight = m_rcClient.Height() / 9;
  m_nGridTop = top + m_nRowHeight;
  m_nGridBottom = bottom - m_nRowHeight;
  DrawGrid(pDC);
  if (m_bSkipOverlay) {
    m_bSkipOverlay = FALSE;
    return;
  }
  if (m_bSelectMode) DrawSelection(pDC);
}

void CStPictureEx::OnLButtonDown(UINT nFlags, CPoint point) {
  m_ptDown = point;
  m_bDragging = TRUE;
  CStPicture::OnLButtonDown(nFlags, point);
}

void CStPictureEx::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_bDragging) {
    m_ptCurrent = point;
    m_bMoved = TRUE;
    Invalidate();
  }
  CStPicture::OnMouseMove(nFlags, point);
}

void CStPictureEx::OnLButtonUp(UINT nFlags, CPoint point) {
  const CRect grid = GridRect();
  if (grid.PtInRect(m_ptDown) || grid.PtInRect(point)) {
    m_ptSelStart = m_ptDown;
    m_ptSelEnd = point;
    m_bDragging = FALSE;
    m_bNewSelection = TRUE;
    m_bMoved = FALSE;
    Invalidate();
  }
  CStPicture::OnLButtonUp(nFlags, point);
}
