// The SMS window: one text to the SIM numbers of the listed vehicles'
// devices through the platform, with each vehicle's result in its row.
#pragma once

#include "CxTextButton.h"
#include "DlgDevDropBase.h"
#include "XListCtrl.h"

class CDlgSendSMS : public CDlgDevDropBase {
 public:
  enum { IDD = 314 };
  enum { IDC_TEXT = 1000, IDC_RECORD = 1001, IDC_VEHICLES = 1104 };
  enum { COL_NAME = 0, COL_SIM = 1, COL_STATUS = 2, COL_KEY = 3, COL_STATUS_CODE = 4 };
  explicit CDlgSendSMS(CWnd* pParent = nullptr);

  // The vehicle of a device, by the device's id; the row is keyed by that id.
  void AddVehicle(int devId);
  bool IsListed(int devId);
  void AddDevices(int kind, int id) override;
  CXListCtrl& GetList() { return m_lstVehicle; }


 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  afx_msg void OnRClickList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDeleteSelected();
  afx_msg void OnDeleteAll();
  DECLARE_MESSAGE_MAP()

 private:
  CEdit m_edtText;
  CEdit m_edtRecord;
  CXListCtrl m_lstVehicle;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
};
