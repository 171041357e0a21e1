// The map page of the system settings: map type, speed unit, GPS correction,
// the map's browser engine, the load mode and the tile servers of the map
// types that need them. Read when the page opens, written by Save.
#pragma once

#include "CxButton.h"
#include "SettingsPage.h"

class CDlgSysMap : public CSettingsPage {
 public:
  enum { IDD = 399 };
  enum {
    IDC_MAP_TYPE = 1050,
    IDC_SPEED_UNIT = 1227,
    IDC_GPS_FIX = 1070,
    IDC_HOST_CHECK = 1072,
    IDC_BROWSER = 1055,
    IDC_BROWSER_LABEL = 1052,
    IDC_LOAD_MODE = 1056,
    IDC_LOAD_LABEL = 1053,
    IDC_SERVER_URL = 1666,
    IDC_KEY = 1664,
    IDC_AERIAL_URL1 = 1667,
    IDC_AERIAL_KEY1 = 1668,
    IDC_AERIAL_URL2 = 1669,
    IDC_AERIAL_KEY2 = 1670,
    IDC_SEARCH_KEY = 1665,
    IDC_SAVE = 1051,
  };

  explicit CDlgSysMap(CWnd* pParent = nullptr);

  afx_msg void Save();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  afx_msg void OnMapTypeChanged();
  afx_msg void OnLoadModeChanged();
  afx_msg void OnServerKeyEdited();
  DECLARE_MESSAGE_MAP()

 private:
  void SetTexts();
  void FillMapTypeCombo();
  void FillBrowserCombo();
  void FillLoadModeCombo();
  void FillServerFields();
  void UpdateServerFields();
  int SelectedBrowser(bool* changed) const;

  CComboBox m_cmbMapType;
  CComboBox m_cmbSpeedUnit;
  CComboBox m_cmbBrowser;
  CComboBox m_cmbLoadMode;
  CCxButton m_btnSave;
  int m_nInitMapType = -1;
  bool m_bChanged = false;
};
