// The control column of the track pane: the operator picks a vehicle and a
// time range and searches; the points are taken in as they arrive, the
// finished track is kept in a local track file and replayed on the track
// pane's map from a window timer, with the vehicle marker, the point markers,
// the speed and position sliders and the replay commands.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <utility>
#include <vector>

#include "ATLComTime.h"
#include "CxButton.h"
#include "CxTextButton.h"
#include "GuiCheckBox.h"
#include "PPToolTip.h"
#include "ProSliderCtrl.h"
#include "TrackMapDraw.h"
#include "TrackMessages.h"
#include "TrackPointIntake.h"
#include "TrackSearch.h"
#include "XGroupBox.h"

class CDevBase;
class CDlgDevCombobox;
class CDlgPaneMap;
class CImgBase;
class CVehicleBase;
struct _GPSVehicleState;

class CDlgPaneTrackBackControl : public CDialog {
 public:
  enum { IDD = 285 };
  enum {
    IDC_VEHICLE_GROUP = 1249, IDC_TIME_GROUP = 1250, IDC_START_LABEL = 1323, IDC_END_LABEL = 1070,
    IDC_START_DATE = 1326, IDC_END_DATE = 1327, IDC_START_TIME = 1325, IDC_END_TIME = 1324,
    IDC_POSITION_GROUP = 1251, IDC_DISTANCE_LABEL = 1312, IDC_DISTANCE = 1313, IDC_DISTANCE_UNIT = 1318,
    IDC_PARKING_LABEL = 1316, IDC_PARKING = 1000, IDC_PARKING_UNIT = 1319, IDC_MILEAGE_LABEL = 1322,
    IDC_MILEAGE = 1003, IDC_SEARCH = 1014, IDC_OPEN_FILE = 1089, IDC_VEHICLE_NAME = 1133,
    IDC_MODE_GROUP = 1368, IDC_MODE_NORMAL = 1366, IDC_MODE_FAST = 1367, IDC_NORMAL_LABEL = 1317,
    IDC_FAST_LABEL = 1320, IDC_DISPLAY_GROUP = 1369, IDC_SHOW_LABELS = 1410, IDC_SHOW_SPEED = 1298,
    IDC_SPEED_LABEL = 1364, IDC_SPEED = 1406, IDC_POSITION_LABEL = 1330, IDC_POSITION = 1407,
    IDC_PLAY = 1135, IDC_PAUSE = 1140, IDC_STOP = 1062, IDC_DELETE = 1005, IDC_EXPORT = 1230,
    IDC_SAVE_LINE = 1004, IDC_PREV = 1063, IDC_NEXT = 1217,
  };
  enum { STATE_STOPPED = 0, STATE_PLAYING = 1, STATE_PAUSED = 2 };
  enum { MODE_NORMAL = 0, MODE_FAST = 1 };
  enum { TIMER_NORMAL = 0, TIMER_STEP = 1, TIMER_FAST = 2 };
  static constexpr int kNormalIntervalMs = 200;
  static constexpr int kFastIntervalMs = 10;
  static constexpr int kMarkerStart = 5;
  static constexpr int kMarkerEnd = 6;
  static constexpr int kMarkerParked = 4;
  static constexpr int kClassStopped = 2;
  static constexpr int kClassAlarm = 3;
  // The export of the spreadsheet writer tells the window it notifies.
  static constexpr WPARAM kExportDoneCode = 5689;

  explicit CDlgPaneTrackBackControl(CWnd* pParent = nullptr);
  ~CDlgPaneTrackBackControl() override;

  // The map the track is replayed on (the track pane's own map pane).
  void SetMapPane(CDlgPaneMap* pane) { m_pMapPane = pane; }

  // The search button; also run by windows that filled the form themselves.
  void OnSearch();
  void CancelSearch();
  void SetMileageUnit(int unit);
  // The form as those windows fill it.
  void SetVehicleText(const CString& text);
  CString GetVehicleText() const;
  void SetRange(const COleDateTime& begin, const COleDateTime& end);
  void GetRange(COleDateTime* begin, COleDateTime* end) const;
  CDlgDevCombobox* GetDevCombo() const { return m_pDevCombo; }

  CTrackPointIntake& GetIntake() { return m_Intake; }
  bool IsSearching() const { return m_Search.IsSearching(); }
  int GetReplayState() const { return m_nState; }
  int GetMode() const { return m_nMode; }
  int GetReplayIndex() const { return m_nReplayIndex; }
  int GetSelectedIndex() const { return m_nSelectedIndex; }
  UINT_PTR GetTimerId() const { return m_nTimerId; }
  int GetTimerInterval() const { return m_nInterval; }
  // The main device of the track's vehicle (a track file keeps this id).
  int GetTrackDevId() const { return m_nDevId; }
  CVehicleBase* GetSelectedVehicle() const { return m_pVehicle; }
  const CString& GetTrackFileName() const { return m_strFileName; }
  // "<vehicle> <first point's time>~<last point's time>", empty without points.
  CString GetDataSpanTitle();
  // The title of a track file: the vehicle and a time range.
  static CString TrackTitle(const CString& vehicleName, const SYSTEMTIME& begin, const SYSTEMTIME& end);
  CTrackMapDraw& GetMapDraw() { return m_Draw; }
  CProSliderCtrl& GetPositionSlider() { return m_sldPosition; }
  CSliderCtrl& GetSpeedSlider() { return m_sldSpeed; }

  // Speed slider position to timer interval.
  static int IntervalOfSpeed(int position) { return 1000 / position; }
  // The distance interval of the combo text in metres, for the speed unit.
  static int DistanceInterval(const CString& text, int speedUnit);
  // The point's class: 2 stopped, 3 with an alarm text, else 0.
  static int ClassifyPoint(const _VehicleTrack_S& point, CDevBase* device);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}
  // The message tip of `type` (0 OK, 1 OK and Cancel, 3 Yes, No and Cancel).
  virtual int ShowTip(const CString& text, int type);
  // The local track file chooser; IDOK with the chosen file's name.
  virtual INT_PTR RunFileChooser(CString* fileName);
  // The map object editor on a new line of these points; an object saved
  // there joins the main map and the user's list of map objects.
  virtual void OpenLineEditor(const CString& longitudes, const CString& latitudes);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg LRESULT OnQueryMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnQueryCount(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDevComboLocate(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLoadPercent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStopQuery(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTrackPoint(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSelectPointMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPlayStartMsg(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // Search and intake.
  void SearchTrack(CVehicleBase* vehicle, const SYSTEMTIME& begin, const SYSTEMTIME& end);
  void ClearAll();
  void ClearPoints();
  void ShowMileage();
  void SetReceivedPercent(int percent);
  void NotifyParent(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // Replay.
  void OnPlay();
  void PausePlay();
  void OnStop();
  void StartPlay();
  void StopReset();
  void RestartPlay();
  void ResumeByState();
  void DeleteTracks();
  void TrackPlay();
  void PlacePointMarkers(int index, const _VehicleTrack_S& point, bool moveVehicle);
  void PassOverDuePoints();
  void PushTrackPoints();
  void SelectPoint(int index);
  void OnPrevPoint();
  void OnNextPoint();
  void OnSpeedCheck();
  void UpdateMarkerInfo(int key, const _VehicleTrack_S& point, int kind, int show);
  void CloseEarlierTip(int index);
  void DrawMarker(int index, const _VehicleTrack_S& point, int pointClass);
  CString StatusText(const _GPSVehicleState& state, float km);
  void SetReplayTimer();
  void UpdateButtons();
  void EnableButton(UINT id, BOOL enable);
  void EnableExportLockedButtons(BOOL enable);
  void OnDelete();
  void OnExport();
  void OnSaveAsLine();
  void OnLoadFile();
  void FindLoadedVehicle(int fileId, const _VehicleTrack_S& first);
  void CopyPointsToCharts();
  CDevBase* MainDevice() const;

  void InitControls();
  void InitImageButton(CCxButton& button, UINT id, LPCTSTR normal, LPCTSTR over, int tip);
  void PlaceCombo();

  // Declared before the query, whose callbacks feed it.
  CTrackPointIntake m_Intake;
  CTrackSearch m_Search{&m_Intake};
  CTrackMapDraw m_Draw;
  CDlgPaneMap* m_pMapPane = nullptr;
  CDlgDevCombobox* m_pDevCombo = nullptr;

  COleDateTime m_StartDate;
  COleDateTime m_EndDate;
  COleDateTime m_StartTime;
  COleDateTime m_EndTime;
  CString m_strParking;
  CString m_strMileage;
  int m_nRadioMode = 0;

  bool m_bCancelled = false;
  int m_nDevId = -1;
  CVehicleBase* m_pVehicle = nullptr;
  CString m_strFileName;
  CString m_strTrackVehicle;
  int m_nSpeedUnit = 0;

  int m_nState = STATE_STOPPED;
  int m_nMode = MODE_NORMAL;
  int m_nReplayIndex = 0;
  int m_nSelectedIndex = -1;
  UINT_PTR m_nTimerId = TIMER_NORMAL;
  int m_nInterval = kNormalIntervalMs;
  bool m_bTimerRunning = false;
  DWORD m_dwLastFrameTick = 0;
  // Time since the last point shown that no point has used up yet.
  DWORD m_dwOwedMs = 0;
  bool m_bSelectOnce = false;
  // The point marker whose information is open, and its kind; -1 none.
  std::pair<int, int> m_openTip{-1, 0};
  bool m_bConfirmed = false;
  // The points as drawn: copied once per stretch, not per step.
  std::vector<_VehicleTrack_S*> m_DrawPoints;

  CImgBase* m_pSliderBack = nullptr;
  CBrush m_brBack;
  COLORREF m_clrBack = RGB(160, 156, 156);
  CDateTimeCtrl m_dtStartDate;
  CDateTimeCtrl m_dtEndDate;
  CDateTimeCtrl m_dtStartTime;
  CDateTimeCtrl m_dtEndTime;
  CComboBox m_cbDistance;
  CCxTextButton m_btnSearch;
  CCxTextButton m_btnOpenFile;
  CCxButton m_btnPlay;
  CCxButton m_btnPause;
  CCxButton m_btnStop;
  CCxButton m_btnDelete;
  CCxButton m_btnExport;
  CCxButton m_btnSaveLine;
  CCxButton m_btnPrev;
  CCxButton m_btnNext;
  CGuiCheckBox m_chkLabels;
  CGuiCheckBox m_chkSpeed;
  CSliderCtrl m_sldSpeed;
  CProSliderCtrl m_sldPosition;
  CXGroupBox m_grpFrames[5];
  CPPToolTip m_tip;
};
