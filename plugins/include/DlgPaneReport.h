// The pane that hosts the page of one client page plug-in in the main
// window's client area. Binding it initialises the plug-in, lets it make its
// page in the pane and hands it the data providers and the vehicle list.
#pragma once

#include <afxwin.h>

class CPluginReportEntity;

// Data providers handed to a page plug-in through CP_MSG.
enum {
  CPMSG_MAP_CONFIG = 0x1000001,
  CPMSG_VEHICLE_MGR = 0x4000001,
  CPMSG_ADDRESS_PARSER = 0x4000002,
};

class CDlgPaneReport : public CDialog {
 public:
  enum { IDD = 352, IDC_PLUGIN_FRAME = 1456 };
  explicit CDlgPaneReport(CWnd* pParent = nullptr);

  // Called once, right after the pane's window was made; null leaves it empty.
  void AttachPlugin(CPluginReportEntity* entity);
  void ResizePlugin();

  CPluginReportEntity* GetPlugin() const { return m_pEntity; }
  int GetPageHandle() const { return m_nPage; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg LRESULT OnPrivateMessage(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void SendProviders();
  void SendVehicleList();

  CStatic m_wndFrame;
  CPluginReportEntity* m_pEntity;
  int m_nPage;
};
