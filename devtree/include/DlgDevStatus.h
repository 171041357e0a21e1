// The device status list: ten facts of the vehicle selected last, in two
// columns, refreshed by whoever selects a vehicle and every 10 s by itself.
// A borderless child window; one per process.
#pragma once

#include <afxwin.h>

#include "XListCtrl.h"

class CDlgDevStatus : public CDialog {
 public:
  enum { IDD = 364, IDC_LIST = 1257, TIMER_UPDATE = 1 };
  enum { ROW_COUNT = 10, COLUMN_VALUE = 1 };
  static constexpr UINT kUpdatePeriodMs = 10000;

  explicit CDlgDevStatus(CWnd* pParent = nullptr);
  ~CDlgDevStatus() override;
  CDlgDevStatus(const CDlgDevStatus&) = delete;
  CDlgDevStatus& operator=(const CDlgDevStatus&) = delete;

  // The window, or null while there is none.
  static CDlgDevStatus* GetInstance();

  // Shows the vehicle (unless -1: the one shown stays), refills the values
  // and restarts the update timer.
  void SetVehicle(int vehicleId);
  // Rewrites the values that changed; nothing for a vehicle the registry
  // does not hold.
  void RefreshStatus();
  int GetVehicleId() const { return m_nVehicleId; }
  CXListCtrl& GetList() { return m_list; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void Relayout();

  CXListCtrl m_list;
  int m_nVehicleId = -1;
  DWORD m_dwLastUpdate = 0;
};
