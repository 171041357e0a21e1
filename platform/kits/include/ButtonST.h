// CButtonST: a push button that shows a picture in place of the system face:
// a pair of icons or of bitmaps from the module's resources, the "in" picture
// while the mouse is over the button or it is pressed, the "out" picture
// otherwise. Bitmaps leave out their transparent colour. A flat button draws
// its border only while the mouse is over it; a transparent one shows its
// parent's background (what the parent draws for WM_PRINTCLIENT) around the
// picture.
#pragma once

#include <afxwin.h>

class CButtonST : public CButton {
  DECLARE_DYNAMIC(CButtonST)
 public:
  enum { BTNST_OK = 0, BTNST_INVALIDRESOURCE = 1 };

  CButtonST() = default;
  ~CButtonST() override;
  CButtonST(const CButtonST&) = delete;
  CButtonST& operator=(const CButtonST&) = delete;

  // Icon ids; 0 for nIconOut takes the "in" icon for both states.
  DWORD SetIcon(int nIconIn, int nIconOut = 0);
  // Bitmap ids with their transparent colours; 0 for nBitmapOut takes the
  // "in" bitmap for both states.
  DWORD SetBitmaps(int nBitmapIn, COLORREF crTransColorIn, int nBitmapOut = 0, COLORREF crTransColorOut = 0);
  DWORD DrawBorder(BOOL bEnable = TRUE, BOOL bRepaint = TRUE);
  DWORD DrawTransparent(BOOL bRepaint = FALSE);

  BOOL IsPointerOver() const { return m_bMouseOver; }

 protected:
  void PreSubclassWindow() override;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  struct Picture {
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;
    COLORREF transparent = 0;
    CSize size;
  };

  void FreePictures();
  DWORD LoadIcons(int nIconIn, int nIconOut);
  DWORD LoadBitmaps(int nBitmapIn, COLORREF crTransColorIn, int nBitmapOut, COLORREF crTransColorOut);
  void Repaint(BOOL bRepaint);
  void PaintBackground(CDC* pDC, const CRect& client);
  static void DrawPicture(CDC* pDC, const Picture& picture, const CRect& client, bool pressed);

  Picture m_pictures[2];  // in, out
  BOOL m_bDrawBorder = TRUE;
  BOOL m_bDrawTransparent = FALSE;
  BOOL m_bMouseOver = FALSE;
};
