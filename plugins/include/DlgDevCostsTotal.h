// The fleet statistics window: for the vehicles handed over by the status
// bar, one list per category tab (alarm, offline, idling, ACC off, no valid
// position, storage, video loss, lost, service fee, not recording). Made
// once, hidden when closed.
#pragma once

#include <atlstr.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "XListCtrl.h"

class CVehicleBase;

class CDlgDevCostsTotal : public CDlgPopupBase {
 public:
  enum { IDD = 365, IDC_EXPORT = 1089, IDC_LIST_TEXT = 1257, IDC_LIST_STATUS = 1258, IDC_LIST_LOST = 1259 };
  enum { TAB_COUNT = 10, TAB_ALARM = 0, TAB_STORAGE = 5, TAB_LOST = 7, TAB_FEE = 8, TAB_RECORDING = 9 };
  using VehicleMap = std::map<std::string, CVehicleBase*>;

  explicit CDlgDevCostsTotal(CWnd* pParent = nullptr);
  ~CDlgDevCostsTotal() override;

  // Caption text 20013, a blank, text 10026, " - " and the name.
  void SetCaptionName(const CString& name);
  // Marks the tab's button, refills its list and shows the row count on the
  // export button; nothing when the tab is already current and not forced.
  void SelectTab(int tab, BOOL force);
  // The list that shows the tab's rows.
  CXListCtrl& ListOf(int tab);
  // Export button: the current tab's list to a spreadsheet file.
  void ExportCurrentList();

  int m_nCurTab = 0;
  VehicleMap m_mapVehicles;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void OnSizeClient(UINT nType, int cx, int cy) override;
  void OnCancel() override;

 private:
  void InitColumns();
  int Refill();
  int FillStatusList();
  int FillTextList();
  int FillLostList();
  bool AddRow(CXListCtrl& list, std::vector<CString> texts, const wchar_t* status, intptr_t key);
  CString GroupText(CVehicleBase* vehicle);

  CCxTextButton m_btnTabs[TAB_COUNT];
  CCxTextButton m_btnExport;
  CXListCtrl m_listText;
  CXListCtrl m_listStatus;
  CXListCtrl m_listLost;
  int m_nRow = 0;
};
