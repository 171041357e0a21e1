// CDlgMapCentreConfig: the map centre and zoom as a dialog. The map pane's
// menu sets the centre; this window only shows the values it is given.
#pragma once

#include "CxTextButton.h"
#include "DlgPopupBase.h"

class CDlgMapCentreConfig : public CDlgPopupBase {
 public:
  enum { IDD = 315, IDC_LONGITUDE = 1003, IDC_LATITUDE = 1001, IDC_ADDRESS = 1002, IDC_ZOOM = 1400 };
  explicit CDlgMapCentreConfig(CWnd* pParent = nullptr);

  CString m_strLongitude;
  CString m_strLatitude;
  int m_nZoom = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}

 private:
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
};
