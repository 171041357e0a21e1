// CXHeaderCtrl: the flat header of the multi-column list: button-face items
// with etched separators, an image or a drawn check box before the title
// (the item's image index: 0 nothing, 1 empty box, 2 checked box) and an
// optional bitmap at the right end.
#pragma once

#include <afxcmn.h>

class CMultiListCtrl;

class CXHeaderCtrl : public CHeaderCtrl {
  DECLARE_DYNCREATE(CXHeaderCtrl)
 public:
  CXHeaderCtrl();

  void SetListCtrl(CMultiListCtrl* list) { m_pListCtrl = list; }
  CMultiListCtrl* GetListCtrl() const { return m_pListCtrl; }
  int GetSpacing() const { return m_nSpace; }
  void DrawItem(LPDRAWITEMSTRUCT) override {}
  // Draws the front part, bitmap and title of one item in the rectangle.
  virtual void DrawContent(CDC* pDC, int left, int top, int right, int bottom, HDITEMW& item);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void LoadColors();
  void PaintItems(CDC* pDC, const CRect& clip);
  int DrawFront(CDC* pDC, const CRect& rect, int image);

  CMultiListCtrl* m_pListCtrl = nullptr;
  int m_nTextAlign = -1;
  COLORREF m_crText;
  BOOL m_bDividerLines = TRUE;
  BOOL m_bDoubleBuffer = TRUE;
  BOOL m_bWiden = FALSE;
  int m_nSpace = 6;
  int m_nImageWidth = 0;
  int m_nImageHeight = 0;
  COLORREF m_crHighlight = 0;
  COLORREF m_crShadow = 0;
  COLORREF m_crFace = 0;
  COLORREF m_crBtnText = 0;
};
