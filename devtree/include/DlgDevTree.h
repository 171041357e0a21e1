// A borderless child window holding only a fleet tree, which a host places
// inside its own layout. With check boxes the host reads the ticked
// vehicles; without them a sink hears of the selection and may refuse to
// leave a vehicle. The tree manager keeps the tree current while the window
// lives.
#pragma once

#include <afxwin.h>

#include <list>
#include <memory>
#include <optional>

#include "WndTree.h"

class CDevConfigBase;

class CDlgDevTree : public CDialog {
 public:
  enum { IDD = 358, IDC_TREE = 1025 };

  explicit CDlgDevTree(CWnd* pParent = nullptr);
  ~CDlgDevTree() override;

  // The vehicle picker of the search dialogs: check boxes, the top item
  // ticked too, made and shown as a child of `parent`.
  static std::unique_ptr<CDlgDevTree> CreateChecked(CWnd* parent);

  // Lays the tree out in its parent in the column of `box`: the box's left
  // edge and width, from the box's top (or `gapBelowBox` pixels below its
  // bottom) down to `gapAboveButton` pixels above `button`, never less than
  // empty. Does nothing until the tree, the box and the button all exist.
  void PlaceInColumn(const CWnd& box, std::optional<int> gapBelowBox, const CWnd& button, int gapAboveButton);

  // Set before the window is made.
  void SetCheckBox(int checkBox) { m_bCheckBox = checkBox; }
  void SetShowChannels(int show) { m_bShowChannels = show; }
  void SetCheckTopItem(int check) { m_bCheckTopItem = check; }
  void SetSink(CDevConfigBase* sink) { m_pSink = sink; }

  // Appends the ids of the ticked vehicles below `item`, depth first in tree
  // order.
  void GetCheckedVehicles(HTREEITEM item, std::list<int>* out);
  int GetSelectedVehicleId() const { return m_nSelectedId; }
  CWndTree& GetTree() { return m_Tree; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnSelChanging(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  CWndTree m_Tree;
  std::unique_ptr<CImageList> m_pImages;
  std::unique_ptr<CImageList> m_pStateImages;
  CDevConfigBase* m_pSink = nullptr;
  int m_bCheckBox = 0;
  int m_bShowChannels = 0;
  int m_nSelectedId = -1;
  int m_bCheckTopItem = 1;
};
