// CXComboList: a small list window with its own scroll bar that reports
// keys and clicks to an owner window with the in-cell combo's messages.
#pragma once

#include <afxwin.h>

#include <optional>

class CXComboList : public CWnd {
  DECLARE_DYNAMIC(CXComboList)
 public:
  explicit CXComboList(CWnd* owner) : m_pOwner(owner) {}

  CListBox& GetListBox() { return m_listBox; }
  CScrollBar& GetScrollBar() { return m_scrollBar; }
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnKillFocus(CWnd* newWnd);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void Report(UINT message);
  // The new position for a navigation key; none for other keys or no match.
  std::optional<int> KeyTarget(UINT key, int selection, const SCROLLINFO& info) const;

  CListBox m_listBox;
  CScrollBar m_scrollBar;
  CWnd* m_pOwner;
  int m_nFocusLosses = 0;
};
