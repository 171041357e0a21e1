// The ADAS pane: the latest driver-assistance alarms (type 49) in a column
// of 30 frames, newest at the top, each with the picture of its attachment
// (type 130), which the pane fetches into the download folder. The pane and
// its alarm list belong to the UI thread; the subscription hands records
// over through HandOff, from its own thread.
#pragma once

#include <afxwin.h>

#include <functional>
#include <list>

#include "GpsRecords.h"
#include "RecordedFileInfo.h"

class CDlgAdasFram;

class CDlgPaneAdas : public CDialog {
 public:
  enum { IDD = 470 };
  static constexpr int kFrameCount = 30;
  static constexpr int kMaxAlarms = 30;

  // Runs the download of the file into the local path; IDOK when the file
  // was fetched.
  using Downloader = std::function<int(const RecordedFileInfo& file, const CString& localPath)>;

  explicit CDlgPaneAdas(CWnd* pParent = nullptr);
  ~CDlgPaneAdas() override;

  // The pane, or null while there is none.
  static CDlgPaneAdas* GetInstance();
  // Any thread: queues a copy of an ADAS record for the pane on the UI
  // thread: an attachment (130) is fetched, an alarm (49) is listed.
  static void HandOff(const _GPSVehicleAlarm* record);
  static void SetDownloader(Downloader downloader);

  // UI thread: fetches the attachment and refreshes the frames.
  void AddAdasAlarm(const _GPSVehicleAlarm* attachment);
  // UI thread: a copy of the alarm goes to the front of the list; the
  // oldest leaves when 30 are listed.
  void AddToList(const _GPSVehicleAlarm* alarm);

  int GetAlarmCount() const { return static_cast<int>(m_lstAlarms.size()); }
  const _GPSVehicleAlarm* GetAlarm(int n) const;
  CDlgAdasFram* GetFrame(int n) const { return m_pFrames[n]; }
  int GetColumnHeight() const { return m_nColumnHeight; }

  // The local path of an attachment: the download folder, the vehicle and
  // date folders and the file's own name.
  static RecordedFileInfo DescribeAttachment(const _GPSVehicleAlarm& attachment);
  static CString LocalPathOf(const RecordedFileInfo& file);
  // A downloaded file that holds a video key frame becomes the JPEG of it.
  static bool ConvertIFrame(const CString& path);

 protected:
  BOOL OnInitDialog() override;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void RefreshFrames(const _GPSVehicleAlarm& attachment, const CString& localPath);
  void FillFrame(CDlgAdasFram* frame, const _GPSVehicleAlarm& alarm, const CString& path);

  CDlgAdasFram* m_pFrames[kFrameCount] = {};
  std::list<_GPSVehicleAlarm*> m_lstAlarms;
  int m_nColumnHeight = 0;
};
