// CMutiTreeCtrl: a tree-view control whose check boxes act on whole branches:
// a change goes down to every boxed descendant and settles the ancestors.
#pragma once

#include <afxcmn.h>

class CMutiTreeCtrl : public CTreeCtrl {
  DECLARE_DYNAMIC(CMutiTreeCtrl)
 public:
  CMutiTreeCtrl() = default;

  BOOL SetCheckState(HTREEITEM item, UINT state, UINT stateMask, BOOL descendants);
  void SetChangeMessage(UINT message) { m_uChangeMessage = message; }
  UINT GetLastHitFlags() const { return m_uLastHitFlags; }

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnTreeKeyDown(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  UINT m_uLastHitFlags = 0;
  UINT m_uChangeMessage = 0;
};
