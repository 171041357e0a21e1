// CEditItem: the edit CEditList opens over a cell. It reports the end of
// editing to the list as an end-label-edit notification (no text when
// cancelled) and deletes itself when its window goes.
#pragma once

#include <afxwin.h>

class CEditItem : public CEdit {
  DECLARE_DYNAMIC(CEditItem)
 public:
  CEditItem(int row, int column, const CString& initialText);

  int GetRow() const { return m_nRow; }
  int GetColumn() const { return m_nColumn; }
  BOOL IsCancelled() const { return m_bCancelled; }
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void PostNcDestroy() override;
  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnKillFocus(CWnd* newWnd);
  DECLARE_MESSAGE_MAP()

 private:
  void WidenToText();

  int m_nRow;
  int m_nColumn;
  CString m_strInitial;
  int m_bCancelled = 0;
};
