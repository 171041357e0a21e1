// CDlgPaneChannelGroup: the channel-groups page of the navigation pane. Its
// tree shows every group with its channels; groups and channels are opened
// in the current view by a double click, dragged into preview cells and
// deleted from the tree's menu.
#pragma once

#include <afxcmn.h>

#include <list>
#include <memory>

#include "ChannelGroup.h"
#include "DGTreeCtrl.h"

class CDlgPaneChannelGroup : public CDialog {
  DECLARE_DYNAMIC(CDlgPaneChannelGroup)
 public:
  enum { IDD = 248 };
  enum : UINT {
    IDC_TREE = 1001, ID_GROUP_CONFIG = 32943, ID_DELETE_GROUP = 32945, ID_PREVIEW_POLLING = 32823,
    WM_TREE_BEGIN_DRAG = 5376, WM_TREE_RIGHT_CLICK = 5377,
  };
  static constexpr int kGroupDragBytes = 32;

  explicit CDlgPaneChannelGroup(CWnd* pParent = nullptr);
  ~CDlgPaneChannelGroup() override;

  CDGTreeCtrl& GetTree() { return m_tree; }
  // The channel of a channel item by its place among its siblings; (0, 0) when none.
  DevChannel GetChannelOfItem(HTREEITEM item);
  std::list<CString> GetGroupNames();
  // Opens the group's online channels in the cells the current view shows.
  void OpenGroup(const CString& name);
  // Asks before a group goes (a polled group's polling stops on OK); true on OK.
  static bool ConfirmDeleteGroup(const CString& name);

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg LRESULT OnTreeBeginDrag(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTreeRightClick(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTreeRClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTreeDblClk(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDeleteGroup();
  afx_msg void OnGroupConfig();
  afx_msg void OnMenuPreviewPolling();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  bool IsGroupItem(HTREEITEM item) { return item != nullptr && m_tree.GetParentItem(item) == nullptr; }
  void OpenChannel(const DevChannel& channel);

  CDGTreeCtrl m_tree;
  std::unique_ptr<CImageList> m_pImages;
  CBrush m_brushHollow;
  CBrush m_brushGrey;
};
