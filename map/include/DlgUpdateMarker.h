// CDlgUpdateMarker: edits the points of a user map object as a table, one
// row per point (longitude, latitude; a circle's radius too).
#pragma once

#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "MultiListCtrl.h"

class CDlgUpdateMarker : public CDlgPopupBase {
 public:
  enum { IDD = 414, IDC_POINT_LIST = 1554 };
  enum { COL_LABEL, COL_LONGITUDE, COL_LATITUDE, COL_RADIUS };
  explicit CDlgUpdateMarker(CWnd* pParent = nullptr);

  // In and out: numbers joined by ",".
  CString m_strLongitudes;
  CString m_strLatitudes;
  int m_nRadius = 0;
  int m_nType = 3;

  CMultiListCtrl& GetPointList() { return m_lstPoints; }
  // The message that refuses a row; empty when both values are good.
  static CString CheckRow(const CString& longitude, const CString& latitude);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnSizeClient(UINT nType, int cx, int cy) override;
  virtual int ShowTip(const CString& text);

 private:
  void SetupColumns();
  void FillRows();

  CMultiListCtrl m_lstPoints;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
};
