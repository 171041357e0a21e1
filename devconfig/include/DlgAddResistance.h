// Entry of one calibration point for the fuel table page; stays open for the
// next point.
#pragma once

#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "NumEdit.h"

class CDlgOilResistance;

class CDlgAddResistance : public CDlgPopupBase {
 public:
  enum { IDD = 360, IDC_RESISTANCE = 1000, IDC_FUEL = 1001 };
  explicit CDlgAddResistance(CDlgOilResistance* page);

  void OnOK() override;
  void OnCancel() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

 private:
  CDlgOilResistance* m_pPage;
  CNumEdit m_edtResistance;
  CNumEdit m_edtFuel;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
};
