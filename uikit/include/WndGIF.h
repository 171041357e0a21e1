// CWndGIF: a small child window that plays an animated GIF in a loop, over a
// background colour, inside a rounded region.
#pragma once

#include <afxwin.h>

#include "GifImage.h"

class CWndGIF : public CWnd {
  DECLARE_DYNAMIC(CWndGIF)
 public:
  CWndGIF();
  ~CWndGIF() override = default;

  using CWnd::Create;
  BOOL Create(const RECT& rect, CWnd* pParentWnd);
  int Load(LPCWSTR path);
  BOOL IsPlaying() const { return m_gif.IsLoaded(); }
  BOOL Stop();
  void SetBkColor(COLORREF color) { m_clrBack = color; }
  int GetCurrentFrame() const { return m_nFrame; }

 protected:
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  enum { kFrameTimer = 100 };
  void DrawCurrentFrame(CDC* pDC);

  CGifImage m_gif;
  int m_nFrame = 0;
  int m_nCorner = 11;
  COLORREF m_clrBack;
};
