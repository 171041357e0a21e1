// CNumEdit: an edit field for unsigned numbers. It takes only digits, one
// decimal point when allowed, and backspace, filters pasted text the same way,
// and rewrites its text in a normal form when it loses the focus.
#pragma once

#include <afxwin.h>

class CNumEdit : public CEdit {
  DECLARE_DYNAMIC(CNumEdit)
 public:
  void SetDecimal(int flag) { m_bDecimal = flag; }

  // The normal form: no leading or (after a point) trailing zeros, no
  // trailing point, "0" before a bare point; an empty text stays empty.
  static CString Normalize(const CString& text);
  // What a paste may insert into `current`: its digits and, when decimals are
  // allowed and `current` has none, its first point.
  static CString FilterPaste(const CString& pasted, const CString& current, BOOL decimal);
  // Whether a typed character is taken, given the current text.
  static BOOL AcceptsChar(UINT ch, const CString& current, BOOL decimal);

 protected:
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg LRESULT OnPaste(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnChangeReflect() { return TRUE; }
  afx_msg BOOL OnUpdateReflect() { return TRUE; }
  DECLARE_MESSAGE_MAP()

 private:
  CString m_strText;
  int m_bDecimal = 0;
};

// CDoubleEdit: an edit for decimal numbers with at most two digits after the point.
class CDoubleEdit : public CEdit {
  DECLARE_DYNAMIC(CDoubleEdit)
 public:
  static BOOL AcceptsChar(UINT ch, const CString& current);

 protected:
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()
};
