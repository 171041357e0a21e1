// Edits one search area's name, colour, time range and description; the
// name must differ from every other area of the list.
#pragma once

#include "ColorPicker.h"
#include "CxTextButton.h"
#include "DlgPopupBase.h"

class CXListCtrl;
struct _tagSearchArea;

class CDlgFenceTime : public CDlgPopupBase {
 public:
  enum { IDD = 462 };
  enum {
    IDC_LONGITUDES = 1000, IDC_LATITUDES = 1001, IDC_NAME = 1002, IDC_DESC = 1003, IDC_COLOR = 1004,
    IDC_END_TIME = 1324, IDC_START_TIME = 1325, IDC_START_DATE = 1326, IDC_END_DATE = 1327,
  };

  // `areas` is the area list, whose rows are keyed by their area records.
  CDlgFenceTime(_tagSearchArea* area, CXListCtrl* areas, CWnd* pParent = nullptr);

  // Checks the form and stores it in the area; false (with a message) keeps
  // the dialog open.
  bool Confirm();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  virtual void ShowTip(int textId);

 private:
  bool IsNameTaken(const CString& name) const;
  void InitCaptions();

  _tagSearchArea* m_pArea;
  CXListCtrl* m_pAreas;
  CColorPicker m_btnColor;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
};
