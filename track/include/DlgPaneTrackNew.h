// The main window's track tab: a map of its own with the track info pane
// under it and the replay control beside them, laid out by the UI template
// and a split bar. It relays the replay control's notifications to the info
// pane and the picked point back.
#pragma once

#include <afxwin.h>

#include <vector>

#include "SplitBar.h"

class CDlgDevSearchFenceMulti;
class CDlgPaneMap;
class COleDateTime;
class CDlgPaneTrackBackControl;
class CDlgPaneTrackInfo;
class CDlgTizoResAndBack;
struct _VehicleTrack_S;

class CDlgPaneTrackNew : public CDialog {
 public:
  enum { IDD = 259 };
  static constexpr int kSplitLineWidth = 3;
  static constexpr int kSplitMin = 200;
  static constexpr int kSplitMax = 500;
  static constexpr int kTemplateGap = 6;
  static constexpr DWORD kWaitingTimeoutMs = 100000;

  explicit CDlgPaneTrackNew(CWnd* pParent = nullptr);
  ~CDlgPaneTrackNew() override;

  void RecalcLayout();
  void CopyPointsToCharts(const std::vector<_VehicleTrack_S*>& points);
  // Brings the track tab forward and searches the vehicle's track between
  // the two moments, for windows that hand a time span over to the replay.
  void ReplayTrack(const CString& vehicle, const COleDateTime& begin, const COleDateTime& end);

  CDlgPaneMap* GetPaneMap() const { return m_pPaneMap; }
  CDlgPaneTrackInfo* GetTrackInfo() const { return m_pTrackInfo; }
  CDlgPaneTrackBackControl* GetControl() const { return m_pControl; }
  int GetDraggedWidth() const { return m_nDraggedWidth; }
  // Made when the first search area is drawn on the pane's map.
  CDlgDevSearchFenceMulti* GetSearchMulti() const { return m_pSearchMulti; }

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The replay control's notifications go on to the info pane unchanged.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnClearedToInfo(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRelayToControl(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnWaiting(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIgnored(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSearchAreaDrawn(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  template <class T>
  static void DestroyChild(T* child);

  CDlgPaneTrackInfo* m_pTrackInfo = nullptr;
  CDlgPaneTrackBackControl* m_pControl = nullptr;
  CDlgPaneMap* m_pPaneMap = nullptr;
  CDlgTizoResAndBack* m_pTizoResAndBack = nullptr;
  CDlgDevSearchFenceMulti* m_pSearchMulti = nullptr;
  int m_nDraggedWidth = 0;
  CSplitBar m_SplitBar;
};
