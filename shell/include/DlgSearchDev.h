// The vehicles a search found; a click on one reveals it in the device tree.
#pragma once

#include "CxTextButton.h"
#include "DlgPopupText.h"
#include "XListCtrl.h"

class CDlgSearchDev : public CDlgPopupText {
 public:
  enum { IDD = 193, IDC_FOUND = 1104 };
  enum { COLUMN_NAME = 0, COLUMN_KEY = 1, COLUMN_STATUS = 2, kNameWidth = 193 };

  explicit CDlgSearchDev(CWnd* pParent = nullptr);

  void AddVehicle(int vehicleId, const CString& name);
  void RemoveAll() { m_lstFound.DeleteAllItems(); }
  CXListCtrl& GetList() { return m_lstFound; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override { ShowWindow(SW_HIDE); }
  void OnCancel() override { ShowWindow(SW_HIDE); }

  afx_msg void OnClickFound(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  CXListCtrl m_lstFound;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
};
