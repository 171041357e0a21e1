// CVoTreeCtrl: a tree-view control that reports clicks, right clicks, check
// changes and changes of its visible range to its owner through message
// numbers the owner chooses, asks the owner whether a check may change, and
// starts an OLE drag with data the owner supplies.
#pragma once

#include <afxcmn.h>

#include <cstdint>

#include "TreeDragSource.h"

// Filled by the parent in answer to the drag message; the tree frees `data`
// with free() after the drag, whatever happened.
using VoTreeDragData = TreeDragData;

class CVoTreeCtrl : public CTreeCtrl {
  DECLARE_DYNAMIC(CVoTreeCtrl)
 public:
  enum ObserverCode {
    OBSERVE_RCLICK = 0,
    OBSERVE_ITEM_CLICK = 2,
    OBSERVE_ITEM_HIT = 3,
    OBSERVE_CHECK_BEGIN = 4,
    OBSERVE_CHECK_END = 5,
    OBSERVE_VISIBLE_RANGE = 6,
  };
  // (item, new check index, flag the callback clears to refuse, user data)
  typedef void (*PFNCHECKAPPROVAL)(HTREEITEM item, int index, int* allowed, intptr_t userData);

  CVoTreeCtrl() = default;

  BOOL SetCheckState(HTREEITEM item, UINT state, UINT stateMask, BOOL descendants);
  void SetObserver(HWND observer, UINT message) {
    m_hObserver = observer;
    m_uObserverMessage = message;
  }
  void SetCheckCallback(PFNCHECKAPPROVAL callback, intptr_t userData) {
    m_pfnApproval = callback;
    m_approvalData = userData;
  }
  void SetDragMessage(UINT message) { m_uDragMessage = message; }
  void SetRightClickMessage(UINT message) { m_uRightClickMessage = message; }
  void SetCheckMessage(UINT message) { m_uCheckMessage = message; }
  void SetClickMessage(UINT message) { m_uClickMessage = message; }
  void SetHitMessage(UINT message) { m_uHitMessage = message; }
  BOOL IsItemVisible(HTREEITEM item) const;
  BOOL IsDragging() const { return m_bDragging; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnBeginDrag(NMHDR* header, LRESULT* result);
  afx_msg void OnRightClick(NMHDR* header, LRESULT* result);
  afx_msg void OnClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void Observe(int code, LPARAM value);
  LRESULT SendToParent(UINT message, WPARAM wParam, LPARAM lParam);
  bool VisibleRangeChanged();

  UINT m_uLastHitFlags = 0;
  PFNCHECKAPPROVAL m_pfnApproval = nullptr;
  intptr_t m_approvalData = 0;
  UINT m_uDragMessage = 0;
  UINT m_uRightClickMessage = 0;
  BOOL m_bDragging = FALSE;
  UINT m_uCheckMessage = 0;
  UINT m_uClickMessage = 0;
  UINT m_uHitMessage = 0;
  HWND m_hObserver = nullptr;
  UINT m_uObserverMessage = 0;
  HTREEITEM m_hLastVisible = nullptr;
  HTREEITEM m_hFirstVisible = nullptr;
  DWORD m_dwLastRangeCheck = 0;
  bool m_bRangeChecked = false;
};
