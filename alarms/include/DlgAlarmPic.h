// The alarm picture window: the pictures of one alarm, fetched one at a time
// from the web server into the temporary folder, with the vehicle, the
// position and the alarm's texts.
#pragma once

#include <vector>

#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "GpsRecords.h"
#include "HttpDown.h"
#include "PicZoomCtrl.h"

// Private message of the window: wParam the downloader's event, lParam its value.
constexpr UINT WM_PIC_DOWNLOAD_STATUS = 5126;
// Private message of the window: wParam a heap CString address, lParam the request it answers.
constexpr UINT WM_PIC_ADDRESS = 5127;

class CDlgAlarmPic : public CDlgPopupBase {
 public:
  enum { IDD = 312 };
  enum {
    IDC_PICTURE = 1395,
    IDC_ZOOM_HINT = 1252,
    IDC_VEHICLE_LABEL = 1501,
    IDC_VEHICLE = 1453,
    IDC_POSITION_LABEL = 1502,
    IDC_POSITION = 1504,
    IDC_TYPE_LABEL = 1503,
    IDC_TYPE = 1505,
    IDC_DESC_LABEL = 1506,
    IDC_DESC = 1507,
    IDC_COUNTER = 1396,
    IDC_PREV = 1004,
    IDC_REFRESH = 1089,
  };
  explicit CDlgAlarmPic(CWnd* pParent = nullptr);
  ~CDlgAlarmPic() override;

  // Copies the alarm and shows its first picture.
  void ShowAlarm(const _GPSVehicleAlarm& alarm);
  // Forgets which pictures were fetched, so they are fetched again.
  void ClearDownloaded();

  // "shown/count" of the pictures.
  CString GetCounterText() const { return m_strCounter; }
  int GetPictureCount() const { return m_nCount; }
  int GetCurrentIndex() const { return m_nCurrent; }
  CString GetPictureUrl(int n) const { return m_vecUrls.at(static_cast<size_t>(n)); }
  CString GetPictureFile(int n) const { return m_vecFiles.at(static_cast<size_t>(n)); }
  bool IsDownloaded(int n) const { return m_vecDownloaded.at(static_cast<size_t>(n)) != 0; }
  bool IsDownloading() const { return m_bDownloading != 0; }
  // The file the picture control shows now.
  CString GetShownFile() const { return m_strShownFile; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnBtnPrev();
  afx_msg void OnBtnRefresh();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnDownloadStatus(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAddress(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  static void OnDownloadNotify(int event, int value, void* user);
  static void OnAddressCB(int found, const wchar_t* address, int code, void* user, void* context);
  void InitTexts();
  void SetPictureList(const char* files);
  void ShowCurrentPicture();
  void ShowPosition();
  void LoadPicture(const CString& path);
  void EnableNavigation();

  _GPSVehicleAlarm m_Alarm{};
  std::vector<CString> m_vecUrls;
  std::vector<CString> m_vecFiles;
  std::vector<int> m_vecDownloaded;
  int m_nCurrent = 0;
  int m_nCount = 0;
  // The address request whose answer the window waits for.
  intptr_t m_nAddressRequest = 0;
  CString m_strCounter;
  CString m_strShownFile;
  CHttpDown m_HttpDown;
  int m_bDownloading = 0;
  CPicZoomCtrl m_Picture;
  CCxTextButton m_btnPrev;
  CCxTextButton m_btnNext;
  CCxTextButton m_btnRefresh;
  CCxTextButton m_btnClose;
};
