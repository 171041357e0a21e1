// The file list of the media list: one row per announced media file, newest
// on top. Opening or downloading a row asks the download list.
#pragma once

#include <afxwin.h>

#include "XListCtrl.h"

struct _GPSVehicleAlarm;
struct tagPackedTime;
class CDlgMediaList;

// What both lists of the media list show of a media file's alarm record.
CString MediaTimeText(const tagPackedTime& time);  // the year as stored
CString MediaIdnoText(const _GPSVehicleAlarm& alarm);
CString MediaServerPath(const _GPSVehicleAlarm& alarm);
int MediaChannel(const _GPSVehicleAlarm& alarm);  // from 0

class CDlgMediaListFile : public CDialog {
 public:
  enum { IDD = 457 };
  enum { IDC_LIST = 1414 };
  enum { ID_MEDIA_OPEN = 33246, ID_MEDIA_DOWNLOAD = 33247 };

  CDlgMediaListFile(CDlgMediaList* mediaList, CWnd* pParent);

  // The record stays its media list's; the row points to it.
  void AddFileItem(_GPSVehicleAlarm* alarm);
  CXListCtrl& GetList() { return m_lstFile; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDblClkList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnRClickList(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  _GPSVehicleAlarm* SelectedRecord() const;
  // Posts the action for the first selected row to the download list.
  void PostAction(int action);

  CDlgMediaList* m_pMediaList;
  CXListCtrl m_lstFile;
};
