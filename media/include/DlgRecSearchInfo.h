// The record search results window: the found files of a search on the
// day's timeline and in the file list, and the download list that fetches
// them one at a time in queue order. Playing a file sends a play request to
// the pane. The window owns the items of its list rows.
#pragma once

#include <afxwin.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CxTextButton.h"
#include "DragListCtrl.h"
#include "ObjPool.h"
#include "RecDownloadList.h"
#include "RecFileItem.h"

class CDlgFtpTaskAdd;
class CDownFile;
class CWndRecordInfo;
struct RecDownloadItem;
struct RecPictureQuery;

// What the name of a file on a JT/T 1078 server tells:
// "/.../S-<storage>-<resource>-<stream>-<channel>-<alarm hex>-<begin>-<end>...".
struct RecFileNameFields {
  int nStorage = 0;
  int nResource = 0;
  int nStream = 0;
  int nChannel = 1;
  CString strText;
  uint64_t uAlarmMask = 0;
  SYSTEMTIME stBegin{};
  SYSTEMTIME stEnd{};
};

class CDlgRecSearchInfo : public CDialog {
 public:
  enum { IDD = 338 };
  enum { IDC_TAB_TIMELINE = 1004, IDC_TAB_FILES = 1005, IDC_TAB_DOWNLOADS = 1006, IDC_FILE_LIST = 1131 };
  enum { VIEW_FILES = 0, VIEW_DOWNLOADS = 1, VIEW_TIMELINE = 2 };
  enum { TIMER_DOWN_RATE = 1, TIMER_DOWN_PROGRESS = 2, DOWN_TIMER_MS = 1000 };
  enum { WM_REC_DOWNLOAD_MSG = 5123 };
  using DecoderFileProc = int (*)(const wchar_t* inputPath, const wchar_t* outputFolder, int reserved);

  explicit CDlgRecSearchInfo(CWnd* pParent = nullptr);
  ~CDlgRecSearchInfo() override;
  CDlgRecSearchInfo(const CDlgRecSearchInfo&) = delete;
  CDlgRecSearchInfo& operator=(const CDlgRecSearchInfo&) = delete;

  void ShowView(int mode);
  int GetViewMode() const { return m_nViewMode; }
  CWndRecordInfo* GetTimeline() const { return m_pTimeline; }
  CDragListCtrl& GetFileList() { return m_lstFile; }
  RecFileItem* GetRowItem(int row) const;
  void AddFileRow(RecFileItem* item);
  void PlayRecord(RecFileItem* item, int channel);
  void StartRemotePlayback(const RecFileItem* item, int channel, int offsetMs);
  // The channels a file holds: none when its device is unknown.
  static std::vector<int> GetRecordChannels(const RecFileInfo& file);
  static CString GetRecordChannelNames(const RecFileInfo& file);
  static std::vector<CString> GetRecordChannelNameList(const RecFileInfo& file);
  static CString LocationText(int location);
  static CString SecondText(int second);

  // Downloads.
  CRecDownloadList& GetDownloadList() { return m_lstDown; }
  const RecDownloadItem* GetCurrentDownload() const { return m_pDownItem; }
  bool IsDownloading() const { return m_pDownFile != nullptr; }
  // Queues the selected files of the file list (the remembered row alone
  // after its context menu).
  void DownloadSelected(int show);
  // True when a row was added; a file already in the list goes to `duplicates`.
  bool AddDownload(RecFileItem* file, const CString& folder, int show, std::vector<RecFileItem*>& duplicates);
  void StartNextDownload();
  int StartDownload(RecDownloadItem* item);
  void FinishDownload();
  void ReportDownloadFailure(const CString& reason);
  void StopCurrentDownload(bool closing);
  void ReportDuplicates(const std::vector<RecFileItem*>& files);
  // Opens a local file: a picture with the shell, a recording in the
  // playback window.
  void PlayLocalFile(const CString& path, int fileType);
  void BrowseDownloadFolder();
  // The audio decoder; null when it is missing.
  void SetDecoderFile(DecoderFileProc decoder) { m_pfnDecoderFile = decoder; }

  // The context menus of the two lists and their commands; the file list's
  // menu is for the right-clicked row (its time text decides the track
  // replay), which its commands act on.
  void BuildFileListMenu(CMenu* menu, const RecFileItem& item, const CString& timeText) const;
  void BuildDownloadListMenu(CMenu* menu) const;
  void OnFileListCommand(int row, UINT id);
  void OnDownListCommand(UINT id);

  // Hand-overs of a file-list row: the track of its vehicle and span on the
  // track tab, its related files played together, a JT/T 1078 FTP task.
  void ReplayTrackOf(int row);
  void PlayRelatedFiles(int row);
  void OpenFtpTaskOf(const RecFileItem& item);
  CDlgFtpTaskAdd* GetFtpTaskAdd() const { return m_pFtpTaskAdd; }
  // Same device, a recording, begins within 5 s, and its name differs in at
  // most one place.
  static bool IsRelatedFile(const RecFileItem& selected, const RecFileItem& other);
  // False when the name has too few parts or fields; the fields then keep
  // what could be read.
  static bool ParseRecFileName(const std::string& name, RecFileNameFields* fields);
  // "yyyyMMddhhmmss"; anything else gives a zero time.
  static SYSTEMTIME ParseDateTime14(const std::string& text);

  // The snapshots kept on this computer for a vehicle and day, one row each.
  void ListLocalPictures(const RecPictureQuery& query);
  // The text a picture carries in the fourth byte of its pixels; empty when
  // it cannot be read. `size` gets the file's size.
  static CString ReadPictureText(const CString& path, DWORD* size);
  bool IsLocalPictureRow(int row) const;

  // The body of the notice of files already in the list: the first three
  // names, then "...".
  static CString MakeDuplicatesNotice(const std::vector<RecFileItem*>& files);
  static bool IsPicFile(const CString& name);
  static CString MakeBaseFileName(const CString& name);
  // The local name of a picture: the J-name of a "picfile", the numbered
  // name of a merged picture, else its base name.
  static CString MakePictureFileName(const RecFileItem& file);
  static CString MakeTimeSpanName(const RecDownloadItem& item, const CString& format);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnDblClkFileList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnRClickFileList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnRClickDownList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDblClkDownList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnClickDownList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg LRESULT OnMsgDownFileMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDownPlayMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSearchFile(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPictureQuery(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnVehicleSelected(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSearchReset(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSearchAlarmType(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTimelinePick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void RecalcLayout();
  void ClearFileRows();
  int InsertionRow(const RecFileInfo& file) const;
  int LastFileColumn() const;
  void LoadAudioDecoder();
  // Clamped to 0..100 in the running download's row.
  void SetDownloadProgress(double percent);
  void StopSelectedDownloads();
  void ContinueSelectedDownloads();
  void DeleteSelectedDownloads();
  void PlaySelectedDownload();
  void OpenDownloadFolderOf(const RecDownloadItem& item);
  void ShowDownloadedPicture(const CString& path);
  bool AskDownloadSpan(RecDownloadItem& item, CString* format);
  void CompleteDownload(bool stop);
  void ShowPopupNotice(const CString& text, const CString& title);
  static int CALLBACK OnBrowseFolderEvent(HWND hwnd, UINT message, LPARAM lParam, LPARAM data);
  void FailCurrentDownload(const CString& stateText, const CString& reason);
  void DeleteDownFile();
  static CString DownloadNoticeHead(const RecFileInfo& file);
  RecDownloadItem* GetSelectedDownload() const;

  CCxTextButton m_btnTabs[3];
  CDragListCtrl m_lstFile;
  CWndRecordInfo* m_pTimeline;
  int m_nViewMode;
  CObjPool<_tagPlaybackRecInfo> m_PlayPool;
  unsigned m_uChosenBegin;
  unsigned m_uChosenEnd;
  int m_nAlarmType;
  RecFileItem m_PlayCopy;
  CRecDownloadList m_lstDown;
  CDownFile* m_pDownFile;
  int m_nDownFileSize;
  RecDownloadItem* m_pDownItem;
  BOOL m_bStartingDownload;
  int m_nMenuRow;
  int m_nMenuCommand;
  HMODULE m_hSonda;
  DecoderFileProc m_pfnDecoderFile;
  CString m_strBrowseFolder;
  CDlgFtpTaskAdd* m_pFtpTaskAdd;
};
