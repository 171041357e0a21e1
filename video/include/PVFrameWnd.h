// CPVFrameWnd: one preview cell of a video-grid pane. It shows live video of
// one device channel, a polling run through a channel group or nothing, owns
// its title bar and view and its live and polling players, builds its
// context menu and carries out its commands. Texts that players set from
// their threads reach it as stamped posted messages.
#pragma once

#include <afxwin.h>
#include <atlstr.h>

#include "AutoLock.h"
#include "ColorParams.h"

class CDlgDBColor;
class CDlgPaneView;
class CDlgSubTitleOverLap;
class CPicturePlay;
class CPicturePlayback;
class CPVPlay;
class CPVPolling;
class CPVRealPlay;
class CPVTitleWnd;
class CPVViewWnd;

enum : UINT {
  WM_CELL_CHAN_FAILED = 5120,  // wParam: the player, lParam: the stream's code
  WM_CELL_TITLE_TEXT = 5121,   // wParam: the stamp of the stored title text
  WM_CELL_VIDEO_TEXT = 5122,   // wParam: the stamp of the stored video text
};

enum { CELL_MODE_EMPTY = -1, CELL_MODE_LIVE = 0, CELL_MODE_POLLING = 1, CELL_MODE_PICTURE = 4 };

class CPVFrameWnd : public CWnd {
 public:
  enum { IDC_TITLE = 97, IDC_VIEW = 98 };
  static constexpr int kTitleHeight = 24;
  static constexpr int kHiddenTitleHeight = 6;

  explicit CPVFrameWnd(CDlgPaneView* pane);
  ~CPVFrameWnd() override;
  CPVFrameWnd(const CPVFrameWnd&) = delete;
  CPVFrameWnd& operator=(const CPVFrameWnd&) = delete;

  BOOL Create(CWnd* parent, UINT id);
  void RecalcLayout();

  // 0 when the cell is busy; otherwise 1, also when the channel fails to open.
  int PreviewVideo(int devId, int channel, bool mainStream, int tag, int unused = 0);
  // The stop: whatever the cell shows ends and the cell turns empty; it keeps
  // offering its channel, which Start reopens.
  void OnMenuPreviewView();
  void SetPVModeNone();
  void ClearView();
  void ReopenLastChannel();
  void OpenChannelChecked(int devId, int channel);
  void SwitchChannel(int newChannel);
  bool GetPreviewChannel(int* devId, int* channel);
  // Polls the group; a group of one channel opens that channel as live view.
  void StartGroupPolling(const wchar_t* groupName);
  // An empty cell polls its group again; false when the poller does not start.
  bool RestartPolling();
  // The polling player is set to the group, whatever the cell's mode.
  bool IsPollingGroup(const wchar_t* groupName);

  // Any thread.
  void SetTitleText(const wchar_t* text);
  void SetVideoText(const wchar_t* text);
  // Any thread: empties the stored video text when one is stored.
  void ClearVideoTextIfShown();
  void PostChanFailed(CPVPlay* player, int code);

  void OnViewClicked();
  void ShowContextMenu();
  void Snapshot();
  void CheckAutoClose(int viewKind);
  // Modeless pop-ups of the cell, created on first use and kept.
  void OpenColorDialog();
  void OpenSubtitleDialog();
  CDlgDBColor* GetColorDialog() const { return m_pColorDlg; }
  CDlgSubTitleOverLap* GetSubtitleDialog() const { return m_pSubtitleDlg; }

  CDlgPaneView* GetPane() const { return m_pPane; }
  int GetIndex() const { return m_nIndex; }
  void SetIndex(int index) { m_nIndex = index; }
  int GetMode() const { return m_nMode; }
  void SetMode(int mode) { m_nMode = mode; }
  bool IsBusy() const { return m_nMode != CELL_MODE_EMPTY; }
  int GetViewKind() const;
  int GetPaneNumber() const;
  CPVPlay* GetCurrentPlayer() const { return m_pCurPlayer; }
  CPVRealPlay* GetLivePlayer() const { return m_pLivePlayer; }
  CPVPolling* GetPollingPlayer() const { return m_pPollingPlayer; }
  CPicturePlay* GetPicturePlayer() const { return m_pPicturePlay; }
  CPicturePlayback* GetPictureHolder() const { return m_pPictureHolder; }
  // The cell turns to the picture mode and shows the picture file.
  void ShowPicture(const wchar_t* path);
  CPVTitleWnd* GetTitle() const { return m_pTitle; }
  CPVViewWnd* GetView() const { return m_pView; }
  HWND GetVideoHwnd() const;
  // Whether the live player shows (devId, channel) with a matching stream:
  // stream type 0 for mainStream, another one otherwise.
  bool ShowsChannel(int devId, int channel, bool mainStream) const;
  bool ShowsDevice(int devId) const;

  int IsAlarmMark() const { return m_bAlarmMark; }
  void SetAlarmMark(int mark) { m_bAlarmMark = mark; }
  void SetAlarmClose(int mode, int seconds) {
    m_nAlarmCloseMode = mode;
    m_nAlarmSeconds = seconds;
  }
  int GetAlarmSeconds() const { return m_nAlarmSeconds; }
  // The selection frame and the title follow the flag.
  void SetSelected(bool selected);
  void RepaintTitleAndView();
  // The remembered channel of an empty cell is shown as its idle text.
  void RefreshIdleText();
  CString GetTitleText();

 protected:
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg LRESULT OnMsgChanRealFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMsgTitleText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMsgVideoText(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // The cell turned live: retry hidden, flow shown, mode 0.
  void BecomeLive();
  void FollowPreviewSound();
  void StopDeviceViews();
  void OpenVehicleInTree();
  void ClearAlarmOfVehicle();
  void SetSoundFromMenu(bool on);
  void OnVoiceCommand(UINT id);
  void OnPollingCommand();
  void AddPollingItems(CMenu* menu, int& pos);
  // Stores the JT/T 1078 stream control code and sends it on the live stream.
  void SendAvControl1078(int code);
  void ToggleViewTitle();
  // What the empty cell's video window says: the remembered channel and why
  // the stream ended; nothing after the operator's close.
  CString IdleText(const CString& title) const;
  void ForgetIdleReason();
  void ShowClosed();
  static DWORD StampText(CMutexLock* lock, CString* field, DWORD* stamp, const wchar_t* text);

  CDlgPaneView* m_pPane;
  int m_nIndex = 0;
  CPVPlay* m_pCurPlayer = nullptr;
  CPVRealPlay* m_pLivePlayer = nullptr;
  CPVPolling* m_pPollingPlayer = nullptr;
  CPicturePlay* m_pPicturePlay = nullptr;
  CPicturePlayback* m_pPictureHolder = nullptr;
  int m_nMode = CELL_MODE_EMPTY;
  CPVTitleWnd* m_pTitle = nullptr;
  CPVViewWnd* m_pView = nullptr;
  int m_nAlarmCloseMode = 0;
  int m_nAlarmSeconds = 30;
  int m_bAlarmMark = 0;
  CString m_strIdleReason;
  bool m_bClosedByOperator = false;
  CMutexLock m_textLock;
  DWORD m_dwVideoTextStamp = 0;
  CString m_strVideoText;
  DWORD m_dwTitleTextStamp = 0;
  CString m_strTitleText;
  ColorParams m_colourRecord;
  CDlgDBColor* m_pColorDlg = nullptr;
  CDlgSubTitleOverLap* m_pSubtitleDlg = nullptr;
};
