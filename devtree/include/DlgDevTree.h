// A borderless child window holding only a fleet tree, which a host places
// inside its own layout. With check boxes the host reads the ticked
// vehicles; the tree manager keeps the tree current while the window lives.
#pragma once

#include <afxwin.h>

#include <list>
#include <memory>

#include "WndTree.h"

class CDlgDevTree : public CDialog {
 public:
  enum { IDD = 358, IDC_TREE = 1025 };

  explicit CDlgDevTree(CWnd* pParent = nullptr);
  ~CDlgDevTree() override;

  // Set before the window is made.
  void SetCheckBox(int checkBox) { m_bCheckBox = checkBox; }
  void SetCheckTopItem(int check) { m_bCheckTopItem = check; }

  // Appends the ids of the ticked vehicles below `item`, depth first in tree
  // order.
  void GetCheckedVehicles(HTREEITEM item, std::list<int>* out);
  CWndTree& GetTree() { return m_Tree; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CWndTree m_Tree;
  std::unique_ptr<CImageList> m_pImages;
  int m_bCheckBox;
  int m_bCheckTopItem;
};
