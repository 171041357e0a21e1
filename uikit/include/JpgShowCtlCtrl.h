// CJpgShowCtlCtrl: a window that renders an OLE picture over its background
// colour; a transparent picture is rendered over the fill colour off screen
// first.
#pragma once

#include <afxwin.h>
#include <olectl.h>

class CJpgShowCtlCtrl : public CWnd {
  DECLARE_DYNAMIC(CJpgShowCtlCtrl)
 public:
  CJpgShowCtlCtrl() = default;
  ~CJpgShowCtlCtrl() override;

  // Holds its own reference; null drops the picture.
  void SetPicture(LPPICTURE picture);
  LPPICTURE GetPicture() const { return m_pPicture; }
  void SetFillColor(COLORREF color) { m_clrFill = color; }
  void SetBackColor(COLORREF color) { m_clrBack = color; }
  void SetText(const CString& text) { m_strText = text; }
  const CString& GetText() const { return m_strText; }

 protected:
  virtual void OnDraw(CDC* pDC, const CRect& rect);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  void RenderOffScreen(CDC* pDC, const CRect& rect, LONG width, LONG height);

  LPPICTURE m_pPicture = nullptr;
  COLORREF m_clrFill = RGB(255, 255, 255);
  COLORREF m_clrBack = RGB(255, 255, 255);
  CString m_strText;
};
