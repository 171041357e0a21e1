// The record search results window: the found files of a search on the
// day's timeline and in the file list. Playing a file sends a play request
// to the pane. The window owns the items of its list rows.
#pragma once

#include <afxwin.h>

#include <vector>

#include "CxTextButton.h"
#include "DragListCtrl.h"
#include "ObjPool.h"
#include "RecFileItem.h"

class CWndRecordInfo;

class CDlgRecSearchInfo : public CDialog {
 public:
  enum { IDD = 338 };
  enum { IDC_TAB_TIMELINE = 1004, IDC_TAB_FILES = 1005, IDC_TAB_DOWNLOADS = 1006, IDC_FILE_LIST = 1131 };
  enum { VIEW_FILES = 0, VIEW_DOWNLOADS = 1, VIEW_TIMELINE = 2 };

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

  CCxTextButton m_btnTabs[3];
  CDragListCtrl m_lstFile;
  CWndRecordInfo* m_pTimeline;
  int m_nViewMode;
  CObjPool<_tagPlaybackRecInfo> m_PlayPool;
  unsigned m_uChosenBegin;
  unsigned m_uChosenEnd;
  int m_nAlarmType;
  RecFileItem m_PlayCopy;
};
