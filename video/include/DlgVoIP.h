// CDlgVoIP: the voice sub-pane of the camera side pane. It runs one voice
// session at a time: talk-back with one device, listening to one device
// channel, or broadcast to several devices. One button starts and ends it;
// talk-back requests of the alarm linkage wait in a queue and the button
// passes from one to the next.
#pragma once

#include <afxwin.h>
#include <atlstr.h>

#include <list>

#include "CxButton.h"
#include "SkinPngDlg.h"

class CImgBase;

class CDlgVoIP : public CSkinPngDlg {
  DECLARE_DYNAMIC(CDlgVoIP)
 public:
  enum { IDD = 163 };
  enum : UINT {
    IDC_START_STOP = 1004,
    IDC_TALKBACK = 1337,
    IDC_MONITOR = 1338,
    IDC_STATUS = 1342,
    IDC_DEVICE = 1349,
    IDC_BROADCAST = 1449,
  };
  enum { MODE_TALKBACK = 0, MODE_MONITOR = 1, MODE_BROADCAST = 2 };
  enum { KIND_TALKBACK = 2, KIND_MONITOR = 3 };

  explicit CDlgVoIP(CWnd* pParent = nullptr);
  ~CDlgVoIP() override;

  void StartVoice(int devId, int kind, int channel);
  // Button 1004: ends the session (or passes to the next queued request);
  // with nothing running, starts the operator's own choice.
  void OnBtnStop();
  // 1 with the codec stored; 0 when the operator cancels or the device is unknown.
  int SelectAudioEncoder(int devId);
  void ConfigureModes();
  // 1 when no session runs or the operator ended it; 0 to keep it.
  int ConfirmStop();
  void SetStatusText(const CString& text);
  // Shows that `waiting` talk-back requests wait behind the current one.
  void ShowWaitingRequests(int waiting);

  int GetMode() const { return m_nMode; }
  BOOL IsRunning() const { return m_bRunning; }
  int GetCodec() const { return m_nCodec; }
  int GetCurDevId() const { return m_nCurDevId; }
  int GetCurChannel() const { return m_nCurChannel; }
  const CString& GetStatusText() const { return m_strStatus; }
  const CString& GetDeviceText() const { return m_strDevice; }

  std::list<int> m_listCallQueue;
  std::list<int> m_listBroadcast;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // The transparent texts and radios draw again over the picture.
  void DrawClient(CDC* pDC) override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg void OnBtnMode();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnMonitorMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTalkbackMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnBroadcastMsg(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void StartFromPane();
  int PickDevices(BOOL multiSelect);
  int StartSession();
  int StartTalkback();
  int StartMonitor(int devId, int channel);
  int StartBroadcast();
  void StopSession();
  void EndSession();
  void ShowRunning(BOOL running);
  void UpdateDeviceText();
  CString BroadcastNames() const;
  void ReportTalkbackLost();

  CCxButton m_btnStartStop;
  CImgBase* m_pSkin = nullptr;
  int m_nMode = MODE_TALKBACK;
  int m_nCurDevId = -1;
  int m_nCurChannel = -1;
  int m_nCodec = 1;
  BOOL m_bRunning = FALSE;
  DWORD m_dwStartTick = 0;
  CString m_strStatus;
  CString m_strDevice;
};
