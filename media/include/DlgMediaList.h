// The media list: the media files vehicles announce through alarms, in the
// file list, and their downloads, in the download list, behind two tab
// buttons. The window owns the alarm records both lists' rows point to.
#pragma once

#include <memory>
#include <vector>

#include "CxTextButton.h"
#include "DlgPopupBase.h"

struct _GPSVehicleAlarm;
class CDlgMediaListFile;
class CDlgMediaListLoad;

class CDlgMediaList : public CDlgPopupBase {
 public:
  enum { IDD = 456 };
  enum { IDC_TAB_DOWNLOADS = 1004, IDC_TAB_FILES = 1005 };
  enum { TAB_FILES = 0, TAB_DOWNLOADS = 1 };

  explicit CDlgMediaList(CWnd* pParent = nullptr);
  ~CDlgMediaList() override;
  CDlgMediaList(const CDlgMediaList&) = delete;
  CDlgMediaList& operator=(const CDlgMediaList&) = delete;

  // A file the alarm announces: a new top row of the file list.
  void AddMediaFile(const _GPSVehicleAlarm* alarm);
  // A file the alarm hands over for download: a new top row of the download
  // list, shown.
  void AddDownloadFile(const _GPSVehicleAlarm* alarm);
  void SelectTab(int tab);
  int GetSelectedTab() const { return m_nTab; }
  CDlgMediaListFile* GetFileList() const { return m_pFileList; }
  CDlgMediaListLoad* GetLoadList() const { return m_pLoadList; }

 protected:
  BOOL OnInitDialog() override;
  int OnCreatePopup(LPCREATESTRUCT lpCreateStruct) override;
  void OnSizeClient(UINT nType, int cx, int cy) override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnTabFiles();
  afx_msg void OnTabDownloads();
  DECLARE_MESSAGE_MAP()

 private:
  _GPSVehicleAlarm* KeepCopy(const _GPSVehicleAlarm* alarm);
  void Layout();

  CCxTextButton m_btnFiles;
  CCxTextButton m_btnDownloads;
  CDlgMediaListFile* m_pFileList = nullptr;
  CDlgMediaListLoad* m_pLoadList = nullptr;
  std::vector<std::unique_ptr<_GPSVehicleAlarm>> m_vecRecords;
  int m_nTab = TAB_FILES;
};
