// CStPictureEx: a picture with a 9 by 7 cell grid laid over it, on which the
// user selects a block of cells with the mouse. It shows the motion-detection
// area of a camera channel over a snapshot of that channel.
#pragma once

#include <cstdint>

#include "StPicture.h"

// The motion-detection area: words 1 to 7 are the masks of grid rows 1 to 7,
// bit 9 the leftmost column and bit 1 the rightmost; the rest is the owner's.
struct StPictureArea {
  uint32_t words[11];
};
static_assert(sizeof(StPictureArea) == 44);

class CStPictureEx : public CStPicture {
  DECLARE_DYNAMIC(CStPictureEx)
 public:
  CStPictureEx() = default;

  void RedrawWithoutOverlay();

  // The grid cells (rows 1-7, columns 1-9) covering the rectangle between
  // two points, each bound clamped to the grid.
  CRect CellsBetween(CPoint from, CPoint to) const;
  // The rectangle the area record fills; empty when every row is zero.
  CRect AreaRect() const;
  CRect GridRect() const;

  BOOL m_bShowGrid = FALSE;
  int m_nRowHeight = 0;
  int m_nColWidth = 0;
  CRect m_rcClient;
  BOOL m_bDragging = FALSE;
  int m_nGridTop = 0;
  int m_nGridBottom = 0;
  CPoint m_ptSelStart;
  CPoint m_ptSelEnd;
  CPoint m_ptDown;
  int m_nFirstRow = 0;
  int m_nFirstCol = 0;
  int m_nLastRow = 0;
  int m_nLastCol = 0;
  StPictureArea m_area{};
  BOOL m_bSelectMode = FALSE;
  BOOL m_bNewSelection = FALSE;
  BOOL m_bSkipOverlay = FALSE;
  CPoint m_ptCurrent;
  BOOL m_bMoved = FALSE;

 protected:
  void DrawOverlay(CDC* pDC, int left, int top, int right, int bottom) override;
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  CRect CellRect(int firstRow, int firstCol, int lastRow, int lastCol) const;
  void DrawGrid(CDC* pDC);
  void DrawSelection(CDC* pDC);
};
