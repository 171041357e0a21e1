// CEditList: a report list with check boxes whose cells the user edits in
// place with a CEditItem. The parent decides through two message numbers
// which cells may be edited and whether (and as what) a typed text is kept.
#pragma once

#include <afxcmn.h>

class CEditItem;

class CEditList : public CListCtrl {
  DECLARE_DYNAMIC(CEditList)
 public:
  CEditList() = default;

  // Asked with (row, column); a non-zero answer opens the editor.
  void SetBeginEditMessage(UINT message) { m_uBeginEditMessage = message; }
  // Asked with (the edit's LVITEM*, the edited CString*); non-zero keeps the text.
  void SetEndEditMessage(UINT message) { m_uEndEditMessage = message; }
  // Opens the editor over the cell; null when the row cannot be shown.
  CEditItem* EditSubLabel(int row, int column);

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& create) override;
  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnEndLabelEdit(NMHDR* header, LRESULT* result);
  afx_msg void OnListKeyDown(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  LRESULT AskParent(UINT message, WPARAM wParam, LPARAM lParam);

  UINT m_uBeginEditMessage = 0;
  UINT m_uEndEditMessage = 0;
};
