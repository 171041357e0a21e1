// CPicZoomCtrl: shows a picture fitted into the control, zoomed with the
// mouse wheel and panned by dragging.
#pragma once

#include <afxwin.h>

#include <memory>

#include "ImgBase.h"

class CPicZoomCtrl : public CWnd {
  DECLARE_DYNAMIC(CPicZoomCtrl)
 public:
  CPicZoomCtrl();
  ~CPicZoomCtrl() override;

  int LoadFromFile(LPCWSTR path);
  // Shows no picture until the next load.
  void Clear();
  double GetZoom() const { return m_dZoom; }
  CPoint GetPan() const { return CPoint(m_nPanX, m_nPanY); }
  // Where the picture is drawn in the client (updates the pan at the edges).
  CRect PlacePicture(const CRect& client);

  // The longest drawn side that still leaves room for the pan and the
  // client's size in an int.
  static constexpr double kMaxDrawnLength = 1 << 29;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()

 private:
  bool FitsDrawing(double zoom) const;

  struct ImageRelease {
    void operator()(CImgBase* image) const { ReleaseImage(image); }
  };

  double m_dZoom = 1.0;
  CPoint m_ptDragStart;
  std::unique_ptr<CImgBase, ImageRelease> m_pImage;
  BOOL m_bDragging = FALSE;
  int m_nPanX = 0;
  int m_nPanY = 0;
};
