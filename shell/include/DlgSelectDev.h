// A choice between a vehicle's main device and its secondary device.
#pragma once

#include "CxTextButton.h"
#include "DlgPopupText.h"

class CDlgSelectDev : public CDlgPopupText {
 public:
  enum { IDD = 194, IDC_GROUP = 1555, IDC_MAIN = 1556, IDC_SECONDARY = 1238, IDC_HINT = 1110 };
  enum { DEVICE_MAIN = 0, DEVICE_SECONDARY = 1 };

  explicit CDlgSelectDev(CWnd* pParent = nullptr);

  void SetCaption(const CString& caption) { m_strCaption = caption; }
  int GetChoice() const { return m_nChoice; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  CString m_strCaption;
  int m_nChoice = DEVICE_MAIN;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
};
