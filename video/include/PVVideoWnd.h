// CPVVideoWnd: the surface the decoder draws a cell's video on. Without
// video it shows the cell's idle or state text with a retry button.
#pragma once

#include <afxwin.h>
#include <atlstr.h>

#include <vector>

#include "ButtonST.h"
#include "WndGIF.h"

class CPVFrameWnd;

class CPVVideoWnd : public CWnd {
 public:
  enum { IDC_RETRY = 2002, TIMER_DRAG = 2, IDB_RETRY = 389, IDB_RETRY_PRESSED = 390 };
  static constexpr int kRetrySize = 64;
  static constexpr UINT kDragDelayMs = 250;
  static constexpr COLORREF kTextColor = RGB(126, 190, 97);
  // The retry bitmaps are drawn on black, which the button leaves out.
  static constexpr COLORREF kRetryKeyColor = RGB(0, 0, 0);

  CPVVideoWnd() = default;

  BOOL Create(CWnd* parent, UINT id, CPVFrameWnd* cell);
  void SetText(const wchar_t* text);
  const CString& GetText() const { return m_strText; }
  void SetHasVideo(bool has) { m_bHasVideo = has ? 1 : 0; }
  int HasVideo() const { return m_bHasVideo; }
  void ShowRetry(bool show);
  int IsRetryVisible() const { return m_bRetryVisible; }
  void OnRetry();
  // The loading animation over the middle of the window, made on first use.
  void ShowLoading(bool show);
  CWndGIF& GetLoading() { return m_wndLoading; }
  // The loading window's side: 100, less when the window (3 px in) is smaller and a GIF plays.
  static int LoadingSide(int cx, int cy, bool playing);
  // Lines of the text that fit `width` in the DC's font.
  static void WrapText(CDC* pDC, const CString& text, int width, std::vector<CString>& lines);

 protected:
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  // The empty cell's or picture cell's background with the text, without video.
  void DrawBackdrop(CDC* pDC, const CRect& client);
  void DrawText(CDC* pDC, const CRect& client);
  void StartDrag();
  void PlaceLoading(int cx, int cy);

  CPVFrameWnd* m_pCell = nullptr;
  CString m_strText;
  int m_bHasVideo = 0;
  CButtonST m_btnRetry;
  int m_bRetryVisible = 0;
  CWndGIF m_wndLoading;
};
