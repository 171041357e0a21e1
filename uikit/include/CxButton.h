// CCxButton: the client's owner-drawn picture button. It shows one of four
// skin pictures by state (normal, hover, pressed, disabled) stretched to its
// size with the caption centred on top, shows the hand cursor and tracks
// hovering itself.
#pragma once

#include <afxwin.h>

class CImgBase;

class CCxButton : public CButton {
  DECLARE_DYNAMIC(CCxButton)
 public:
  enum State { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

  CCxButton();
  ~CCxButton() override;

  virtual CString GetCaption(int state);
  virtual void DrawButton(CDC* pDC, const CRect& rect, int state);
  virtual void DrawCaption(CDC* pDC, const CRect& rect, const CString& text, COLORREF color);
  // Full paths, or null. With normal and pressed given: hover falls back to
  // pressed and disabled to normal; otherwise the theme's default pictures.
  // The button takes the size of the normal picture.
  virtual void SetImages(LPCTSTR normal = nullptr, LPCTSTR pressed = nullptr, LPCTSTR hover = nullptr,
                         LPCTSTR disabled = nullptr);
  virtual void OnHoverStart() {}
  virtual void OnHoverEnd() {}

  void SetText(LPCTSTR text);
  void SetNormalTextColor(COLORREF color) { m_clrNormal = color; }
  void SetHoverTextColor(COLORREF color) { m_clrHover = color; }
  void SetCaptionPos(int x, int y) { m_nCaptionX = x, m_nCaptionY = y; }
  void SetLatched(BOOL latched);
  BOOL IsLatched() const { return m_bLatched; }
  void SetParentBackground(BOOL copy) { m_bParentBk = copy; }
  BOOL IsHovering() const { return m_bHover; }
  CImgBase* GetImage(int state) const { return m_images[state]; }

  // The picture a draw shows for the owner-draw item state and the flags.
  static int StateIndex(UINT itemState, BOOL latched, BOOL hover);

 protected:
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void PreSubclassWindow() override;
  void CopyParentBackground(CDC* pDC);
  void LoadDefaultImages(LPCTSTR normal, LPCTSTR hover, LPCTSTR disabled);
  // Sizes the button to picture 0, keeping its top-left corner, and repaints.
  void FitToNormalImage();

  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnMouseHover(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnDestroy();
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg LRESULT OnSetStyle(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CImgBase* m_images[4] = {};
  CString m_strCaption;
  CString m_strCaption2;
  int m_nCaptionX = -1;
  int m_nCaptionY = -1;
  BOOL m_bLatched = FALSE;
  BOOL m_bHover = FALSE;
  COLORREF m_clrHover = RGB(0, 0, 0);
  COLORREF m_clrNormal = RGB(0, 0, 0);
  COLORREF m_clrDisabled = RGB(127, 127, 127);
  BOOL m_bParentBk = FALSE;
  BOOL m_bFocusCue = FALSE;
};
