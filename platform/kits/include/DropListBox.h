// CDropListBox: the entry list inside CDropWnd. It paints the combo's entries
// itself, follows the mouse with its highlight and hands a clicked entry to
// the combo.
#pragma once

#include <afxwin.h>

class CAdvComboBox;

class CDropListBox : public CWnd {
  DECLARE_DYNAMIC(CDropListBox)
 public:
  explicit CDropListBox(CAdvComboBox* combo) : m_pCombo(combo) {}

  using CWnd::Create;
  BOOL Create(CWnd* parent);
  int GetItemHeight() const;
  int GetTopIndex() const { return m_nTop; }
  void SetTopIndex(int top);
  int GetCurSel() const { return m_nSel; }
  // Selects the row and scrolls it into view.
  void SetCurSel(int index);
  int RowCount() const;
  int ShownRows() const;
  int RowAt(CPoint point) const;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  CAdvComboBox* m_pCombo;
  int m_nTop = 0;
  int m_nSel = -1;
};
