// The device picker: a skinned pop-up with the fleet tree, the vehicle search
// box, OK and Cancel. With check boxes it answers the list of ticked vehicle
// ids; without, one vehicle (and optionally one of its channels) or, with the
// vehicles hidden, one group.
#pragma once

#include <list>
#include <memory>

#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "WndTree.h"
#include "XGroupBox.h"

class CDlgDevCombobox;

enum : UINT { WM_DEVLIST_RESULT = 5921 };

class CDlgDevList : public CDlgPopupBase {
 public:
  enum { IDD = 190, IDC_PLACE = 1036, IDC_TREE = 1001, IDC_FRAME = 1611 };

  explicit CDlgDevList(CWnd* pParent = nullptr);
  ~CDlgDevList() override;

  // Set before the window is made.
  void SetCheckBox(int checkBox) { m_bCheckBox = checkBox; }
  void SetShowChannels(int show) { m_bShowChannels = show; }
  void SetShowVehicles(int show) { m_bShowVehicles = show; }

  const std::list<int>& GetCheckedIds() const { return m_lstChecked; }
  int GetChosenId() const { return m_nChosenId; }
  int GetChosenChannel() const { return m_nChosenChannel; }
  void GetCheckedVehicles(HTREEITEM item, std::list<int>* out);
  CWndTree& GetTree() { return m_Tree; }
  CDlgDevCombobox* GetSearchBox() const { return m_pSearch.get(); }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  afx_msg void OnDestroy();
  afx_msg void OnDblClickTree(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  void ChooseSelected();
  void LocateVehicle(int vehicleId);
  void CreateSearchBox();

  CComboBox m_Place;
  CWndTree m_Tree;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
  CXGroupBox m_Frame;
  std::unique_ptr<CImageList> m_pImages;
  std::unique_ptr<CImageList> m_pStateImages;
  std::list<int> m_lstChecked;
  int m_bCheckBox = 1;
  int m_bShowChannels = 1;
  int m_bShowVehicles = 1;
  int m_nChosenId = 0;
  int m_nChosenChannel = -1;
  std::unique_ptr<CDlgDevCombobox> m_pSearch;
};
