// The control bar under the playback grid: play and pause, stop, fast, slow
// and I-frame play and rewind, snapshot, sound and volume, the position
// slider and the time and rate texts. It plays one file in the grid's first
// cell, or (JT/T 1078) up to 16 files, one per cell, and drives them together;
// or a recording kept on this computer (play, pause, stop and seek).
#pragma once

#include <afxcmn.h>

#include <array>

#include "BitmapSlider.h"
#include "CxButton.h"
#include "Playback.h"
#include "ProSliderCtrl.h"
#include "TipSmart.h"

class CDlgPaneView;
class CLocalPlayback;
struct RecFileItem;

class CDlgRecPlaybackControl : public CDialog, public CProSliderCtrl::ToolTipTextFormat {
 public:
  enum { IDD = 341 };
  enum {
    IDC_PLAY = 1004, IDC_FAST = 1005, IDC_STOP = 1006, IDC_SLOW = 1007, IDC_IFRAME_BACK = 1008, IDC_SOUND = 1015,
    IDC_IFRAME = 1089, IDC_CAPTURE = 1090, IDC_POSITION = 1442, IDC_VOLUME = 1444, IDC_FAST_SPEED = 1682,
    IDC_FAST_LABEL = 1683, IDC_BACK_LABEL = 1684, IDC_BACK_SPEED = 1685,
  };
  enum { MODE_NONE = -1, MODE_SINGLE = 0, MODE_MULTI = 2, MODE_LOCAL = 3 };
  enum { STATE_STOPPED = 0, STATE_PLAYING = 1, STATE_PAUSED = 2, STATE_FAST = 3, STATE_SLOW = 4, STATE_BACK = 5 };
  enum { TIMER_RATE = 1, TIMER_POSITION = 2, TIMER_DOWNLOADED = 3 };
  enum { kCells = 16, kTimerMs = 1000, kMaxLevel = 5, kInitialVolume = 30 };

  explicit CDlgRecPlaybackControl(CWnd* pParent = nullptr);
  ~CDlgRecPlaybackControl() override;
  CDlgRecPlaybackControl(const CDlgRecPlaybackControl&) = delete;
  CDlgRecPlaybackControl& operator=(const CDlgRecPlaybackControl&) = delete;

  void SetPaneView(CDlgPaneView* view) { m_pPaneView = view; }
  void SetMode(int mode) { m_nMode = mode; }
  int GetMode() const { return m_nMode; }
  int GetState() const { return m_nState; }
  int GetFastLevel() const { return m_nFastLevel; }
  int GetBackLevel() const { return m_nBackLevel; }
  BOOL IsSoundOn() const { return m_bSound; }
  BOOL IsIFrameOnly() const { return m_bIFrameOnly; }
  const CString& GetElapsedText() const { return m_strElapsed; }
  const CString& GetClockText() const { return m_strClock; }
  const CString& GetRateText() const { return m_strRate; }
  CPlayback& GetPlayback() { return *m_pPlayback; }
  CPlayback& GetCellPlayback(int index) { return *m_cellPlaybacks[index]; }
  CProSliderCtrl& GetPositionSlider() { return m_sliderPosition; }
  CBitmapSlider& GetVolumeSlider() { return m_sliderVolume; }

  // Begin and end in ms from the file's begin; a null file plays the kept one.
  int PlayFile(const RecFileItem* file, int channel, int beginMs, int endMs, HWND video);
  int PlayFileInWindow(const RecFileItem* file, int index, int channel, int endMs, HWND video);
  // A recording on this computer in `video`; false when it cannot be read.
  bool PlayLocalFile(const CString& path, HWND video);
  CLocalPlayback* GetLocalPlayback() const { return m_pLocal; }
  void StopAll();
  void SetPlayOptions1078(int mode, int speed);
  // Every open playback fits its picture to its window again.
  void AdjustPictures();

  CString FormatText(int nPos) override;

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnPlayMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnVolumeSlider(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  bool MultiCells() const;
  bool LocalMode() const { return m_nMode == MODE_LOCAL && m_pLocal != nullptr; }
  void StopLocal();
  // The position timer of a local file: its length once known, where it
  // is, and its end.
  void UpdateLocalPosition();
  // The single playback and, in multi-file mode, every cell's.
  template <typename F>
  void ForEachPlayback(F&& call);
  // The single playback and, in multi-file mode, cell 0's.
  template <typename F>
  void ForSoundPlaybacks(F&& call);
  // The playback whose place the slider and the times show: in multi-file
  // mode cell 0's, as with the rate.
  CPlayback& PositionPlayback();

  void OnPlayButton();
  void OnFastButton();
  void OnBackButton();
  void OnSlowButton();
  void OnIFrameButton();
  void OnSoundButton();
  void OnSpeedList(UINT id);
  void OnCapture();
  void Stop();
  void AskPassword();
  void PausePlaybacks(BOOL pause);
  void StartTimers();
  void KillTimers();
  void HideLoading();
  void UpdatePlayTexts(int positionMs);
  void SetFileTexts(const RecFileInfo& file, int startSecond);
  void ResetPlayTexts();
  void RefreshPlayButton();
  void RefreshFastButton();
  void RefreshBackButton();
  void RefreshSlowButton();
  void RefreshIFrameButton();
  void RefreshSoundButton();
  void RefreshEnableState();
  void SetButtonText(CCxButton& button, const CString& text);
  void SetButtonImages(CCxButton& button, const wchar_t* name);
  int TimeBoxWidth();
  void LayoutButtons(int cx, int cy);
  void InvalidateTexts();
  void RepaintText(const CRect& box);

  CBitmapSlider m_sliderVolume;
  CProSliderCtrl m_sliderPosition;
  CCxButton m_btnCapture;
  CCxButton m_btnSound;
  CCxButton m_btnIFrame;
  CCxButton m_btnStop;
  CCxButton m_btnPlay;
  CCxButton m_btnFast;
  CCxButton m_btnSlow;
  CCxButton m_btnBack;
  CComboBox m_cbFastSpeed;
  CComboBox m_cbBackSpeed;
  CPlayback* m_pPlayback;
  std::array<CPlayback*, kCells> m_cellPlaybacks{};
  CLocalPlayback* m_pLocal;
  HWND m_hLocalVideo;
  CDlgPaneView* m_pPaneView;
  int m_nMode;
  int m_nState;
  BOOL m_bSound;
  BOOL m_bIFrameOnly;
  CString m_strElapsed;
  CString m_strClock;
  CString m_strRate;
  CRect m_rcElapsed;
  CRect m_rcClock;
  CRect m_rcRate;
  int m_nStartSecond;
  int m_nEndSecond;
  int m_nFileBeginSecond;
  int m_nBeginMs;
  int m_nEndMs;
  BOOL m_bDragging;
  BOOL m_bLoadingSeen;
  int m_nFastLevel;
  int m_nBackLevel;
  CTipSmart m_tip;
  // The labels' background: the bar's colour (the bar clips its children, so
  // nothing of it shows through a hollow brush).
  CBrush m_brBack;
};
