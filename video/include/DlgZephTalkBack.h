// The push-to-talk window: hosts the push-to-talk control and logs a radio on
// a serial port in to the push-to-talk service with the settings the
// operator enters; a second button joins or leaves a temporary group. Closing
// it only hides it: the control and its login stay.
#pragma once

#include <afxwin.h>
#include <atlstr.h>

#include <memory>

#include "DlgPopupBase.h"

class CZephPttX;

class CDlgZephTalkBack : public CDlgPopupBase {
  DECLARE_DYNAMIC(CDlgZephTalkBack)
 public:
  enum { IDD = 353 };
  enum : UINT {
    IDC_PTT_IP = 1000,
    IDC_PTT_PORT = 1001,
    IDC_PTT_DEVICE_ID = 1002,
    IDC_PTT_PASSWORD = 1003,
    IDC_PTT_ALIAS = 1004,
    IDC_PTT_GROUP_ID = 1005,
    IDC_PTT_BAUD_RATE = 1006,
    IDC_PTT_GROUP = 1014,
    IDC_PTT_STATUS = 1252,
    IDC_PTT_COM = 1458,
    IDC_PTT_CONTROL = 354,
  };

  explicit CDlgZephTalkBack(CWnd* pParent = nullptr);
  ~CDlgZephTalkBack() override;

  // Loads the control's library and registers (1) or unregisters (0) it; 1 on success.
  static int RegisterControl(const CString& path, int registerFlag);

  BOOL HasControl() const { return m_bControlCreated; }
  BOOL IsGroupJoined() const { return m_bGroupJoined; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnBtnGroup();
  DECLARE_MESSAGE_MAP()

 private:
  void SetTexts();
  void CreatePttControl();
  void LoadSettings();
  void SaveSettings();
  // The first empty field, told and focused; 0 when every field is filled.
  UINT FindEmptyField();

  std::unique_ptr<CZephPttX> m_pControl;
  CComboBox m_cbCom;
  CString m_strBaudRate;
  CString m_strGroupId;
  CString m_strIp;
  CString m_strDeviceId;
  CString m_strAlias;
  CString m_strPassword;
  CString m_strPort;
  BOOL m_bControlCreated = FALSE;
  BOOL m_bGroupJoined = FALSE;
};
