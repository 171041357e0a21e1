// CDeletableListBox: an owner-drawn list box with a small cross at the right
// end of the selected item; a click on the cross asks the owner and, unless
// it objects, deletes the item.
#pragma once

#include <afxwin.h>

// Sent to the notify window with the item's index; answer 0 to let it go.
#define WM_LIST_DELETE_ITEM 5122

class CDeletableListBox : public CListBox {
  DECLARE_DYNAMIC(CDeletableListBox)
 public:
  enum MarkState { kMarkNormal = 0, kMarkHover = 1, kMarkPressed = 2 };

  void SetNotify(HWND hWnd);
  LRESULT Notify(int index);
  BOOL HitDeleteMark(CPoint point, int* index = nullptr);
  int GetMarkState() const { return m_nMarkState; }
  // The square at the right end of an item rectangle, as wide as the item is high.
  static CRect MarkRect(const CRect& item);

 protected:
  void PreSubclassWindow() override;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT) override {}
  int CompareItem(LPCOMPAREITEMSTRUCT) override { return 0; }

  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  DECLARE_MESSAGE_MAP()

 private:
  void SetMarkState(int state, int index);

  HWND m_hNotify = nullptr;
  UINT m_nNotifyMsg = 0;
  int m_nMarkState = kMarkNormal;
};
