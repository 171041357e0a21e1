// CSortHeaderCtrl: the header of the sortable status list: gradient items,
// the sorted item in its own gradient with a triangle for the direction.
#pragma once

#include <afxcmn.h>

// Sent to the list when a click is released on a header item's image.
#define HDN_IMAGE_CLICK 1224

class CSortHeaderCtrl : public CHeaderCtrl {
  DECLARE_DYNAMIC(CSortHeaderCtrl)
 public:
  CSortHeaderCtrl();

  void SetSortArrow(int item, BOOL ascending);
  int GetSortedItem() const { return m_nSortItem; }
  BOOL IsSortAscending() const { return m_bSortAscending; }
  void SetItemColors(COLORREF top, COLORREF bottom);
  void SetSortedItemColors(COLORREF top, COLORREF bottom);
  void SetTextColor(COLORREF color) { m_crText = color; }
  void SetHeightFactor(float factor) { m_fHeightFactor = factor; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawHeaderItem(CDC* pDC, int index, const CRect& rect, int count);
  CRect ImageRect(int index, const CRect& rect) const;

  float m_fHeightFactor = 1.0f;
  COLORREF m_crText = RGB(0, 0, 0);
  CBrush m_brushArrow;
  CBrush m_brushFrame;
  int m_nSortItem = -1;
  BOOL m_bSortAscending = TRUE;
  COLORREF m_crTop = 0xCDCDCD;
  COLORREF m_crBottom = 0xFFFFFF;
  COLORREF m_crSortedTop = 0xB2ADAB;
  COLORREF m_crSortedBottom = 0xEFE9E6;
};
