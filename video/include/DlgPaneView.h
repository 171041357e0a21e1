// CDlgPaneView: a grid of preview cells. It owns up to 100 cells, lays a page
// of them out in one of ten layouts, keeps one selected, turns pages, decides
// which cell a channel opens in, and carries its toolbar.
#pragma once

#include <afxwin.h>

#include <array>

#include "DlgSkinPane.h"
#include "TipSmart.h"

class CCxButton;
class CMenu;
class CPVFrameWnd;
struct AlarmLinkSettings;
struct DevChannel;
struct _GPSVehicleAlarm;

// To the pane: wParam = a PTZ command's reply, which the pane releases.
#define WM_VIEW_PTZ_REPLY 5120

enum { VIEW_KIND_PREVIEW = 0, VIEW_KIND_ALARM = 1, VIEW_KIND_PLAYBACK = 2, VIEW_KIND_PLAYBACK_DB = 3 };

class CDlgPaneView : public CDlgSkinPane {
 public:
  enum { IDD = 148 };
  enum { kMaxCells = 100, kModeSlots = 14, TIMER_CELLS = 1 };
  enum : UINT {
    IDC_MODE_1 = 1004, IDC_MODE_4 = 1005, IDC_MODE_9 = 1006, IDC_MODE_16 = 1007, IDC_MODE_6 = 1008,
    IDC_MODE_8 = 1009, IDC_PAGE_UP = 1010, IDC_PAGE_DOWN = 1011, IDC_SIZE = 1012, IDC_PLAY_MODE = 1013,
    IDC_CAPTURE = 1014, IDC_SOUND = 1015, IDC_TALK = 1016, IDC_START = 1017, IDC_STOP = 1018, IDC_MODE_2 = 1019,
    IDC_START_MENU = 1089, IDC_STOP_MENU = 1090, IDC_CAPTURE_MENU = 1091, IDC_MODE_64 = 1402, IDC_MODE_36 = 1403,
    IDC_MODE_100 = 1404, IDC_FULL_SCREEN = 1412,
  };
  static constexpr UINT kCellTimerMs = 2000;
  static constexpr int kToolbarHeight = 24;

  explicit CDlgPaneView(CWnd* pParent = nullptr);
  ~CDlgPaneView() override;

  void SetViewKind(int kind) { m_nViewKind = kind; }
  int GetViewKind() const { return m_nViewKind; }
  void SetPaneNumber(int number) { m_nPaneNumber = number; }
  int GetPaneNumber() const { return m_nPaneNumber; }
  int GetCount() const { return static_cast<int>(m_nCount); }
  int GetLayoutMode() const { return m_nLayoutMode; }
  int GetSelected() const { return m_nSelected; }
  int GetPageStart() const { return m_nPageStart; }
  bool IsSingleCell() const { return m_bSingleCell; }
  bool IsDetached() const { return m_bDetached; }
  CPVFrameWnd* GetCell(int index) const;
  CPVFrameWnd* GetSelectedCell() const { return GetCell(m_nSelected); }

  void SetLayoutMode(int mode);
  void RecalcLayout();
  void TurnPage(bool forward);
  bool CanTurnPage() const;
  bool IsCellOnPage(int index) const;
  void EnsureSelectionOnPage();
  // The page that holds the cell comes on screen.
  void ShowPageOf(int index);
  int GetPageSize() const { return PageSize(m_nLayoutMode); }
  int GetVisibleCount() const;
  void SetDetached(bool detached);
  void SelectCell(int index);
  void ToggleSingleCell();
  void UpdateTalkButton();
  void UpdateSoundButton(int on);
  // Live sound on or off for the whole program; it stays off on a machine
  // without an audio output device, which is said the first time.
  void ToggleSound();
  void UpdateLayoutButtons();
  void UpdateFullScreenButton();

  // The reply callback of the PTZ commands sent for the pane (`user`).
  static void PtzReplyCallback(void* reply, void* user);
  // The toolbar's drop-down menus, filled into an empty pop-up.
  void FillCaptureMenu(CMenu* menu);
  void FillStartMenu(CMenu* menu);
  void FillStopMenu(CMenu* menu);
  int GetVolume() const { return m_nVolume; }
  // The vehicle's live data over the cell's live video at (x, y) in the colour.
  void ApplyCellSubtitle(int x, int y, COLORREF colour, CPVFrameWnd* cell);

  bool FindChannelWindow(int devId, int channel, bool mainStream, int* next);
  int GetLastFoundTag() const { return m_nLastFoundTag; }
  int OpenChannel(int devId, int channel, bool mainStream, int offset, int tag);
  int OpenChannelInCell(int devId, int channel, int index);
  // Page cell k opens the sub stream.
  int OpenChannelInPageCell(int devId, int channel, int k);
  // Channel 0's sub stream as a picture preview in a free cell; 0 when none is free.
  int OpenPictureChannel(int devId);
  // The first cell showing the device's picture preview stops; 0 when none does.
  int StopPictureChannel(int devId);
  // Every empty cell whose poller starts polls; every polling cell stops.
  void StartAllPolling();
  void StopAllPolling();
  void StopChannelView(int devId, int channel, bool mainStream, bool forget);
  void StopLinkageView(int devId, int channel, bool mainStream);
  // The channel of an alarm's linkage: a cell already showing it keeps
  // playing and takes the linkage's close time; otherwise a free cell, or
  // with none free the first four cells in turn, opens it. The cell is
  // marked and titled with the alarm when the linkage says so.
  int OpenLinkageChannel(int devId, int channel, const _GPSVehicleAlarm* alarm, const AlarmLinkSettings* link);
  void UpdateChannelTitle(int devId, int channel);
  void SetCellTitle(const CString& text, int index);
  void SwapCells(int from, int to);
  void StopAllCells();
  // Before the first busy cell stops, one message box with the text.
  void StopAllCellsWithNotice(const CString& text);
  void StopPreviewByVehicleID(int devId);
  void ForgetChannelElsewhere(int index, int devId, int channel, bool mainStream);
  void CheckCellTimers();
  int CountBusyCells() const;
  // Group polling of the cells: the first cell set to the group; stop,
  // extend and shorten the runs of the group; stop the runs whose group is
  // gone or empty.
  bool FindGroupCell(const wchar_t* groupName, int* index);
  void StopGroupPolling(const wchar_t* groupName);
  void AddPollingChannel(const DevChannel& channel, const wchar_t* groupName);
  // `position` is the channel's place in the group, which still holds it.
  void RemovePollingChannel(int position, const wchar_t* groupName);
  void StopPollingOfDeletedGroups();
  int FindFreeCell() const;
  // Cell 0 shows the picture file in the picture mode.
  void ShowPlaybackPicture(const wchar_t* path);
  void ReloadRememberedChannels();
  void ResumeAllCells();

  // Cells of every layout mode's page; 0 for modes the pane does not know.
  static int PageSize(int mode);
  // Page cell k of a page starting at `start`.
  int PageCell(int k) const { return static_cast<int>((m_nPageStart + k) % static_cast<int>(m_nCount)); }

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DrawBk(CDC* pDC) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnPtzReply(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetVolume(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  // Runs the pop-up under the toolbar button; commands come back as WM_COMMAND.
  virtual void TrackToolMenu(CMenu* menu, UINT buttonId);
  virtual void OpenVolumeDialog();

 private:
  void CreateCells();
  void CreateToolbar();
  CCxButton* ButtonOfMode(int mode) const;
  int PlaceToolbar(HDWP& batch, const CRect& area);
  void LayoutCells(HDWP& batch, const CRect& area);
  void ShowPageCells(int pageSize);
  void LayoutGrid(HDWP& batch, const CRect& area, int cols, int rows);
  void LayoutBigCell(HDWP& batch, const CRect& area, int n);
  void LayoutDetached(HDWP& batch, const CRect& area);
  static void PlaceCell(HDWP& batch, CPVFrameWnd* cell, int x, int y, int cx, int cy);
  void StopCell(CPVFrameWnd* cell);
  int LinkageTarget();
  void MarkLinkageCell(CPVFrameWnd* cell, int devId, int channel, const _GPSVehicleAlarm* alarm, bool mark);
  static CString LinkageAlarmText(const _GPSVehicleAlarm* alarm, int devId);
  void CaptureSelected();
  void TalkWithSelected();
  bool OnToolbarMenuCommand(UINT id);
  bool OnCellCommand(UINT id);
  void ShowToolMenu(UINT buttonId);
  void ResumeSelected();
  void StopSelected();
  void ForgetSelected();
  void StopAndForgetAll();
  void DeviceSnapshotOfSelected();
  void SetDisplayRatio(int ratio);
  void SetDisplayMode(int mode);
  void OnSoundButton();
  void OnFullScreenButton();
  bool ToolButtonShown(UINT id) const;

  std::array<CPVFrameWnd*, kMaxCells> m_cells{};
  unsigned m_nCount = 0;
  int m_nLayoutMode = 3;
  int m_nSelected = 0;
  int m_nPageStart = 0;
  bool m_bSingleCell = false;
  bool m_bDetached = false;
  int m_nViewKind = VIEW_KIND_PREVIEW;
  int m_nPaneNumber = 0;
  int m_nLinkageRotation = 0;
  std::array<CCxButton*, kModeSlots> m_layoutButtons{};
  std::array<CCxButton*, 24> m_toolButtons{};
  int m_nToolButtons = 0;
  CTipSmart m_tip;  // the toolbar buttons' texts
  int m_nCellGap = 0;
  int m_nVolume = 100;
  int m_nLastFoundTag = 0;
  bool m_bToldNoSpeaker = false;
};
