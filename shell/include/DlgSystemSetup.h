// The system-setup pane of the client area: the alarm linkage, alarm shield
// and fuel-sensor pages in the settings container. Made hidden at start-up.
#pragma once

#include <afxwin.h>

class CDlgAlarmShiledSet;
class CDlgLinkageAlarm;
class CDlgOilResistance;
class CDlgSysMap;
class CDlgSysParam;
class CDlgSysVideo;
class CDlgSystemSetMax;

#define WM_SYSSETUP_QUERY_DONE 13313
#define WM_ALARM_QUERY_DONE 13314

class CDlgSystemSetup : public CDialog {
 public:
  enum { IDD = 408 };

  explicit CDlgSystemSetup(CWnd* pParent = nullptr);
  ~CDlgSystemSetup() override;

  CDlgSystemSetMax* GetContainer() const { return m_pContainer; }
  CDlgLinkageAlarm* GetLinkagePage() const { return m_pLinkage; }
  CDlgOilResistance* GetFuelPage() const { return m_pFuel; }
  void RecalcLayout();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnFuelPage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnQueryDone(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CDlgSysParam* m_pParam = nullptr;
  CDlgSysVideo* m_pVideo = nullptr;
  CDlgSysMap* m_pMap = nullptr;
  CDlgLinkageAlarm* m_pLinkage = nullptr;
  CDlgAlarmShiledSet* m_pShield = nullptr;
  CDlgOilResistance* m_pFuel = nullptr;
  CDlgSystemSetMax* m_pContainer = nullptr;
};
