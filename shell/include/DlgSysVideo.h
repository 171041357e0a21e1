// The video page of the system settings: default stream, buffering, the
// automatic closing of video and talk-back, rendering switches, the snapshot
// format and the best-view count. Read when the page opens, written by Save.
#pragma once

#include "CxButton.h"
#include "SettingsPage.h"

class CDlgSysVideo : public CSettingsPage {
 public:
  enum { IDD = 398 };
  enum {
    IDC_CNT_MODE = 1053,
    IDC_STREAM = 1062,
    IDC_DELAY_MIN = 1003,
    IDC_DELAY_MAX = 1005,
    IDC_POLLING = 1273,
    IDC_VOICE_CLOSE = 1262,
    IDC_VIDEO_CLOSE = 1542,
    IDC_IDLE_CLOSE = 1543,
    IDC_TCP_CLOSE = 1545,
    IDC_BEST_VIEW = 1544,
    IDC_SNAPSHOT_FORMAT = 1548,
    IDC_RGB16 = 1071,
    IDC_SDL = 1072,
    IDC_SOUND = 1410,
    IDC_SAVE_PICTURE = 1411,
    IDC_WATER = 1546,
    IDC_OPEN_VIDEO = 1587,
    IDC_SAVE = 1051,
  };
  enum { kMinDelay = 2, kMaxDelay = 20, kMinPolling = 20, kMaxPolling = 300 };

  explicit CDlgSysVideo(CWnd* pParent = nullptr);

  afx_msg void Save();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  afx_msg void OnBestViewChanged();
  afx_msg LRESULT OnReload(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void SetTexts();
  void InitLists();
  void InitBestView();
  void InitChecks();
  void FillCloseTimeCombo(CComboBox& list);
  void SelectCloseTime(CComboBox& list, int value);
  BOOL ValidateNumbers();
  void SaveCloseTimes();
  void CheckFrom(int id, int value);
  int IsChecked(int id) const;

  CComboBox m_cmbCntMode;
  CComboBox m_cmbStream;
  CComboBox m_cmbVoiceClose;
  CComboBox m_cmbVideoClose;
  CComboBox m_cmbIdleClose;
  CComboBox m_cmbTcpClose;
  CComboBox m_cmbBestView;
  CComboBox m_cmbSnapshot;
  CCxButton m_btnSave;
  int m_nDelayMin = 0;
  int m_nDelayMax = 0;
  int m_nPolling = 0;
  int m_nBestViewNum = 0;
};

// The selected item's value of a list, or -1 without a selection.
int SelectedItemValue(const CComboBox& list);
