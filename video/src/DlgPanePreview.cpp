/*
 * Hosts a set of numbered tabs, each holding one CDlgPaneView with its grid of video cells, and
 * passes requests from the rest of the program on to the right tab. Opening a channel, PTZ, colour
 * and picture requests go to the tab on screen, while stopping a channel, ending a group's polling
 * and applying settings sweep all tabs. The pointer behind GetInstance() is valid from
 * OnInitDialog() until the window is destroyed, so callers test it for null. Until the tab control
 * exists there is no current pane, and requests that need one do nothing or return a zero result.
 * Sound is shared by the tabs: GiveSoundTo() silences the other cells before one player is opened.
 */
#include "DlgPanePreview.h"

#include <algorithm>
#include <commctrl.h>
#include <cstring>

#include "ColorParams.h"
#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DlgPaneColor.h"
#include "DlgPaneView.h"
#include "GpsRecords.h"
#include "LogWriter.h"
#include "PVFrameWnd.h"
#include "PVPolling.h"
#include "PVRealPlay.h"
#include "PVViewWnd.h"
#include "TrakonDlg.h"
#include "UIManager.h"
#include "VMgrDevice.h"
#include "VehicleBase.h"
#include "Language.h"
#include "XTPExcelTabCtrl.h"
#include "wirox.h"
#include "wirox_tasks.h"

namespace {

// Set in OnInitDialog() and cleared in OnDestroy() or the destructor, whichever runs first; null
// means there is no preview window to talk to.
CDlgPanePreview* g_pPreview = nullptr;
// "<vehicle>: no free window for <channels>; these channels were not opened."
constexpr int kUnopenedChannelsText = 16143;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgPanePreview, CDlgSkinPane)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgPanePreview::CDlgPanePreview(CWnd* pParent) : CDlgSkinPane(IDD, pParent) {
  // The count bounds every index into m_panes and m_resumePending, so it must stay within 1 and
  // kMaxPanes. A configured 0 gives one tab.
  m_nPaneCount = std::clamp(CConfigSelvoINI::GetInstance()->GetPaneViewMax(), 1, static_cast<int>(kMaxPanes));
}

// The tabs and panes go with the pane's window; their objects go here.
CDlgPanePreview::~CDlgPanePreview() {
  // Compared first, so that destroying one object does not clear the pointer of another that has
  // registered since.
  if (g_pPreview == this) g_pPreview = nullptr;
  m_pTabs.reset();
  for (CDlgPaneView* pane : m_panes) delete pane;
}

CDlgPanePreview* CDlgPanePreview::GetInstance() { return g_pPreview; }

// Closing comes first because CloseAllSound() also reaches this player when it sits in a preview
// cell; the other way round it would be silenced again at once. Without a preview window the
// player is still opened.
void CDlgPanePreview::GiveSoundTo(CPVPlay* player, int volume) {
  if (CDlgPanePreview* preview = GetInstance()) preview->CloseAllSound();
  player->OpenSound();
  player->SetVolume(volume);
}

BOOL CDlgPanePreview::OnInitDialog() {
  CDlgSkinPane::OnInitDialog();
  // Set before the panes are created, since their code looks the preview up through GetInstance().
  // The tab control does not exist yet, so GetCurrentPane() still gives null here.
  g_pPreview = this;
  for (int i = 0; i < m_nPaneCount; ++i) {
    auto* pane = new CDlgPaneView(this);
    pane->SetPaneNumber(i + 1);
    pane->Create(CDlgPaneView::IDD, this);
    m_panes[static_cast<size_t>(i)] = pane;
  }
  // Painting stays off while the tabs are built; what was held back is drawn by the RedrawWindow()
  // call after it is switched on again.
  SetRedraw(FALSE);
  CRect client;
  GetClientRect(&client);
  m_pTabs = std::make_unique<CXTPExcelTabCtrl>();
  m_pTabs->Create(WS_VISIBLE, client, this, IDC_TABS);
  for (int i = 0; i < m_nPaneCount; ++i) {
    CString caption;
    caption.Format(L"%d", i + 1);
    m_pTabs->InsertItem(i, caption, m_panes[static_cast<size_t>(i)]->GetSafeHwnd());
  }
  const int saved = CConfigSelvoINI::GetInstance()->GetCurSelTab();
  // The saved tab may come from a time with more tabs: with four tabs a saved 6 falls back to the
  // first one.
  m_pTabs->SetCurSel(saved >= 0 && saved < m_nPaneCount ? saved : 0);
  SetRedraw(TRUE);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  return TRUE;
}

void CDlgPanePreview::OnDestroy() {
  if (g_pPreview == this) g_pPreview = nullptr;
  CDlgSkinPane::OnDestroy();
}

void CDlgPanePreview::DrawBk(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  CUIManager::Instance().DrawPaneCamBk(pDC, client);
}

void CDlgPanePreview::OnSize(UINT nType, int cx, int cy) {
  CDlgSkinPane::OnSize(nType, cx, cy);
  // WM_SIZE can arrive before OnInitDialog() has made the tab control, hence both tests.
  if (m_pTabs && m_pTabs->GetSafeHwnd()) m_pTabs->MoveWindow(0, 0, cx, cy);
}

BOOL CDlgPanePreview::PreTranslateMessage(MSG* pMsg) {
  // Skipping the base class keeps Esc and Enter from ending the dialog, and FALSE lets the message
  // go on to the window it was meant for.
  if (IsDialogEscOrEnter(pMsg)) return FALSE;
  return CDlgSkinPane::PreTranslateMessage(pMsg);
}

BOOL CDlgPanePreview::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header != nullptr && header->idFrom == IDC_TABS && header->code == static_cast<UINT>(TCN_SELCHANGE)) {
    OnTabChanged();
    *pResult = 0;
    return TRUE;
  }
  return CDlgSkinPane::OnNotify(wParam, lParam, pResult);
}

// Runs after the selection has moved, so GetCurrentTab() is already the new tab. It silences the
// tab left behind, saves the choice, gives sound back to the new tab's selected cell if sound is
// on, and carries out a resume left waiting by ResumeAllTabs().
void CDlgPanePreview::OnTabChanged() {
  CloseAllSound();
  const int tab = GetCurrentTab();
  CConfigSelvoINI::GetInstance()->SetCurSelTab(tab);
  CDlgPaneView* pane = GetCurrentPane();
  if (pane == nullptr) return;
  CPVFrameWnd* cell = pane->GetSelectedCell();
  CPVPlay* player = cell != nullptr ? cell->GetCurrentPlayer() : nullptr;
  if (CTrakonDlg::IsSoundOn() && player != nullptr && !player->IsSoundOpen()) {
    player->OpenSound();
    player->SetVolume(100);
  }
  pane->UpdateSoundButton(CTrakonDlg::IsSoundOn());
  // The tab index is valid here because a non-null pane means GetPane() accepted it.
  if (m_resumePending[static_cast<size_t>(tab)]) {
    // Cleared before posting, so coming back to the tab later does not resume its channels a
    // second time. 32933 is the pane's resume-all command, and posting it lets the tab change
    // finish first.
    m_resumePending[static_cast<size_t>(tab)] = false;
    pane->PostMessageW(WM_COMMAND, 32933, 0);
  }
}

int CDlgPanePreview::GetCurrentTab() const { return m_pTabs ? m_pTabs->GetCurSel() : -1; }

// Choosing the tab already shown is ignored, which spares a needless closing and reopening of the
// sound. The follow-up work is called directly after the selection is set.
void CDlgPanePreview::SelectTab(int index) {
  if (!m_pTabs || index < 0 || index >= m_nPaneCount || index == GetCurrentTab()) return;
  m_pTabs->SetCurSel(index);
  OnTabChanged();
}

CDlgPaneView* CDlgPanePreview::GetPane(int index) const {
  return index >= 0 && index < m_nPaneCount ? m_panes[static_cast<size_t>(index)] : nullptr;
}

CDlgPaneView* CDlgPanePreview::GetCurrentPane() const { return m_pTabs ? GetPane(GetCurrentTab()) : nullptr; }

// The pane's own OpenChannel() takes offset before tag, the reverse of the order here. Returns 1
// when a cell was found and 0 otherwise.
int CDlgPanePreview::OpenChannel(int devId, int channel, bool mainStream, int tag, int offset) {
  CDlgPaneView* pane = GetCurrentPane();
  return pane != nullptr ? pane->OpenChannel(devId, channel, mainStream, offset, tag) : 0;
}

// Opens a vehicle's channels on the current tab and returns those that no cell shows at the end.
// With four visible free cells and channels 0 to 5, the result is 4 and 5 when covering is off.
// With covering on, 4 replaces 3 in the selected cell and 5 replaces 4, so the result is 3 and 4.
std::vector<int> CDlgPanePreview::OpenVehicleChannels(CVehicleBase* vehicle, bool mainStream, int mode) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  const int devId = vehicle->GetMainDevId();
  uint32_t videoLost = 0;
  if (const _GPSVehicleState* state = vehicle->GetGpsState()) {
    static_assert(sizeof(_GPSVehicleState) >= 60);
    // Four bytes are copied from offset 56 of the state, which is why the assertion asks for at
    // least 60. With no state the mask stays 0 and no channel is skipped.
    std::memcpy(&videoLost, reinterpret_cast<const char*>(state) + 56, sizeof(videoLost));
  }
  std::vector<int> wanted;
  int opened = 0;
  for (int channel = 0; channel < vehicle->GetChannelCount(); ++channel) {
    // Bit n stands for channel n, so a mask of 5 skips channels 0 and 2. The mask has 32 bits and
    // a shift by 32 or more is undefined, so higher channels are not filtered.
    if (config->IsShowNotLostVideoChannel() && channel < 32 && (videoLost & (1u << channel)) != 0) continue;
    wanted.push_back(channel);
    int shownIn = 0;
    // A channel already on screen is left running; it stays in the wanted list and passes the
    // check at the end.
    if (FindChannelWindow(devId, channel, mainStream, &shownIn)) continue;
    // The number opened so far goes along as the offset, which a detached pane uses to step on to
    // its next cell.
    if (OpenChannel(devId, channel, mainStream, mode, opened)) {
      ++opened;
    } else if (config->GetPreVideoCover()) {
      // A vehicle's channels never ask one by one: only a standing answer covers.
      PreviewInSelectedWindow(devId, channel, mainStream);
    }
  }
  // The channels may have gone to a later page: the operator is shown it.
  CDlgPaneView* pane = GetCurrentPane();
  if (opened > 0 && pane != nullptr) pane->ShowPageOf(pane->GetSelected());
  // Covering the selected cell again and again leaves only the last channel
  // there: what shows nowhere now was not opened, whichever way it went.
  std::vector<int> unopened;
  for (int channel : wanted) {
    int shownIn = 0;
    if (!FindChannelWindow(devId, channel, mainStream, &shownIn)) unopened.push_back(channel);
  }
  return unopened;
}

CString CDlgPanePreview::UnopenedChannelsText(CVehicleBase* vehicle, const std::vector<int>& channels) {
  CString names;
  for (int channel : channels) {
    if (!names.IsEmpty()) names += L", ";
    names += vehicle->GetChannelName(channel);
  }
  CString text;
  text.Format(LangText(kUnopenedChannelsText), vehicle->GetName().GetString(), names.GetString());
  return text;
}

// On success next receives the cell's index plus one; otherwise it is left untouched.
bool CDlgPanePreview::FindChannelWindow(int devId, int channel, bool mainStream, int* next) {
  CDlgPaneView* pane = GetCurrentPane();
  return pane != nullptr && pane->FindChannelWindow(devId, channel, mainStream, next);
}

int CDlgPanePreview::GetLastFoundTag() const {
  CDlgPaneView* pane = GetCurrentPane();
  return pane != nullptr ? pane->GetLastFoundTag() : 0;
}

// Replaces whatever the selected cell shows: a busy cell is stopped first, then the new channel
// starts there with tag 0.
void CDlgPanePreview::PreviewInSelectedWindow(int devId, int channel, bool mainStream) {
  CDlgPaneView* pane = GetCurrentPane();
  CPVFrameWnd* cell = pane != nullptr ? pane->GetSelectedCell() : nullptr;
  if (cell == nullptr) return;
  if (cell->IsBusy()) cell->OnMenuPreviewView();
  if (!CTrakonDlg::IsSoundOn() && CConfigSelvoINI::GetInstance()->GetSoundOpen() == 1) pane->ToggleSound();
  cell->PreviewVideo(devId, channel, mainStream, 0);
}

// Returns a cell only if it has a live preview channel, and then devId and channel are filled in.
// Callers must not use the two values after a null result.
CPVFrameWnd* CDlgPanePreview::SelectedLiveCell(int* devId, int* channel) const {
  CDlgPaneView* pane = GetCurrentPane();
  CPVFrameWnd* cell = pane != nullptr ? pane->GetSelectedCell() : nullptr;
  return cell != nullptr && cell->GetPreviewChannel(devId, channel) ? cell : nullptr;
}

void CDlgPanePreview::ShowThrottledTip(DWORD* tick, DWORD interval, int textId) {
  const DWORD now = GetTickCount();
  // The unsigned difference stays right when GetTickCount() wraps: from 0xFFFFFF00 to 0x100 gives
  // 512 ms. Each kind of tip has its own tick, so one does not hold back the other.
  if (now - *tick < interval) return;
  *tick = now;
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->ShowPopupTip(LangText(textId), LangText(31066));
}

// Returns 1 when the library took the request and 0 otherwise. The device's own answer comes later
// through CDlgPaneView::PtzReplyCallback(), so 1 does not mean that the camera has moved.
int CDlgPanePreview::SendPtz(int command, int parameter, int speed) {
  if (m_pTabs == nullptr) return 0;
  int devId = 0, channel = 0;
  CPVFrameWnd* cell = SelectedLiveCell(&devId, &channel);
  if (cell == nullptr) {
    ShowThrottledTip(&m_dwPtzTipTick, 5000, 37031);
    return 0;
  }
  // Mode 2 is what ResetPlayModes() uses for the real-time display setting, so the picture is
  // shown that way while the camera is steered.
  cell->GetLivePlayer()->SetStreamMode(2);
  // The device that shows the channel, which on a vehicle of several devices
  // need not be its main one.
  CDevBase* device = CVMgrDevice::GetInstance()->FindById(devId);
  if (device == nullptr) return 0;
  if (WIROX_MCSendPtz(device->GetIdno(), channel, command, speed, parameter, GetCurrentPane(),
                      &CDlgPaneView::PtzReplyCallback) != 0) {
    return 0;
  }
  // Commands 14 to 17 also change state that is kept on the device object, and this is done only
  // once the request has been accepted.
  if (command >= 14 && command <= 17) device->SetChannelState(command, channel);
  return 1;
}

void CDlgPanePreview::SetColorParams(const ColorParams* colour) {
  if (m_pTabs != nullptr && colour != nullptr) ApplyColorToSelectedCell(*colour);
  // Posted even when no cell took the colours, so that the colour pane is not left waiting for an
  // answer.
  if (HWND pane = CDlgPaneColor::GetNotifyWindow()) ::PostMessage(pane, WM_COLOR_APPLY_DONE, 0, 0);
}

void CDlgPanePreview::ApplyColorToSelectedCell(const ColorParams& colour) {
  int devId = 0, channel = 0;
  CPVFrameWnd* cell = SelectedLiveCell(&devId, &channel);
  if (cell == nullptr) {
    ShowThrottledTip(&m_dwColorTipTick, 1500, 38006);
    return;
  }
  CDevBase* device = CVMgrDevice::GetInstance()->FindById(devId);
  if (device != nullptr && cell->ShowsDevice(device->GetDevId())) {
    cell->GetLivePlayer()->SetColorParams(colour.brightness, colour.contrast, colour.saturation, colour.hue, 0);
  }
}

// ---- Group polling ---------------------------------------------------------------------------

void CDlgPanePreview::StopPreviewPolling(CPVFrameWnd* cell) {
  // Needs no preview object and does nothing for a cell that is not polling, so panes can call it
  // freely. The player is stopped while the cell is still in polling mode, and the mode is cleared
  // after that.
  if (cell == nullptr || cell->GetMode() != CELL_MODE_POLLING) return;
  CLogWriter* log = CLogWriter::GetInstance();
  log->LogText(2, L"CDlgPanePreview::StopPreviewPolling enter");
  cell->GetView()->GetVideo().ShowRetry(true);
  log->LogText(2, L"CDlgPanePreview::StopPreviewPolling A");
  cell->GetPollingPlayer()->StopPolling();
  log->LogText(2, L"CDlgPanePreview::StopPreviewPolling B");
  cell->SetPVModeNone();
  log->LogText(2, L"CDlgPanePreview::StopPreviewPolling C");
  cell->SetTitleText(L"");
  cell->Invalidate(FALSE);
  log->LogText(2, L"CDlgPanePreview::StopPreviewPolling leave");
}

int CDlgPanePreview::StartGroupPolling(const wchar_t* groupName) {
  CDlgPaneView* pane = GetCurrentPane();
  // FindFreeCell() gives -1 when no cell is free, which GetCell() turns into null, so a full tab
  // ends in the return of 0.
  CPVFrameWnd* cell = pane != nullptr ? pane->GetCell(pane->FindFreeCell()) : nullptr;
  if (cell == nullptr || cell->IsPollingGroup(groupName)) return 0;
  cell->StartGroupPolling(groupName);
  return 1;
}

bool CDlgPanePreview::FindGroupCell(const wchar_t* groupName) {
  bool found = false;
  int index = 0;
  // Once found is true the || skips the search in the remaining panes. The cell's index is not
  // passed on, just the fact that some tab polls the group.
  ForEachPane([&](CDlgPaneView* pane) { found = found || pane->FindGroupCell(groupName, &index); });
  return found;
}

void CDlgPanePreview::StopGroupPolling(const wchar_t* groupName) {
  CLogWriter::GetInstance()->Log(2, L"CDlgPanePreview::StopGroupPolling enter , %d", m_nPaneCount);
  ForEachPane([groupName](CDlgPaneView* pane) { pane->StopGroupPolling(groupName); });
  CLogWriter::GetInstance()->LogText(2, L"CDlgPanePreview::StopGroupPolling leave");
}

void CDlgPanePreview::AddPollingChannel(const DevChannel& channel, const wchar_t* groupName) {
  ForEachPane([&](CDlgPaneView* pane) { pane->AddPollingChannel(channel, groupName); });
}

// The position is the channel's place in the group, and the panes look it up there. The group must
// therefore still hold the channel when this is called.
void CDlgPanePreview::RemovePollingChannel(int position, const wchar_t* groupName) {
  ForEachPane([=](CDlgPaneView* pane) { pane->RemovePollingChannel(position, groupName); });
}

void CDlgPanePreview::StopPollingOfDeletedGroups() {
  ForEachPane([](CDlgPaneView* pane) { pane->StopPollingOfDeletedGroups(); });
}

// The final false keeps the channel remembered in its cell, so the operator can start it again.
void CDlgPanePreview::StopChannelViews(int devId, int channel, bool mainStream) {
  for (int i = 0; i < m_nPaneCount; ++i) {
    if (CDlgPaneView* pane = GetPane(i)) pane->StopChannelView(devId, channel, mainStream, false);
  }
}

int CDlgPanePreview::OpenPictureChannel(int devId) {
  CDlgPaneView* pane = GetCurrentPane();
  return pane != nullptr ? pane->OpenPictureChannel(devId) : 0;
}

int CDlgPanePreview::StopPictureChannel(int devId) {
  CDlgPaneView* pane = GetCurrentPane();
  return pane != nullptr ? pane->StopPictureChannel(devId) : 0;
}

int CDlgPanePreview::OpenLinkageChannel(int devId, int channel, const _GPSVehicleAlarm* alarm,
                                        const AlarmLinkSettings* link) {
  CDlgPaneView* pane = GetCurrentPane();
  return pane != nullptr ? pane->OpenLinkageChannel(devId, channel, alarm, link) : 0;
}

// Goes through all tabs, because the operator may have changed tabs since OpenLinkageChannel()
// used the current one.
void CDlgPanePreview::StopLinkageView(int devId, int channel, bool mainStream) {
  for (int i = 0; i < m_nPaneCount; ++i) {
    if (CDlgPaneView* pane = GetPane(i)) pane->StopLinkageView(devId, channel, mainStream);
  }
}

void CDlgPanePreview::ToggleViewTitle() {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  config->SetShowViewTitle(config->IsShowViewTitle() ? 0 : 1);
  ForEachCell([](CPVFrameWnd* cell) { cell->RecalcLayout(); });
}

void CDlgPanePreview::CloseAllSound() {
  ForEachCell([](CPVFrameWnd* cell) {
    if (CPVPlay* player = cell->GetCurrentPlayer()) player->CloseSound();
  });
}

void CDlgPanePreview::ResetPlayModes() {
  // View mode 0 is the real-time choice of the pane's menu and becomes stream mode 2; the fluent
  // choice becomes 3.
  const int mode = CConfigSelvoINI::GetInstance()->GetViewMode() == 0 ? 2 : 3;
  ForEachCell([mode](CPVFrameWnd* cell) { cell->GetLivePlayer()->SetStreamMode(mode); });
}

void CDlgPanePreview::ResetDisplayRatios() {
  ForEachCell([](CPVFrameWnd* cell) {
    if (cell->GetView() != nullptr) cell->GetView()->ResizeVideo();
  });
}

void CDlgPanePreview::UpdateLayoutButtons() {
  for (int i = 0; i < m_nPaneCount; ++i) {
    if (CDlgPaneView* pane = GetPane(i)) pane->UpdateLayoutButtons();
  }
}

void CDlgPanePreview::ApplyDelayLimits() {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // The settings are in seconds and the player takes milliseconds, so limits of 1 and 3 become
  // 1000 and 3000.
  const int minMs = config->GetDelayMinSec() * 1000, maxMs = config->GetDelayMaxSec() * 1000;
  ForEachCell([minMs, maxMs](CPVFrameWnd* cell) { cell->GetLivePlayer()->SetDelayTime(minMs, maxMs); });
}

void CDlgPanePreview::UpdateFullScreenButtons() {
  for (int i = 0; i < m_nPaneCount; ++i) {
    if (CDlgPaneView* pane = GetPane(i)) pane->UpdateFullScreenButton();
  }
}

void CDlgPanePreview::ReloadRememberedChannels() {
  for (int i = 0; i < m_nPaneCount; ++i) {
    if (CDlgPaneView* pane = GetPane(i)) pane->ReloadRememberedChannels();
  }
}

// Resumes the tab on screen now and leaves the others until they are first shown. With four tabs
// and tab 1 current, tabs 0, 2 and 3 are flagged, and OnTabChanged() clears each flag as it
// resumes that tab.
void CDlgPanePreview::ResumeAllTabs() {
  const int current = GetCurrentTab();
  for (int i = 0; i < m_nPaneCount; ++i) m_resumePending[static_cast<size_t>(i)] = i != current;
  if (CDlgPaneView* pane = GetCurrentPane()) pane->PostMessageW(WM_COMMAND, 32933, 0);
}

void CDlgPanePreview::SetDetachedLayout(bool detached) {
  for (int i = 0; i < m_nPaneCount; ++i) {
    if (CDlgPaneView* pane = GetPane(i)) pane->SetDetached(detached);
  }
}

void CDlgPanePreview::ToggleFullScreen() {
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->ToggleMaximize();
}

// The notice tells the operator that the TCP connection was lost and the video is being closed.
void CDlgPanePreview::CloseAllForSilence() { CloseAllWithNotice(L"TCP连接断开，关闭视频"); }

void CDlgPanePreview::CloseAllWithNotice(const CString& text) {
  const bool notice = CConfigSelvoINI::GetInstance()->IsOpenDbMenu() != 0;
  for (int i = 0; i < m_nPaneCount; ++i) {
    CDlgPaneView* pane = GetPane(i);
    if (pane == nullptr) continue;
    if (notice) {
      // This shows a message box for each tab with busy cells and waits for the answer before that
      // tab's video stops.
      pane->StopAllCellsWithNotice(text);
    } else {
      pane->StopAllCells();
    }
  }
}
