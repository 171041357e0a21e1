// CDropWnd: the drop-down window of CAdvComboBox, a borderless pop-up below
// the combo holding the entry list and, when the entries do not all fit, a
// vertical scroll bar.
#pragma once

#include <afxwin.h>

#include "DropListBox.h"
#include "DropScrollBar.h"

class CAdvComboBox;

class CDropWnd : public CWnd {
  DECLARE_DYNAMIC(CDropWnd)
 public:
  explicit CDropWnd(CAdvComboBox* combo);

  using CWnd::Create;
  BOOL Create();
  // Places the window below the combo, sized for the entries, and shows it.
  void ShowBelowCombo();
  CDropListBox& GetListBox() { return m_listBox; }
  CDropScrollBar& GetScrollBar() { return m_scrollBar; }
  // Keeps the scroll bar on the list's first shown row.
  void SyncScrollBar();

 protected:
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
  DECLARE_MESSAGE_MAP()

 private:
  CAdvComboBox* m_pCombo;
  CDropListBox m_listBox;
  CDropScrollBar m_scrollBar;
};
