// CSplitBar: lets the user drag a splitter line between the panes of a
// window. The drag is shown as an inverted line while the children's
// painting is frozen; the owner hears of start, move and end through the
// results of RelayMessage.
#pragma once

#include <afxwin.h>

class CSplitBar {
 public:
  enum { RELAY_NONE = 0, RELAY_STARTED = 1, RELAY_MOVED = 2, RELAY_ENDED = 3 };

  CSplitBar() = default;

  // A line start or end of -1 is the owner's client edge.
  BOOL Init(BOOL bVertical, CWnd* pOwner, int nPos, int nMin, int nMax, int nLineStart = -1, int nLineEnd = -1);
  int RelayMessage(const MSG* pMsg);

  int GetPos() const { return m_nPos; }
  BOOL IsDragging() const { return m_bDragging; }
  void SetLineColor(COLORREF color) { m_clrLine = color; }
  void SetLineWidth(int width) { m_nLineWidth = width; }

 private:
  BOOL NearLine(int coordinate) const;
  void SetSizeCursor() const;
  void DrawLine() const;
  void MoveLine(int coordinate, BOOL draw);
  void FreezeChildren(BOOL resume) const;

  int m_nPos = 0;
  int m_nMin = 0;
  int m_nMax = 0;
  int m_nLineStart = -1;
  int m_nLineEnd = -1;
  int m_nLineWidth = 6;
  BOOL m_bVertical = TRUE;
  CWnd* m_pOwner = nullptr;
  BOOL m_bDragging = FALSE;
  COLORREF m_clrLine = RGB(0, 0, 0);
};
