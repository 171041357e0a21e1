// The whole-fleet search pop-up of a vehicle search box: vehicle number,
// fleet, company, driver and SIM number, any of which may match anywhere in
// the vehicle's texts. A click on a result row names the vehicle in the box
// and tells the box's host; the pop-up is hidden, not destroyed, between uses.
#pragma once

#include "DlgPopupBase.h"
#include "CxButton.h"
#include "XGroupBox.h"
#include "XListCtrl.h"

class CDlgDevCombobox;

class CDlgDBSearch : public CDlgPopupBase {
 public:
  enum { IDD = 423, IDC_SIM = 1000, IDC_DRIVER = 1001, IDC_COMPANY = 1002, IDC_FLEET = 1003, IDC_NUMBER = 1004 };
  enum { IDC_SEARCH = 1199, IDC_LIST = 1257, IDC_FRAME_INPUTS = 1561, IDC_FRAME_LIST = 1562 };

  explicit CDlgDBSearch(CWnd* pParent = nullptr);
  ~CDlgDBSearch() override;

  void SetOwnerCombo(CDlgDevCombobox* owner) { m_pOwnerCombo = owner; }
  // Empties the result list and the five inputs.
  void Reset();
  void Search();
  CListCtrl& GetList() { return m_List; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnSizeClient(UINT nType, int cx, int cy) override;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnClickList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDblClickList(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  void EnableInputs(BOOL enable);
  class CVehicleBase* SelectedVehicle();

  CString m_strNumber;
  CString m_strFleet;
  CString m_strCompany;
  CString m_strDriver;
  CString m_strSim;
  CCxButton m_btnSearch;
  CXListCtrl m_List;
  CXGroupBox m_frameInputs;
  CXGroupBox m_frameList;
  CDlgDevCombobox* m_pOwnerCombo = nullptr;
};
