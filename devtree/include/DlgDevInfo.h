// The device information window: the registry texts of one device's vehicle
// and what the device itself reports when asked (version, kind, modules,
// channels and disks). Only the reply for the device shown now is taken. A
// device node dragged from the device tree onto the window shows that device.
#pragma once

#include "CxTextButton.h"
#include "DevStatusRecord.h"
#include "DlgDevDropBase.h"
#include "XGroupBox.h"
#include "XListCtrl.h"

enum : UINT { WM_DEV_STATUS_REPLY = 9472 };

class CDlgDevInfo : public CDlgDevDropBase {
 public:
  enum { IDD = 208, IDC_CHANNELS = 1187, IDC_DISKS = 1186, IDC_REFRESH = 1004, IDC_STATUS = 1170 };

  explicit CDlgDevInfo(CWnd* pParent = nullptr);
  ~CDlgDevInfo() override;

  void SetDevice(int devId);
  void SetDevId(int devId) { m_nDevId = devId; }
  int GetDevId() const { return m_nDevId; }
  const char* GetDevIdno() const { return m_szDevIdno; }
  // Shows the device whose id the window holds and asks the device its status.
  void Refresh();
  CXListCtrl& GetChannelList() { return m_lstChannels; }
  CXListCtrl& GetDiskList() { return m_lstDisks; }
  // Entry `n` (1-based) of a "|"-separated list of names; empty when absent.
  static CString DiskName(const char* names, int n);

  // Only a device node (kind 3) is taken; any other node is let fall.
  void AddDevices(int kind, int id) override;
  DROPEFFECT OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override {}
  void OnSizeClient(UINT nType, int cx, int cy) override;

  afx_msg LRESULT OnStatusReply(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void FillVehicle();
  void SetupLists();
  void ShowStatus(const DevStatusRecord& record);
  void ShowDisks(const DevStatusRecord& record);
  void ShowChannels(const DevStatusRecord& record);
  void ShowFailure(int code);

  int m_nDevId = -1;
  char m_szDevIdno[32] = {};
  DevStatusRecord m_Status = {};
  CXListCtrl m_lstChannels;
  CXListCtrl m_lstDisks;
  CCxTextButton m_btnRefresh;
  CXGroupBox m_frames[6];
};
