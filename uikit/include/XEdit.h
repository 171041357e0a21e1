// CXEdit: the single-line edit the multi-column list places over an edit
// cell. It reports the end of editing to its owner exactly once: Enter or
// loss of focus commits, Escape cancels. On loss of focus it can first check
// for digits and a range; a failing text is cleared after a message.
#pragma once

#include <afxwin.h>

class CXEdit : public CEdit {
  DECLARE_DYNAMIC(CXEdit)
 public:
  CXEdit(CWnd* owner, LPCTSTR initialText);

  void SetRange(int minimum, int maximum, int rangeCheck);
  // Decimal digits only; an empty text counts as digits.
  static BOOL IsDigits(const CString& text);
  // The message for a value outside minimum..maximum.
  static CString RangeMessage(int minimum, int maximum);
  BOOL HasReported() const { return m_bReported; }

  BOOL PreTranslateMessage(MSG* msg) override;

  int m_nMax = 0;
  int m_nMin = 0;
  int m_bDigitOnly = 0;
  int m_bRangeCheck = 0;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnKillFocus(CWnd* newWnd);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL OwnerIsWindow() const { return m_hOwner && ::IsWindow(m_hOwner); }
  void Report(UINT message);
  void RejectText(const CString& message);

  HWND m_hOwner;
  CString m_strInitial;
  int m_bReported = 0;
};
