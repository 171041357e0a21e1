// CXGroupBox: a group-box frame with its caption in the top edge, drawn with
// the visual style when it is active (else etched in the classic colours)
// and flicker-free through a memory bitmap.
#pragma once

#include <afxwin.h>

class CXGroupBox : public CStatic {
  DECLARE_DYNAMIC(CXGroupBox)
 public:
  CXGroupBox();
  ~CXGroupBox() override;

  // A string resource of the program.
  void SetCaption(UINT resourceId);
  void SetCaption(LPCTSTR text);
  void SetCaptionColor(COLORREF color, BOOL redraw = TRUE);
  // CLR_INVALID returns to the default frame.
  void SetBorderColor(COLORREF color);
  // The band behind the caption.
  void SetBackgroundColor(COLORREF color) { m_crBackground = color; }
  COLORREF GetCaptionColor() const { return m_crText; }
  const CRect& GetLastFrame() const { return m_rectLastFrame; }

 protected:
  void PreSubclassWindow() override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  void RedrawNow();
  void Draw(CDC* pDC, const CRect& bounds);
  void DrawFrame(CDC* pDC, CRect frame);
  void CopyParentBackground(CDC* pDC, int fromY);

  CFont m_font;
  COLORREF m_crText;
  COLORREF m_crBackground;
  COLORREF m_crBorder = CLR_INVALID;
  int m_nMargin = 8;
  int m_nVerticalOffset = 0;
  int m_nHalfCaption = 0;
  CRect m_rectLastFrame;
  CSize m_sizeCaption;
  BOOL m_bThemed = FALSE;
  BOOL m_bUseVisualStyle = TRUE;
  BOOL m_bGreyWhenDisabled = TRUE;
  BOOL m_bEtched = TRUE;
};
