// The lower part of the track pane: the point list of the replayed track (a
// virtual list that asks the replay control for each row's point) and the
// speed and fuel charts, switched by three tab buttons. It follows the
// replay, hands a picked point back to it, exports the list and searches the
// recordings of the track's vehicle and time range.
#pragma once

#include <cstdint>
#include <map>

#include <afxcmn.h>
#include <afxwin.h>

#include "CxButton.h"
#include "XListCtrl.h"

class CDevBase;
class CDlgPaneTrackBackControl;
class CVehicleBase;
class CWndTrackSpeed;
class CWndTrackYouliang;
struct ExportRowPosition;
struct _VehicleTrack_S;

class CDlgPaneTrackInfo : public CDialog {
 public:
  enum { IDD = 343 };
  enum { IDC_POINT_LIST = 1294, IDC_TAB_GPS = 1004, IDC_TAB_SPEED = 1005, IDC_TAB_FUEL = 1006, IDC_CHART = 300 };
  enum { TAB_LIST = 0, TAB_SPEED = 1, TAB_FUEL = 2 };
  enum { ID_RECORD_PLAYBACK = 32862 };
  enum { COLUMN_COUNT = 8, COLUMN_ADDRESS = 2, COLUMN_KEY = 6, COLUMN_STATUS = 7 };
  static constexpr int kRightRecordSearch = 641;
  static constexpr int kIdlingSeconds = 180;

  explicit CDlgPaneTrackInfo(CWnd* pParent = nullptr);
  ~CDlgPaneTrackInfo() override;

  // The replay control whose points the list shows.
  void SetControl(CDlgPaneTrackBackControl* control) { m_pControl = control; }
  CXListCtrl& GetPointList() { return m_lstPoints; }
  CWndTrackSpeed* GetSpeedChart() const { return m_pSpeed; }
  CWndTrackYouliang* GetFuelChart() const { return m_pFuel; }
  int GetCurrentTab() const { return m_nTab; }
  void ShowTab(int tab);

  // The text of a cell; empty for a row beyond the point list.
  CString GetPointCellText(int row, int column);
  // A row's position for an export; false for a row without one.
  bool GetPointPosition(int row, ExportRowPosition* position) const;
  CString GetPointDetailText(const _VehicleTrack_S& point, CVehicleBase* vehicle, CDevBase* device);
  // "Warning", "Idling" or "Online" of a point and its alarm text.
  static CString StatusWord(const _VehicleTrack_S& point, const CString& alarmText);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListRightClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg LRESULT OnTotal(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnChartPoint(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPointSelected(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPlayStart(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnVehicle(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnExport(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPlayState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStopped(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCleared(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPointAddress(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void RecalcLayout();
  void RedrawCharts();
  void OnRecordPlayback();
  // The track's vehicle and its main device from the control's vehicle id.
  void FindTrackVehicle(CVehicleBase** vehicle, CDevBase** device) const;
  // The address of a point's position when the geocoder found it; otherwise
  // empty, and it is asked for in the background (again a minute after).
  CString KnownAddress(int longitude, int latitude);
  static void OnAddressCB(int found, const wchar_t* address, int code, void* user, void* context);

  CDlgPaneTrackBackControl* m_pControl = nullptr;
  CXListCtrl m_lstPoints;
  CCxButton m_btnTabs[3];
  CWndTrackSpeed* m_pSpeed = nullptr;
  CWndTrackYouliang* m_pFuel = nullptr;
  int m_nTab = TAB_LIST;
  int m_nGpsDistance = 0;
  CString m_strCell;
  // Addresses by position (longitude and latitude packed), and when each
  // position without one was last asked for.
  std::map<uint64_t, CString> m_mapAddress;
  std::map<uint64_t, ULONGLONG> m_mapAddressAsked;
};
