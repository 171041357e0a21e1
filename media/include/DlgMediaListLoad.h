// The download list of the media list: a media file announced by an alarm is
// downloaded from the storage server into the vehicle's folder of the day
// (or opened when it is there already), one download at a time, with its
// state in its row.
#pragma once

#include <afxwin.h>

#include "XListCtrl.h"
#include "strell.h"

struct _GPSVehicleAlarm;
class CDlgMediaList;
class CDownFile;

// wParam the action (MEDIA_ACTION_*), lParam the media list's record.
constexpr UINT WM_MEDIA_FILE_ACTION = 5687;
// The download's messages: wParam the code, lParam its parameter.
constexpr UINT WM_MEDIA_DOWNLOAD_MSG = 13313;

enum { MEDIA_ACTION_OPEN = 0, MEDIA_ACTION_DOWNLOAD = 1, MEDIA_ACTION_DOWNLOAD_OPEN = 2 };

class CDlgMediaListLoad : public CDialog {
 public:
  enum { IDD = 458 };
  enum { IDC_LIST = 1414 };
  enum { ID_MEDIA_OPEN_FILE = 33248, ID_MEDIA_OPEN_FOLDER = 33249 };
  enum { COL_STATE = 0, COL_PROGRESS = 4, COL_RATE = 5, COL_LOCAL = 8 };
  // Opens a downloaded file (path, media file type); the default hands it to
  // the shell.
  using FileOpener = void (*)(const CString& path, int fileType);

  CDlgMediaListLoad(CDlgMediaList* mediaList, CWnd* pParent);
  ~CDlgMediaListLoad() override;
  CDlgMediaListLoad(const CDlgMediaListLoad&) = delete;
  CDlgMediaListLoad& operator=(const CDlgMediaListLoad&) = delete;

  // A new top row for the record (which stays its media list's).
  void AddDownloadItem(_GPSVehicleAlarm* alarm, const CString& localPath);
  CXListCtrl& GetList() { return m_lstLoad; }
  bool IsDownloading() const { return m_pDownFile != nullptr; }
  const RecFileInfo& GetFileInfo() const { return m_FileInfo; }
  const CString& GetLocalPath() const { return m_strLocalPath; }

  static void SetFileOpener(FileOpener opener);
  // The description of the record's file on the storage server.
  static void DescribeMediaFile(const _GPSVehicleAlarm& alarm, RecFileInfo* file);
  // The local name: "J<yyyymmdd>-<hhmmss><record type><channel + 1>0.JPG" for a
  // picture, the server name's last part for recordings and sound, else empty.
  static CString MakeMediaFileName(const _GPSVehicleAlarm& alarm);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnRClickList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg LRESULT OnMediaFileAction(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDownloadMsg(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  int FindRow(const _GPSVehicleAlarm* alarm) const;
  void StartDownload(const _GPSVehicleAlarm* alarm);
  void StopDownload();
  void OnDownloadFinished();
  void OpenLocalFile() const;
  void SetDownloadRowText(int column, const CString& text);
  _GPSVehicleAlarm* SelectedRecord() const;

  CXListCtrl m_lstLoad;
  RecFileInfo m_FileInfo;
  CString m_strLocalPath;
  CDownFile* m_pDownFile = nullptr;
  // The record whose file the running download fetches.
  const _GPSVehicleAlarm* m_pDownRecord = nullptr;
  int m_nAction = MEDIA_ACTION_OPEN;
  int m_nFileType = 0;
};
