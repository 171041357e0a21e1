// The traffic figures of many vehicles at once, one row per vehicle whose
// device answers while online, with export to a spreadsheet.
#pragma once

#include <afxcmn.h>

#include <list>
#include <map>
#include <string>

#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "XListCtrl.h"

class CDevGet3gInfo;
class CVehicleBase;

class CDlgDev3gFlowStatistic : public CDlgPopupBase {
 public:
  // WM_READ_REPLY repeats the value in CDevGet3gInfo, 9473; the two must change together or
  // replies no longer reach OnReadReply.
  enum { IDD = 253, IDC_LIST = 1104, IDC_EXPORT = 1089, WM_READ_REPLY = 9473 };
  using VehicleMap = std::map<std::string, CVehicleBase*>;
  explicit CDlgDev3gFlowStatistic(CWnd* pParent = nullptr);
  ~CDlgDev3gFlowStatistic() override;

  // Copies the map but not the vehicles, so the pointers must stay valid while the window uses
  // them.
  void SetVehicles(const VehicleMap& vehicles) { m_mapVehicles = vehicles; }
  CXListCtrl& GetList() { return m_lstFlow; }
  size_t GetReadCount() const { return m_lstReads.size(); }

  afx_msg void OnExport();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  afx_msg void OnDestroy();
  afx_msg LRESULT OnReadReply(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void ReleaseReads();

  VehicleMap m_mapVehicles;
  // The list does not delete the objects it points to, so they need an explicit release. A posted
  // reply carries such an object as its lParam, so it must live until that message is handled.
  std::list<CDevGet3gInfo*> m_lstReads;
  CXListCtrl m_lstFlow;
  CImageList m_imgList;
  CCxTextButton m_btnExport;
  CCxTextButton m_btnCancel;
};
