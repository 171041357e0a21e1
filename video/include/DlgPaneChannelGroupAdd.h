// CDlgPaneChannelGroupAdd: moves channels from the vehicle tree into the
// channel groups and out of them, and creates and deletes groups. Every change
// is saved at once; the changed flag tells the caller to refill its tree.
#pragma once

#include <afxcmn.h>

#include <memory>

#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "WndTree.h"

class CDlgDevCombobox;
class CVehicleBase;

class CDlgPaneChannelGroupAdd : public CDlgPopupBase {
  DECLARE_DYNAMIC(CDlgPaneChannelGroupAdd)
 public:
  enum { IDD = 247 };
  enum : UINT {
    IDC_VEHICLE_TREE = 1002, IDC_GROUP_TREE = 1268, IDC_ADD_TO_GROUP = 1004, IDC_REMOVE_FROM_GROUP = 1005,
    IDC_ADD_GROUP = 1006, IDC_SEARCH_PLACE = 1592, ID_ADD_GROUP = 32944, ID_DELETE_GROUP = 32945,
    ID_DELETE_CHANNEL = 32946,
  };

  explicit CDlgPaneChannelGroupAdd(CWnd* pParent = nullptr);
  ~CDlgPaneChannelGroupAdd() override;

  int IsChanged() const { return m_bChanged; }
  CWndTree& GetVehicleTree() { return m_vehicleTree; }
  CTreeCtrl& GetGroupTree() { return m_groupTree; }
  // The selected group item, or the group of a selected channel item; null when none.
  HTREEITEM GetSelectedGroupItem();
  CString GetSelectedGroupName();

  afx_msg void OnAddToGroup();
  afx_msg void OnRemoveFromGroup();
  afx_msg void OnAddGroup();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnGroupTreeRightClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  // Adds the vehicle's channel to the group with its item; true when added.
  bool AddChannelItem(HTREEITEM group, CVehicleBase* vehicle, int channel);
  void SelectVehicle(int vehicleId);

  CWndTree m_vehicleTree;
  CTreeCtrl m_groupTree;
  CCxTextButton m_btnAdd;
  CCxTextButton m_btnRemove;
  CCxTextButton m_btnAddGroup;
  std::unique_ptr<CImageList> m_pVehicleImages;
  std::unique_ptr<CImageList> m_pGroupImages;
  std::unique_ptr<CDlgDevCombobox> m_pSearch;
  int m_bChanged = 0;
};
