// CDlgPanePreview: the live-video area of the main window, a tab control
// whose pages are video-grid panes. Other windows reach live video through
// it; it forwards to the pane of the current tab or to every tab.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "DlgPaneView.h"
#include "DlgSkinPane.h"

class CDlgPaneView;
class CPVFrameWnd;
class CPVPlay;
class CVehicleBase;
class CXTPExcelTabCtrl;
struct AlarmLinkSettings;
struct ColorParams;
struct DevChannel;
struct _GPSVehicleAlarm;

class CDlgPanePreview : public CDlgSkinPane {
 public:
  enum { IDD = 186, IDC_TABS = 1002, kMaxPanes = 12 };

  explicit CDlgPanePreview(CWnd* pParent = nullptr);
  ~CDlgPanePreview() override;

  // The preview pane of the main window, or null.
  static CDlgPanePreview* GetInstance();
  // Every cell's sound stops; the player's starts at the volume.
  static void GiveSoundTo(CPVPlay* player, int volume);

  CDlgPaneView* GetCurrentPane() const;
  CDlgPaneView* GetPane(int index) const;
  int GetPaneCount() const { return m_nPaneCount; }
  int GetCurrentTab() const;
  void SelectTab(int index);

  int OpenChannel(int devId, int channel, bool mainStream, int tag, int offset);
  // Every channel of the vehicle in the current tab, as a double-click on
  // the vehicle opens them: a channel shown already stays where it is, a
  // lost one (when lost channels are left out) is not asked for, and one
  // without a free cell covers the selected cell only when covering is the
  // standing answer. Returns the asked channels that show nowhere after.
  std::vector<int> OpenVehicleChannels(CVehicleBase* vehicle, bool mainStream, int mode);
  // The notice that names the vehicle's channels that were not opened.
  static CString UnopenedChannelsText(CVehicleBase* vehicle, const std::vector<int>& channels);
  bool FindChannelWindow(int devId, int channel, bool mainStream, int* next);
  int GetLastFoundTag() const;
  void PreviewInSelectedWindow(int devId, int channel, bool mainStream);
  // 1 when the command went out for the selected cell's channel.
  int SendPtz(int command, int parameter, int speed);
  // The selected cell's live video takes the colour values.
  void SetColorParams(const ColorParams* colour);
  // Stops a polling cell and empties it; other cells are left alone.
  static void StopPreviewPolling(CPVFrameWnd* cell);
  // Polls the group in the current tab's free cell; 0 without one, or when
  // that cell is set to the group already.
  int StartGroupPolling(const wchar_t* groupName);
  // Over every tab.
  bool FindGroupCell(const wchar_t* groupName);
  void StopGroupPolling(const wchar_t* groupName);
  void AddPollingChannel(const DevChannel& channel, const wchar_t* groupName);
  void RemovePollingChannel(int position, const wchar_t* groupName);
  void StopPollingOfDeletedGroups();
  void StopChannelViews(int devId, int channel, bool mainStream);
  void StopLinkageView(int devId, int channel, bool mainStream);
  // Opens the channel in the current tab as an alarm-linkage view.
  // The current pane's picture preview of the device.
  int OpenPictureChannel(int devId);
  int StopPictureChannel(int devId);
  int OpenLinkageChannel(int devId, int channel, const _GPSVehicleAlarm* alarm, const AlarmLinkSettings* link);
  void ToggleViewTitle();
  void CloseAllSound();
  void ResetPlayModes();
  void ResetDisplayRatios();
  void UpdateLayoutButtons();
  void ApplyDelayLimits();
  void UpdateFullScreenButtons();
  void ReloadRememberedChannels();
  void ResumeAllTabs();
  void SetDetachedLayout(bool detached);
  void ToggleFullScreen();
  // Every cell of every tab, for callers that act on all of them.
  template <class Visit>
  void ForEachCell(Visit visit) const;
  template <class Visit>
  void ForEachPane(Visit visit) const;
  // Closes every live cell of every tab; in JT/T 1078 mode a notice per pane first.
  void CloseAllForSilence();
  void CloseAllWithNotice(const CString& notice);

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void DrawBk(CDC* pDC) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void OnTabChanged();
  // The selected cell of the current tab with its live channel, or null.
  CPVFrameWnd* SelectedLiveCell(int* devId, int* channel) const;
  void ApplyColorToSelectedCell(const ColorParams& colour);
  // A pop-up tip, at most one per `interval` ms of the tick.
  static void ShowThrottledTip(DWORD* tick, DWORD interval, int textId);

  std::unique_ptr<CXTPExcelTabCtrl> m_pTabs;
  std::array<CDlgPaneView*, kMaxPanes> m_panes{};
  std::array<bool, kMaxPanes> m_resumePending{};
  int m_nPaneCount = 0;
  DWORD m_dwPtzTipTick = 0;
  DWORD m_dwColorTipTick = 0;
};

template <class Visit>
void CDlgPanePreview::ForEachPane(Visit visit) const {
  for (int i = 0; i < m_nPaneCount; ++i) {
    if (CDlgPaneView* pane = m_panes[static_cast<size_t>(i)]) visit(pane);
  }
}

template <class Visit>
void CDlgPanePreview::ForEachCell(Visit visit) const {
  for (int i = 0; i < m_nPaneCount; ++i) {
    CDlgPaneView* pane = m_panes[static_cast<size_t>(i)];
    if (pane == nullptr) continue;
    for (int k = 0; k < pane->GetCount(); ++k) {
      if (CPVFrameWnd* cell = pane->GetCell(k)) visit(cell);
    }
  }
}
