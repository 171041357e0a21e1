// One SMS command to one vehicle's terminal: a new device number, or a state
// query the terminal answers by SMS to a phone number.
#pragma once

#include "CxTextButton.h"
#include "DlgPopupBase.h"

class CDlgDevSendMsgModNum : public CDlgPopupBase {
 public:
  enum { IDD = 218 };
  enum { IDC_DEVICE_NUMBER = 1014, IDC_PHONE = 1001, IDC_RECEIPT = 1212, IDC_STATE_KIND = 1215, IDC_COMMAND = 1216 };
  enum { IDC_HELP_DOC = 3 };
  enum { CMD_SET_NUMBER = 0, CMD_GET_STATE = 1 };
  enum { SMS_KIND = 9 };
  explicit CDlgDevSendMsgModNum(CWnd* pParent = nullptr);

  void SetDevUser(int vehicleId, const CString& user, const CString& password);
  void SetCommand(int index) { m_nCommand = index; }
  // The command text for the fields as they stand; empty when it does not fit.
  CString BuildCommand();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  afx_msg void OnCommandChange();
  afx_msg void OnHelpDoc();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowCommandFields();
  void Tip(int textId);

  CString m_strDeviceNumber;
  CString m_strPhone;
  BOOL m_bReceipt = FALSE;
  int m_nStateKind = 0;
  int m_nCommand = -1;
  int m_nVehicleId = 0;
  CString m_strDevUser;
  CString m_strDevPassword;
  CComboBox m_cmbCommand;
  CComboBox m_cmbStateKind;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
  CCxTextButton m_btnHelp;
};
