// The fuel-sensor calibration tables of the fleet, downloaded from the
// platform: the points of one vehicle at a time, kept sorted by resistance
// and monotonic in fuel, copied to other vehicles and sent back all at once.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "CxTextButton.h"
#include "DevConfigBase.h"
#include "OilResistanceRecord.h"
#include "XListCtrl.h"

class CDlgAddResistance;

class CDlgOilResistance : public CDevConfigBase {
 public:
  enum { IDD = 357, IDC_POINTS = 1257, IDC_THRESHOLD = 1001, IDC_STAT_TIME = 1196, IDC_STATUS = 1252 };
  enum { IDC_DELETE = 1004, IDC_ADD = 1451, IDC_COPY = 1014 };
  enum { WM_DOWNLOAD_END2 = 1025, WM_DOWNLOAD_END3 = 1026, WM_SAVE_REPLY = 1027, WM_SELECT_VEHICLE = 13314 };
  enum { SAVE_REFUSED = 2, SAVE_DONE = 3 };
  explicit CDlgOilResistance(CWnd* pParent = nullptr);
  ~CDlgOilResistance() override;

  void SelectDevice(int vehicleId) override;
  BOOL SaveDevice(int vehicleId) override;
  void StartQuery();
  void ShowRecord(const CString& idno);
  BOOL InsertPoint(const CString& resistance, const CString& fuel);
  void BuildRecord(const CString& resistances, const CString& fuels, int statTime, int threshold, int vehicleId);
  // The record of an IDNO, or false.
  bool FindRecord(const std::string& idno, OilResistanceRecord* record);
  size_t GetRecordCount();
  CXListCtrl& GetList() { return m_lstPoints; }
  // Copies the current vehicle's table to these vehicles and saves.
  void CopyToVehicles(const std::list<int>& vehicleIds);

  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnCopy();
  void OnOK() override;
  void OnCancel() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg LRESULT OnDownloadEnd2(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDownloadEnd3(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSaveReply(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSelectVehicle(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  static void OnRecordCB(int type, const void* record, void* user);
  static void OnSaveCB(int code, intptr_t parameter, void* user);
  void StopQuery();
  void Layout(int cx, int cy);
  void EnableButtons(BOOL enable);
  void ShowVehicle(int vehicleId);
  void JoinPoints(CString& resistances, CString& fuels);
  bool SaveAll();

  std::mutex m_mutex;  // the record map: written by the download thread too
  std::map<std::string, OilResistanceRecord> m_mapRecords;
  int m_nCurrentId = -1;
  CString m_strThreshold;
  CString m_strStatTime;
  HWND m_hNotify = nullptr;
  void* m_hDownload = nullptr;
  void* m_hSave = nullptr;
  std::unique_ptr<CDlgAddResistance> m_pAdd;
  CXListCtrl m_lstPoints;
  CCxTextButton m_btnAdd, m_btnDelete, m_btnCopy, m_btnOK, m_btnCancel;
  CBrush m_brushBody;
};
