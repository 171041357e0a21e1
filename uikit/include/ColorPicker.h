// CColorPicker: a button that shows the chosen colour with a small drop-down
// arrow. Pressing it opens a palette of 228 cells below it; releasing over a
// cell picks that cell, dragging out of the palette picks any pixel of the
// screen (under a pipette cursor), and the palette's small button opens the
// system colour dialog. A change is told to the parent with a WM_COMMAND that
// carries the picker's control id.
#pragma once

#include <afxwin.h>

enum { WM_PALETTE_SETCOLOR = 1025, WM_PICKER_MORECOLORS = 1026 };

class CColorPicker : public CButton {
  DECLARE_DYNAMIC(CColorPicker)
 public:
  CColorPicker();
  ~CColorPicker() override;

  COLORREF GetColor() const { return m_crColor; }
  void GetColorHex(CString& hex) const;
  void SetColor(COLORREF color);

  BOOL IsPaletteOpen() const { return m_bPaletteOpen; }
  HWND GetPaletteWnd() const { return m_hPalette; }
  HCURSOR GetPipetteCursor() const { return m_hPipette; }

  // Where a palette opens for a button at `button` (screen coordinates) on a
  // screen of that size.
  static CPoint PalettePosition(const CRect& button, CSize screen);

 protected:
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()

 private:
  void OpenPalette(CPoint screenPoint);
  void ClosePalette();
  void RedrawInParent();
  void TakePaletteColor(COLORREF picked);

  COLORREF m_crColor = RGB(255, 0, 0);
  HWND m_hPalette = nullptr;
  BOOL m_bPaletteOpen = FALSE;
  HCURSOR m_hPipette = nullptr;
};
