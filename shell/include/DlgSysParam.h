// The parameters page of the system settings: language and skin, automatic
// login, picture folder, lost-device time, idle logout, the I/O name, the GPS
// refresh interval and the device tree's display switches. Read when the page
// opens, written only by Save.
#pragma once

#include <afxwin.h>

#include "CxButton.h"

class CDlgSysParam : public CDialog {
 public:
  enum { IDD = 397 };
  enum {
    IDC_LANGUAGE = 1039,
    IDC_SKIN = 1040,
    IDC_LOGOUT = 1041,
    IDC_PICTURE_FOLDER = 1001,
    IDC_BROWSE = 1007,
    IDC_LOST_HOURS = 1002,
    IDC_IO_NAME = 1003,
    IDC_GPS_SECONDS = 1004,
    IDC_AUTO_LOGIN = 1411,
    IDC_ALL_ONLINE = 1412,
    IDC_IO_ENABLE = 1410,
    IDC_SHOW_CITY = 1413,
    IDC_MULTI_SCREEN = 1414,
    IDC_EVENT_MENU = 1415,
    IDC_EXPAND_NODE = 1416,
    IDC_IO_LABEL = 1065,
    IDC_MULTI_HINT = 1579,
    IDC_PASSWORD = 1541,
    IDC_FUEL = 1542,
    IDC_ABOUT = 1010,
    IDC_SAVE = 1051,
  };
  enum { kMinGpsSeconds = 2, kMaxGpsSeconds = 180 };

  explicit CDlgSysParam(CWnd* pParent = nullptr);

  // Idle-logout values of the list's items, in seconds.
  static constexpr int kLogoutSeconds[] = {0, 600, 900, 1800, 2700, 3600};

  afx_msg void Save();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg void OnBrowse();
  afx_msg void OnIoEnable();
  afx_msg void OnPassword();
  afx_msg void OnFuel();
  afx_msg void OnAbout();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  void SetTexts();
  void InitChecks();
  void InitLists();
  void InitIoName();
  void CompactRows();
  void SaveIoName();
  void SaveSwitches();
  void EnableIoName(BOOL enable);
  void SendToTopBar(UINT message);
  BOOL IsChecked(int id) const;

  CComboBox m_cmbLanguage;
  CComboBox m_cmbSkin;
  CComboBox m_cmbLogout;
  CCxButton m_btnSave;
  CCxButton m_btnBrowse;
  CCxButton m_btnPassword;
  CCxButton m_btnFuel;
  CCxButton m_btnAbout;
  CBrush m_brWhite;
  int m_nLangAtInit = -1;
  CString m_strPictureFolder;
  CString m_strLostHours;
  CString m_strIoName;
  CString m_strGpsSeconds;
};
