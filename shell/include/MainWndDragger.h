// Moves the main window, which has no frame of its own, by one of its bars:
// press on the bar, move with only the left button down, release. Nothing
// happens while the window is in its reposition state.
#pragma once

#include <afxwin.h>

class CMainWndDragger {
 public:
  // Points are in the bar's client coordinates; `confine` (screen
  // coordinates) keeps the cursor inside while the drag runs, or null.
  void Begin(CWnd* bar, CPoint point, const RECT* confine);
  void Move(CWnd* bar, UINT flags, CPoint point);
  void End(CWnd* bar, CPoint point);

 private:
  void MoveMainWindow(CWnd* bar, CPoint point);

  BOOL m_bDragging = FALSE;
  CPoint m_ptLast;
};
