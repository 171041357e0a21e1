// CXTPTipWindow: a tip window with an optional bold title and a text. It is
// shown at a point after a delay, stays while the cursor remains inside the
// hover rectangle, and closes on its own after an optional time.
#pragma once

#include <afxwin.h>

class CXTPTipWindow : public CWnd {
  DECLARE_DYNAMIC(CXTPTipWindow)
 public:
  enum { TIMER_DELAY = 1, TIMER_WATCH = 2, TIMER_ELAPSE = 3 };
  static constexpr UINT kWatchMs = 100;

  CXTPTipWindow() = default;
  ~CXTPTipWindow() override;

  // A hidden pop-up owned by `parent`.
  BOOL Create(CWnd* parent);
  void SetTipText(LPCTSTR title, LPCTSTR text);
  // Shows the tip at `point` (in the parent's client coordinates) once
  // `delay` ms have passed with the cursor inside `hover` (same coordinates);
  // `elapse` ms later it hides again unless `elapse` is 0. The style is kept
  // for the caller; every style draws the same plain tip.
  BOOL ShowTipWindow(const CRect& hover, CPoint point, DWORD style, UINT delay, UINT elapse, BOOL centerHorz);
  void HideTipWindow();

  const CString& GetTitle() const { return m_strTitle; }
  const CString& GetText() const { return m_strText; }
  DWORD GetTipStyle() const { return m_dwStyle; }
  UINT GetDelay() const { return m_uDelay; }
  const CRect& GetHoverRect() const { return m_rcHover; }
  // True from ShowTipWindow until the tip is shown or given up.
  BOOL IsPending() const { return m_bPending; }

 protected:
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  bool IsCursorInside() const;
  CSize MeasureTip();
  void Appear();

  CWnd* m_pParent = nullptr;
  CString m_strTitle;
  CString m_strText;
  CRect m_rcHover;
  CPoint m_ptShow;
  DWORD m_dwStyle = 0;
  UINT m_uDelay = 0;
  UINT m_uElapse = 0;
  BOOL m_bCenterHorz = FALSE;
  BOOL m_bPending = FALSE;
  CFont m_fontTitle;
};
