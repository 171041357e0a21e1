// The search conditions of the record search pane: vehicle, day and times,
// where to search, what for and which record type. Runs one search at a
// time and hands every file that passes the filter to the pane.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <cstdint>

#include "ATLComTime.h"
#include "XGroupBox.h"

// Collects what the user wants searched and runs it as one CSearch object, whose presence in
// m_pSearch marks the dialog as busy. Results come back to the dialog as window messages. Pane()
// is simply the parent window, so the dialog has to be created as a direct child of the window
// that handles what it passes on. The JT/T 1078 choices live here as two plain structs that the
// options popup edits.
class CDlgFtpTaskAdd;
class CDlgFtpTaskSetUp;
class CDlgRecSearchSubDB;
class CSearch;
struct RecFileInfo;

// The alarm types form one 64-bit mask in two halves, so bit 35 is bit 3 of uAlarmMaskHigh.
struct RecSearchOptions1078 {
  uint32_t uAlarmMaskLow;
  uint32_t uAlarmMaskHigh;
  uint8_t ucResourceType;
  uint8_t ucStreamType;
  uint8_t ucStorageType;
};

struct PlaybackOptions1078 {
  uint8_t ucMode;
  uint8_t ucSpeed;
};

class CDlgRecSearchCondition : public CDialog {
 public:
  enum { IDD = 339 };
  enum {
    IDC_VEHICLE_GROUP = 1249, IDC_VEHICLE = 1133, IDC_CHOOSE_VEHICLE = 1015,
    IDC_TIME_GROUP = 1250, IDC_DATE_LABEL = 1328, IDC_DATE = 1326, IDC_BEGIN_LABEL = 1323, IDC_BEGIN = 1325,
    IDC_END_LABEL = 1070, IDC_END = 1324,
    IDC_LOCATION_GROUP = 1247, IDC_LOC_DEVICE = 1242, IDC_LOC_DISK = 1243, IDC_LOC_STORAGE = 1241,
    IDC_LOC_DOWNLOAD = 1244,
    IDC_FILETYPE_GROUP = 1240, IDC_TYPE_RECORDING = 1238, IDC_TYPE_PICTURE = 1239, IDC_TYPE_LOG = 1251,
    IDC_TYPE_AUDIO = 1253,
    IDC_RECTYPE_GROUP = 1248, IDC_REC_NORMAL = 1245, IDC_REC_ALARM = 1246, IDC_REC_ALL = 1203,
    IDC_ALARM_GROUP = 1252, IDC_ALARM_TYPE = 1545,
    IDC_SEARCH = 1127, IDC_OPTIONS_1078 = 1128, IDC_FTP_TASKS = 1129,
  };

  explicit CDlgRecSearchCondition(CWnd* pParent = nullptr);
  ~CDlgRecSearchCondition() override;

  void SearchFromTrack(const COleDateTime& begin, const COleDateTime& end, const CString& vehicleName);
  // The vehicle as if chosen in the picker.
  void SelectVehicle(int devId, int channel);
  const SYSTEMTIME& GetSearchBegin() const { return m_stSearchBegin; }
  bool IsSearching() const { return m_pSearch != nullptr; }
  int GetLocation() const { return m_nLocation; }
  int GetFileType() const { return m_nFileType; }
  int GetRecordType() const { return m_nRecordType; }
  void SetDay(const COleDateTime& date, const COleDateTime& begin, const COleDateTime& end);
  // Returns the live struct, not a copy: whatever a caller writes applies without a setter or a
  // notice to this dialog.
  RecSearchOptions1078& GetSearchOptions1078() { return m_Options1078; }
  const PlaybackOptions1078& GetPlaybackOptions1078() const { return m_PlayOptions1078; }
  CDlgRecSearchSubDB* GetOptionsPopup() const { return m_pOptions1078; }
  CDlgFtpTaskAdd* GetFtpTaskEditor() const { return m_pFtpTaskAdd; }

  // Whether a file of these alarm bits passes the selected alarm type.
  static bool AlarmTypeMatches(int alarmType, int alarmBits);

 protected:
  BOOL OnInitDialog() override;
  // CDialog's own handlers call EndDialog, which would hide this embedded dialog on Enter or
  // Escape.
  void OnOK() override {}
  void OnCancel() override {}
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnSearchMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSearchFile(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPlayOptions1078(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAddFtpTask(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void OnChooseVehicle();
  void OnOptions1078();
  void OnFtpTasks();
  void OnSearch();
  void StartSearch();
  void StopSearch();
  void EnableInputs(BOOL enable);
  void FillAlarmTypes();
  void ChooseFileType(UINT id);
  void ChooseLocation(UINT id);
  void ChooseRecordType(UINT id);
  // The ids come as a list because no range would fit: the record types are 1245, 1246 and 1203,
  // and 1203 to 1246 also spans the location buttons.
  void CheckOnly(const UINT* ids, size_t count, UINT id);
  void ShowVehicleText();
  // CSearch takes one date plus a begin and an end second, so 08:30 becomes 30600.
  bool ReadTimes(COleDateTime* begin, COleDateTime* end);
  int SelectedAlarmType();
  CWnd* Pane() const { return GetParent(); }

  // Null while no search runs; IsSearching tests nothing else, so a pointer left behind would keep
  // the dialog busy.
  CSearch* m_pSearch;
  int m_nDevId;
  int m_nChannel;
  CString m_strIdno;
  int m_nSearchDevId;
  int m_nSearchChannel;
  CString m_strSearchIdno;
  int m_nLocation;
  int m_nFileType;
  int m_nRecordType;
  COleDateTime m_Date;
  COleDateTime m_BeginTime;
  COleDateTime m_EndTime;
  SYSTEMTIME m_stSearchBegin;
  RecSearchOptions1078 m_Options1078;
  PlaybackOptions1078 m_PlayOptions1078;
  CDlgRecSearchSubDB* m_pOptions1078;
  CDlgFtpTaskAdd* m_pFtpTaskAdd;
  CDlgFtpTaskSetUp* m_pFtpTasks;
  CDateTimeCtrl m_dtDate;
  CDateTimeCtrl m_dtBegin;
  CDateTimeCtrl m_dtEnd;
  CComboBox m_cbAlarmType;
  // One for each of the six _GROUP ids.
  CXGroupBox m_grpFrames[6];
  // A member because the control still paints with a brush after OnCtlColor has returned it.
  CBrush m_brBack;
};
