// The SMS command window: restart, centre address and 3G dialling commands
// sent by SMS to the SIM numbers of the listed vehicles' devices, each with
// the device login of its row.
#pragma once

#include <afxcmn.h>

#include "CxTextButton.h"
#include "DlgDevDropBase.h"

class CDlgPaneDev;

class CDlgDevSendMessage : public CDlgDevDropBase {
 public:
  enum { IDD = 217 };
  enum { IDC_CLOSE_DELAY = 1000, IDC_RESTART_DELAY = 1001, IDC_CENTRE_ADDRESS = 1002, IDC_CENTRE_PORT = 1003 };
  enum { IDC_PHONE = 1005, IDC_RECEIPT = 1212, IDC_SWITCH = 1222, IDC_COMMAND = 1216, IDC_VEHICLES = 1104 };
  enum { IDC_HELP_DOC = 3 };
  enum { CMD_REBOOT = 0, CMD_SET_IP = 1, CMD_SET_3G = 2 };
  enum { COL_NAME = 0, COL_USER = 1, COL_PASSWORD = 2 };
  enum { SMS_KIND_REBOOT = 11, SMS_KIND_SETTING = 9 };
  explicit CDlgDevSendMessage(CWnd* pParent = nullptr);
  ~CDlgDevSendMessage() override;

  void SelectCommand(int index);
  void SetDevUser(const CString& user, const CString& password);
  // The tree pane whose remembered device login the window reads and clears.
  void SetTreePane(CDlgPaneDev* pane) { m_pTreePane = pane; }
  // The vehicle with this id, among every vehicle; the kind is not used.
  void AddDevices(int kind, int id) override;
  void AddVehicle(int id);
  bool IsInList(int id);
  // A dropped tree node: every vehicle, a group's vehicles or one vehicle.
  void AddDroppedDevices(int kind, int id);
  BOOL OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
  // The command text of the selected command for a row's login; empty when
  // it does not fit.
  CString BuildCommand(const CString& user, const CString& password);
  CListCtrl& GetList() { return m_lstVehicle; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  afx_msg void OnDestroy();
  afx_msg void OnCommandChange();
  afx_msg void OnHelpDoc();
  afx_msg void OnRClickList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDeleteSelected();
  afx_msg void OnDeleteAll();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowCommandFields();
  void ResetFields();
  void Tip(int textId);
  CDlgPaneDev* TreePane() const;
  // Asks the login of a dropped vehicle unless the tree pane's serves all.
  void AskDroppedLogin(int vehicleId);

  CString m_strCloseDelay = L"0";
  CString m_strRestartDelay = L"0";
  CString m_strCentreAddress;
  CString m_strCentrePort = L"8501";
  CString m_strPhone;
  BOOL m_bReceipt = FALSE;
  int m_nSwitch = 0;
  int m_nCommand = 0;
  CString m_strDevUser;
  CString m_strDevPassword;
  CDlgPaneDev* m_pTreePane = nullptr;
  CListCtrl m_lstVehicle;
  CImageList m_imgList;
  CComboBox m_cmbCommand;
  CComboBox m_cmbSwitch;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
  CCxTextButton m_btnHelp;
};
