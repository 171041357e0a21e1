/*
 * Runs one video cell: a title bar and a view that show a live channel, a polled channel group, a
 * still picture or nothing. m_nMode says which, and m_pCurPlayer points to the live or polling
 * player in use; both change together when a player starts or the cell is emptied. A new start
 * needs an empty cell, so the current player is stopped and SetPVModeNone called beforehand. Texts
 * and stream failures may come from other threads and are posted to the window, whose handlers do
 * the drawing. Menu choices arrive in OnCommand.
 */
#include "PVFrameWnd.h"

#include <iterator>
#include <memory>

#include <mmsystem.h>

#include "CellWindows.h"
#include "DlgSkinPane.h"
#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DevCtrlMgr.h"
#include "DlgDBColor.h"
#include "DlgPaneDev.h"
#include "DlgPaneEvent.h"
#include "DlgPanePreview.h"
#include "DlgPanePtz.h"
#include "DlgPaneView.h"
#include "DlgSubTitleOverLap.h"
#include "DlgViewMgr.h"
#include "DlgVoIP.h"
#include "LogWriter.h"
#include "MenuCommandIds.h"
#include "MenuManager.h"
#include "MsgTip.h"
#include "MgrChannelGroup.h"
#include "PVPolling.h"
#include "PVRealPlay.h"
#include "PicturePlay.h"
#include "PicturePlayback.h"
#include "PVTitleWnd.h"
#include "PVViewWnd.h"
#include "SnapshotPictureInfo.h"
#include "TimeHelpers.h"
#include "TrakonDlg.h"
#include "UIManager.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "VideoDataRecv.h"
#include "VideoRecord.h"
#include "Language.h"
#include "VoiceMonitor.h"
#include "WaitCursor.h"
#include "strell.h"

namespace {

enum : UINT {
  ID_CELL_CLOSE = 32818,
  ID_CELL_SOUND_ON = 32819,
  ID_CELL_SNAPSHOT = 32820,
  ID_CELL_OPEN_VEHICLE = 32836,
  ID_CELL_CLOSE_DEVICE = 32837,
  ID_CELL_SOUND_OFF = 32870,
  ID_CELL_PAGE_DOWN = 32775,
  ID_CELL_PAGE_UP = 32777,
  ID_CELL_RECORD = 32880,
  ID_CELL_RECORD_STOP = 32882,
  ID_CELL_RATIO_FILL = 32910,
  ID_CELL_RATIO_16_9 = 32911,
  ID_CELL_RATIO_4_3 = 32912,
  ID_CELL_MODE_REALTIME = 32913,
  ID_CELL_MODE_FLUENT = 32914,
  ID_CELL_TITLE = 32961,
  // First of sixteen consecutive ids, one for each channel; OnCommand subtracts this one to get
  // the channel number.
  ID_CELL_CHANNEL_FIRST = 32972,
  ID_CELL_CHANNEL_LAST = 32987,
  ID_CELL_VIEW_MANAGER = 32824,
  ID_CELL_POLLING = 32823,
  ID_CELL_COLOR = 33316,
  ID_CELL_SUBTITLE = 33317,
  ID_CELL_CLEAR_ALARM = 33142,
};

constexpr int kChannelFailedEvent = 104;
constexpr int kMaxManualRecords = 64;
constexpr int kCellMenu = 135;
// Position of the submenu inside the menu resource. ShowContextMenu empties it and fills it again
// at each opening.
constexpr int kCellSubMenu = 7;

// Why a stream ended, as the cell and the event pane say it.
int StreamEndText(int code) {
  switch (code) {
    case STRELL_REAL_MSG_USR_NORIGHT: return 16004;
    case STRELL_REAL_MSG_DEV_OFFLINE: return 16034;
    case STRELL_REAL_MSG_REFUSED: return 16035;
    case STRELL_REAL_MSG_CHAN_FAILED: return 16036;
    case STRELL_REAL_MSG_CLOSED: return 16038;
    // Codes without a text of their own end here, STRELL_REAL_MSG_LOST among them.
    default: return 16033;
  }
}

// The insert helpers write at pos and move it on, so the order of the calls is the order of the
// menu.
void InsertSeparator(CMenu* menu, int& pos) { menu->InsertMenuW(pos++, MF_BYPOSITION | MF_SEPARATOR, 0, L""); }

void InsertItem(CMenu* menu, int& pos, UINT id, int textId, bool checked = false) {
  menu->InsertMenuW(pos++, MF_BYPOSITION | MF_STRING | (checked ? MF_CHECKED : 0), id, LangText(textId));
}

void InsertPopup(CMenu* menu, int& pos, CMenu& popup, int textId) {
  // Detach hands the popup to the parent menu, which destroys it. Without it the CMenu destructor
  // would destroy the popup while the menu still shows it.
  menu->InsertMenuW(pos++, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), LangText(textId));
}

}  // namespace

BEGIN_MESSAGE_MAP(CPVFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_MESSAGE(WM_CELL_CHAN_FAILED, CPVFrameWnd::OnMsgChanRealFailed)
ON_MESSAGE(WM_CELL_TITLE_TEXT, CPVFrameWnd::OnMsgTitleText)
ON_MESSAGE(WM_CELL_VIDEO_TEXT, CPVFrameWnd::OnMsgVideoText)
END_MESSAGE_MAP()

CPVFrameWnd::CPVFrameWnd(CDlgPaneView* pane) : m_pPane(pane) {}

// The title and view go with the cell's window; their objects go here.
CPVFrameWnd::~CPVFrameWnd() {
  // Destroying the window runs OnDestroy, which stops and frees the players, so it has to happen
  // while the members are still intact.
  if (GetSafeHwnd()) DestroyWindow();
  delete m_pTitle;
  delete m_pView;
  delete m_pSubtitleDlg;
  delete m_pColorDlg;
}

BOOL CPVFrameWnd::Create(CWnd* parent, UINT id) {
  // CS_DBLCLKS is what makes Windows send double clicks to the cell. The window starts with no
  // size; the children are placed when OnSize comes.
  return CWnd::Create(AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)), L"",
                      WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

// A cell without a pane counts as a preview cell.
int CPVFrameWnd::GetViewKind() const { return m_pPane != nullptr ? m_pPane->GetViewKind() : VIEW_KIND_PREVIEW; }

int CPVFrameWnd::GetPaneNumber() const { return m_pPane != nullptr ? m_pPane->GetPaneNumber() : 0; }

// Null until OnCreate has made the view, so callers have to test it.
HWND CPVFrameWnd::GetVideoHwnd() const { return m_pView != nullptr ? m_pView->GetVideo().GetSafeHwnd() : nullptr; }

// The title and view are created before the closing SetTitleText, because the message it posts is
// handled with both of them. Returning -1 makes the creation of the window fail.
int CPVFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_pTitle = new CPVTitleWnd;
  m_pTitle->Create(this, IDC_TITLE, this);
  m_pView = new CPVViewWnd;
  m_pView->Create(this, IDC_VIEW, this);
  m_pView->SetSelected(false);
  m_pLivePlayer = new CPVRealPlay;
  m_pLivePlayer->SetCell(this);
  m_pPollingPlayer = new CPVPolling;
  m_pPollingPlayer->SetCell(this);
  m_pPicturePlay = new CPicturePlay;
  m_pPicturePlay->SetOwner(this);
  m_pPictureHolder = new CPicturePlayback;
  SetTitleText(L"");
  return 0;
}

// Switches the mode and the picture and leaves the players and m_pCurPlayer as they are; nothing
// is stopped here.
void CPVFrameWnd::ShowPicture(const wchar_t* path) {
  m_nMode = CELL_MODE_PICTURE;
  m_pPictureHolder->LoadPicture(path);
  if (HWND video = GetVideoHwnd()) ::InvalidateRect(video, nullptr, FALSE);
}

void CPVFrameWnd::OnDestroy() {
  if (m_pLivePlayer != nullptr) {
    // WM_DESTROY reaches the cell before its children, so the video window still exists while the
    // player stops.
    m_pLivePlayer->StopPlay();
    delete m_pLivePlayer;
    m_pLivePlayer = nullptr;
  }
  if (m_pPollingPlayer != nullptr) {
    m_pPollingPlayer->StopPlay();
    delete m_pPollingPlayer;
    m_pPollingPlayer = nullptr;
  }
  delete m_pPicturePlay;
  m_pPicturePlay = nullptr;
  delete m_pPictureHolder;
  m_pPictureHolder = nullptr;
  // This pointer borrows one of the two players deleted above, so it is cleared and not deleted.
  m_pCurPlayer = nullptr;
  m_nMode = CELL_MODE_EMPTY;
  for (CWnd* popup : {static_cast<CWnd*>(m_pSubtitleDlg), static_cast<CWnd*>(m_pColorDlg)}) {
    // Only the windows go here; the dialog objects are deleted in the destructor.
    if (popup != nullptr && popup->GetSafeHwnd()) popup->DestroyWindow();
  }
  CWnd::OnDestroy();
}

void CPVFrameWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  RecalcLayout();
}

void CPVFrameWnd::RecalcLayout() {
  // A size message can come before OnCreate has made the view.
  if (!GetSafeHwnd() || m_pView == nullptr || !m_pView->GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const bool titles = CConfigSelvoINI::GetInstance()->IsShowViewTitle() != 0;
  HDWP batch = ::BeginDeferWindowPos(2);
  const UINT flags = SWP_NOACTIVATE | SWP_NOZORDER;
  batch = ::DeferWindowPos(batch, m_pTitle->GetSafeHwnd(), nullptr, client.left, client.top, client.Width(),
                           titles ? kTitleHeight : kHiddenTitleHeight, flags);
  // A shown title and the view share one row of pixels, as the view starts at kTitleHeight - 1.
  const int viewTop = client.top + (titles ? kTitleHeight - 1 : kHiddenTitleHeight);
  // In a cell lower than its title the view gets height 0 instead of a negative one. Moving both
  // windows in one batch avoids a half-finished layout on the screen.
  batch = ::DeferWindowPos(batch, m_pView->GetSafeHwnd(), nullptr, client.left, viewTop, client.Width(),
                           std::max(0, static_cast<int>(client.bottom) - viewTop), flags | SWP_SHOWWINDOW);
  ::EndDeferWindowPos(batch);
}

// OnPaint draws the background through a memory bitmap; erasing it first would flicker.
BOOL CPVFrameWnd::OnEraseBkgnd(CDC*) { return FALSE; }

void CPVFrameWnd::OnPaint() {
  PaintThroughMemory(this, CSize(), [this](CDC* memory, const CRect&) {
    CUIManager::Instance().DrawPVFrameWndBk(memory, this);
  });
}

BOOL CPVFrameWnd::PreTranslateMessage(MSG* pMsg) {
  // FALSE lets the key go on to normal dispatch, while the base class does not get to translate
  // it.
  if (IsDialogEscOrEnter(pMsg)) return FALSE;
  return CWnd::PreTranslateMessage(pMsg);
}

// ---- Starting and stopping -------------------------------------------------------------------

int CPVFrameWnd::PreviewVideo(int devId, int channel, bool mainStream, int tag, int) {
  // A busy cell is refused with 0. A result of 1 says that the cell was empty and the start was
  // tried, not that it worked; the mode tells that.
  if (m_nMode != CELL_MODE_EMPTY) return 0;
  if (m_pLivePlayer->PreviewVideo(devId, channel, mainStream ? 1 : 0, tag)) {
    BecomeLive();
    FollowPreviewSound();
    m_pLivePlayer->UpdateTitle(devId, channel, nullptr);
  }
  if (m_pPane != nullptr) m_pPane->ForgetChannelElsewhere(m_nIndex, devId, channel, mainStream);
  return 1;
}

// The steps shared by each successful start of the live player, so call it only after PreviewVideo
// of the player returned true. The pane is told last, when mode and player already agree.
void CPVFrameWnd::BecomeLive() {
  ForgetIdleReason();
  m_pView->GetVideo().ShowRetry(false);
  m_pView->GetVideo().SetHasVideo(true);
  m_pTitle->SetFlowDisplay(true);
  m_pCurPlayer = m_pLivePlayer;
  m_nMode = CELL_MODE_LIVE;
  if (m_pPane != nullptr) m_pPane->UpdateTalkButton();
}

// A cell that is not the selected one, or that starts while the preview's
// sound is off, ends silent.
void CPVFrameWnd::FollowPreviewSound() {
  const bool selected = m_pPane != nullptr && m_pPane->GetSelected() == m_nIndex;
  // Sound belongs to the selected cell: with sound on and cell 2 selected, a start in cell 3 takes
  // the silent path below.
  if (CTrakonDlg::IsSoundOn() && selected) {
    if (!m_pLivePlayer->IsSoundOpen()) {
      CDlgPanePreview::GiveSoundTo(m_pLivePlayer, 100);
    }
    return;
  }
  if (!m_pLivePlayer->IsSoundOpen()) {
    CDlgPanePreview::GiveSoundTo(m_pLivePlayer, 100);
  }
  m_pLivePlayer->CloseSound();
}

// Closes whatever the cell shows; the close command, failures, channel switches and the auto-close
// timeout all come through here. The player is stopped according to m_nMode, so this has to
// precede ClearView, which resets the mode. The live player object stays and still knows its
// device and channel for the idle text and for ReopenLastChannel.
void CPVFrameWnd::OnMenuPreviewView() {
  CLogWriter::GetInstance()->Log(1, L"CPVFrameWnd::OnMenuPreviewView...");
  CWaitCursor wait;
  m_pView->GetVideo().ShowRetry(true);
  if (m_nMode == CELL_MODE_LIVE) m_pLivePlayer->StopVideo();
  if (m_nMode == CELL_MODE_POLLING) CDlgPanePreview::StopPreviewPolling(this);
  ClearView();
}

// Leaves the cell blank after a deliberate close. The flag matters as well as the cleared text: a
// title message handled later goes through IdleText, which returns nothing while it is set.
void CPVFrameWnd::ShowClosed() {
  m_strIdleReason.Empty();
  m_bClosedByOperator = true;
  m_pView->GetVideo().SetText(L"");
}

void CPVFrameWnd::ForgetIdleReason() {
  m_strIdleReason.Empty();
  m_bClosedByOperator = false;
}

// Title "Truck 7" with reason "Offline" gives "Truck 7 - Offline"; when one of them is empty the
// other stands alone.
CString CPVFrameWnd::IdleText(const CString& title) const {
  if (m_bClosedByOperator) return CString();
  if (m_strIdleReason.IsEmpty()) return title;
  if (title.IsEmpty()) return m_strIdleReason;
  return title + L" - " + m_strIdleReason;
}

// Resets the bookkeeping only. A running player has to be stopped before, since the pointer to it
// is dropped here.
void CPVFrameWnd::SetPVModeNone() {
  CLogWriter* log = CLogWriter::GetInstance();
  log->Log(1, L"CPVFrameWnd::SetPVModeNone Enter");
  if (m_pTitle != nullptr) m_pTitle->SetFlowDisplay(false);
  log->Log(1, L"CPVFrameWnd::SetPVModeNone A");
  m_pCurPlayer = nullptr;
  m_nMode = CELL_MODE_EMPTY;
  if (m_pPane != nullptr) m_pPane->UpdateTalkButton();
  log->Log(1, L"CPVFrameWnd::SetPVModeNone Leave");
}

void CPVFrameWnd::ClearView() {
  m_pView->GetVideo().SetHasVideo(false);
  m_bAlarmMark = 0;
  RepaintTitleAndView();
  SetPVModeNone();
  // Comes after the mode is reset, because OnMsgTitleText writes the text into the video area only
  // for an empty cell.
  RefreshIdleText();
  Invalidate(FALSE);
}

void CPVFrameWnd::RefreshIdleText() {
  if (m_pLivePlayer != nullptr) m_pLivePlayer->UpdateTitle(m_pLivePlayer->GetDevId(), m_pLivePlayer->GetChannelNo(), nullptr);
}

void CPVFrameWnd::RepaintTitleAndView() {
  if (m_pTitle == nullptr || m_pView == nullptr) return;
  m_pTitle->Invalidate(FALSE);
  m_pView->Invalidate(FALSE);
}

void CPVFrameWnd::ReopenLastChannel() {
  if (m_nMode != CELL_MODE_EMPTY) return;
  CWaitCursor wait;
  // Stream type 0 is the main stream but the player takes a flag, so type 0 becomes 1 and type 1
  // becomes 0. Device and channel are those the player held last.
  const int played = m_pLivePlayer->PreviewVideo(m_pLivePlayer->GetDevId(), m_pLivePlayer->GetChannelNo(),
                                                 m_pLivePlayer->GetStreamType() == 0 ? 1 : 0, 0);
  m_pLivePlayer->SetOpenTick(GetTickCount());
  if (!played) return;
  if (m_pPane != nullptr) m_pPane->SelectCell(m_nIndex);
  BecomeLive();
  if (CTrakonDlg::IsSoundOn() && !m_pLivePlayer->IsSoundOpen()) {
    CDlgPanePreview::GiveSoundTo(m_pLivePlayer, 100);
  }
  RefreshIdleText();
}

void CPVFrameWnd::SwitchChannel(int newChannel) {
  int devId = 0, channel = 0;
  // The device is read before the close below. A cell that is neither live nor polling gives no
  // channel, and choosing the channel already shown changes nothing.
  if (!GetPreviewChannel(&devId, &channel) || newChannel == channel) return;
  OnMenuPreviewView();
  // When the new channel does not start, the cell stays empty, as the old one is already closed.
  if (!m_pLivePlayer->PreviewVideo(devId, newChannel, CConfigSelvoINI::GetInstance()->GetDragMainStream(), 0)) return;
  if (m_pPane != nullptr) m_pPane->SelectCell(m_nIndex);
  BecomeLive();
  if (CTrakonDlg::IsSoundOn() && !m_pLivePlayer->IsSoundOpen()) {
    CDlgPanePreview::GiveSoundTo(m_pLivePlayer, 100);
  } else if (!CTrakonDlg::IsSoundOn() && CConfigSelvoINI::GetInstance()->GetSoundOpen() && m_pPane != nullptr) {
    m_pPane->ToggleSound();
  }
  RefreshIdleText();
}

// Opens a channel unless it is already on show. This cell showing it live needs no action, and
// another cell showing it yields a tip with the window number. Both checks come before the stop,
// so a refused request does not cost the operator the current picture.
void CPVFrameWnd::OpenChannelChecked(int devId, int channel) {
  CWaitCursor wait;
  if (CVMgrDevice::GetInstance()->FindById(devId) == nullptr) return;
  if (m_pPane != nullptr) m_pPane->SelectCell(m_nIndex);
  const bool mainStream = CConfigSelvoINI::GetInstance()->GetDragMainStream() != 0;
  if (m_nMode == CELL_MODE_LIVE && ShowsChannel(devId, channel, mainStream)) return;
  int shownIn = 0;
  if (m_pPane != nullptr && m_pPane->FindChannelWindow(devId, channel, mainStream, &shownIn)) {
    CString text;
    text.Format(LangText(16047), shownIn);
    ShowMsgTip(text, L"", 0);
    return;
  }
  // PreviewVideo refuses a cell that is not empty, so the old player is stopped and the mode reset
  // first.
  if (m_nMode != CELL_MODE_EMPTY && m_pCurPlayer != nullptr) {
    m_pCurPlayer->StopPlay();
    SetPVModeNone();
  }
  PreviewVideo(devId, channel, mainStream, 0);
}

// The result tells whether the channel is on show now. An empty cell returns false but still fills
// in the last live channel; a picture cell leaves both outputs untouched.
bool CPVFrameWnd::GetPreviewChannel(int* devId, int* channel) {
  if (m_nMode == CELL_MODE_PICTURE) return false;
  if (m_nMode == CELL_MODE_POLLING) return m_pPollingPlayer->GetChannel(devId, channel) != 0;
  *devId = m_pLivePlayer->GetDevId();
  *channel = m_pLivePlayer->GetChannelNo();
  return m_nMode == CELL_MODE_LIVE;
}

void CPVFrameWnd::StartGroupPolling(const wchar_t* groupName) {
  ChannelGroup* group = CMgrChannelGroup::GetInstance()->FindGroup(groupName);
  // An unknown or empty group leaves the running picture alone.
  if (group == nullptr || group->IsEmpty()) return;
  if (m_nMode != CELL_MODE_EMPTY && m_pCurPlayer != nullptr) {
    m_pCurPlayer->StopPlay();
    SetPVModeNone();
  }
  // With a single channel there is nothing to rotate, so it opens as a normal live view and the
  // mode becomes live, not polling.
  if (group->channels.size() == 1) {
    const DevChannel only = group->channels.front();
    OpenChannelChecked(only.nDevId, only.nChannel);
    return;
  }
  m_pPollingPlayer->StartGroupPolling(groupName);
  m_pCurPlayer = m_pPollingPlayer;
  m_nMode = CELL_MODE_POLLING;
  if (m_pPane != nullptr) m_pPane->UpdateTalkButton();
}

bool CPVFrameWnd::IsPollingGroup(const wchar_t* groupName) { return m_pPollingPlayer->IsPollingGroup(groupName); }

// Compares with what the live player holds, which outlasts a stop, so callers check the mode too.
// Type 0 is the main stream and each other type counts as a substream.
bool CPVFrameWnd::ShowsChannel(int devId, int channel, bool mainStream) const {
  if (m_pLivePlayer == nullptr || m_pLivePlayer->GetDevId() != devId || m_pLivePlayer->GetChannelNo() != channel) {
    return false;
  }
  return mainStream ? m_pLivePlayer->GetStreamType() == 0 : m_pLivePlayer->GetStreamType() != 0;
}

bool CPVFrameWnd::ShowsDevice(int devId) const { return m_pLivePlayer != nullptr && m_pLivePlayer->GetDevId() == devId; }

// ---- Texts from any thread -------------------------------------------------------------------

DWORD CPVFrameWnd::StampText(CMutexLock* lock, CString* field, DWORD* stamp, const wchar_t* text) {
  // Text and stamp change under one lock, and the posted message carries just the stamp. Of two
  // texts set at ticks 5000 and 5040, the message with 5000 no longer matches and is dropped, so
  // the newer text is drawn once.
  CAutoLock guard(lock);
  *field = text != nullptr ? text : L"";
  *stamp = GetTickCount();
  return *stamp;
}

// Can be called from a stream thread, as it stores and posts without touching the title window.
// Null clears the text.
void CPVFrameWnd::SetTitleText(const wchar_t* text) {
  const DWORD stamp = StampText(&m_textLock, &m_strTitleText, &m_dwTitleTextStamp, text);
  ::PostMessageW(GetSafeHwnd(), WM_CELL_TITLE_TEXT, stamp, 0);
}

void CPVFrameWnd::SetVideoText(const wchar_t* text) {
  const DWORD stamp = StampText(&m_textLock, &m_strVideoText, &m_dwVideoTextStamp, text);
  ::PostMessageW(GetSafeHwnd(), WM_CELL_VIDEO_TEXT, stamp, 0);
}

void CPVFrameWnd::ClearVideoTextIfShown() {
  DWORD stamp = 0;
  {
    CAutoLock guard(&m_textLock);
    // With no text stored nothing is posted, so frequent calls do not fill the message queue.
    if (m_strVideoText.IsEmpty()) return;
    m_strVideoText.Empty();
    stamp = m_dwVideoTextStamp = GetTickCount();
  }
  ::PostMessageW(GetSafeHwnd(), WM_CELL_VIDEO_TEXT, stamp, 0);
}

// Returns the text set last, which may still be waiting to be drawn.
CString CPVFrameWnd::GetTitleText() {
  CAutoLock guard(&m_textLock);
  return m_strTitleText;
}

// The player travels only as a number: OnMsgChanRealFailed ignores it and uses m_pLivePlayer, so a
// player deleted meanwhile is not touched.
void CPVFrameWnd::PostChanFailed(CPVPlay* player, int code) {
  ::PostMessageW(GetSafeHwnd(), WM_CELL_CHAN_FAILED, reinterpret_cast<WPARAM>(player), code);
}

LRESULT CPVFrameWnd::OnMsgVideoText(WPARAM wParam, LPARAM) {
  CString text;
  {
    CAutoLock guard(&m_textLock);
    if (static_cast<DWORD>(wParam) != m_dwVideoTextStamp) return 0;
    // Copied under the lock and drawn after its release, so that a thread setting a text does not
    // wait for the drawing.
    text = m_strVideoText;
  }
  m_pView->GetVideo().SetText(text);
  return 0;
}

LRESULT CPVFrameWnd::OnMsgTitleText(WPARAM wParam, LPARAM) {
  CString text;
  {
    CAutoLock guard(&m_textLock);
    if (static_cast<DWORD>(wParam) != m_dwTitleTextStamp) return 0;
    text = m_strTitleText;
  }
  // The mode at the time of handling decides where the text goes: into the video area for an empty
  // cell, into the title with a prefix for polling, and unchanged into the title for the other
  // modes.
  switch (m_nMode) {
    case CELL_MODE_EMPTY:
      m_pTitle->SetTitleText(CString());
      m_pView->GetVideo().SetText(IdleText(text));
      break;
    case CELL_MODE_POLLING:
      m_pTitle->SetTitleText(text.IsEmpty() ? CString() : LangText(16119) + text);
      break;
    default:
      m_pTitle->SetTitleText(text);
  }
  return 0;
}

// Reports the failure in the event pane and as a popup tip, then closes the cell. A lost stream is
// reported as well but keeps its cell.
LRESULT CPVFrameWnd::OnMsgChanRealFailed(WPARAM, LPARAM lParam) {
  CLogWriter::GetInstance()->Log(1, L"CPVFrameWnd::OnMsgChanRealFailed");
  const int code = static_cast<int>(lParam);
  const CString reason = LangText(StreamEndText(code));
  if (CDevBase* device = CVMgrDevice::GetInstance()->FindById(m_pLivePlayer->GetDevId())) {
    CString text;
    text.Format(L"%s(%s):%s", device->GetVehicleName().GetString(),
                device->GetChannelName(m_pLivePlayer->GetChannelNo()).GetString(), reason.GetString());
    CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
    if (events != nullptr) {
      _tagEventInfo* row = CDlgPaneEvent::EventPool().Get();
      row->nType = kChannelFailedEvent;
      row->nAlarm = 1;
      row->strText = text;
      GetLocalTime(&row->Time);
      // A posted row belongs to the event pane. If posting fails it goes back to the pool here, or
      // it would be lost to it.
      if (!::PostMessageW(events->GetSafeHwnd(), WM_PANE_EVENT_ADD, reinterpret_cast<WPARAM>(row), 0)) {
        CDlgPaneEvent::EventPool().Release(row);
      }
    }
    if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->ShowPopupTip(text, LangText(31066));
  }
  // A lost stream comes back by itself; its player says so meanwhile.
  if (code == STRELL_REAL_MSG_LOST) return 0;
  OnMenuPreviewView();
  if (code == STRELL_REAL_MSG_CLOSED) {
    ShowClosed();
  } else {
    // Set after the close and followed by a second refresh, because the refresh inside ClearView
    // ran without the reason.
    m_strIdleReason = reason;
    RefreshIdleText();
  }
  return 0;
}

// ---- Mouse, menu and commands ----------------------------------------------------------------

void CPVFrameWnd::OnViewClicked() {
  if (m_pPane != nullptr) m_pPane->SelectCell(m_nIndex);
  if (m_pLivePlayer == nullptr) return;
  // Both stay 0 for an unknown device, so the PTZ pane does not go on showing the state of the
  // cell selected before.
  int light = 0, wiper = 0;
  if (CDevBase* device = CVMgrDevice::GetInstance()->FindById(m_pLivePlayer->GetDevId())) {
    light = device->GetChannelState(0, m_pLivePlayer->GetChannelNo());
    wiper = device->GetChannelState(1, m_pLivePlayer->GetChannelNo());
    // Only a live cell moves the selection in the event pane; an idle one still remembers its last
    // device, which should not change the list.
    CDlgPaneEvent* events = m_nMode == CELL_MODE_LIVE ? CDlgPaneEvent::GetInstance() : nullptr;
    if (events != nullptr) {
      if (CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(m_pLivePlayer->GetDevId())) {
        events->SelectVehicle(vehicle->GetId());
      }
    }
  }
  if (CDlgPanePtz* ptz = CDlgPanePtz::GetPane()) ptz->SetLightWiperState(light, wiper);
}

// Builds the menu for the state of the cell at the moment of the click. The cell is the owner of
// the menu, so the choice arrives in its OnCommand.
void CPVFrameWnd::ShowContextMenu() {
  CMenu resource;
  if (!resource.LoadMenuW(kCellMenu)) return;
  CMenu* menu = resource.GetSubMenu(kCellSubMenu);
  if (menu == nullptr) return;
  while (menu->GetMenuItemCount() > 0) menu->DeleteMenu(0, MF_BYPOSITION);
  int pos = 0;
  // Present after a close, as OnMenuPreviewView turns the retry display on and BecomeLive turns it
  // off.
  if (m_pView->GetVideo().IsRetryVisible()) {
    InsertItem(menu, pos, ID_CELL_OPEN_VEHICLE, 84601);
    InsertSeparator(menu, pos);
  }
  // Selected before the menu opens, so that commands that act through the pane apply to the
  // clicked cell.
  if (m_pPane != nullptr) m_pPane->SelectCell(m_nIndex);
  if (m_nMode == CELL_MODE_EMPTY || m_nMode == CELL_MODE_POLLING) {
    AddPollingItems(menu, pos);
  } else if (m_pCurPlayer != nullptr) {
    m_pCurPlayer->AddMenuItems(menu, &pos);
  }
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  if (GetViewKind() != VIEW_KIND_PLAYBACK) {
    CMenu modes;
    modes.CreatePopupMenu();
    CMenuManager::AddDisplayModeItems(&modes, config->GetViewMode());
    InsertPopup(menu, pos, modes, 39006);
    InsertSeparator(menu, pos);
  }
  CMenu ratios;
  ratios.CreatePopupMenu();
  CMenuManager::AddDisplayRatioItems(&ratios, config->GetViewSize());
  InsertPopup(menu, pos, ratios, 39005);
  if (GetViewKind() == VIEW_KIND_PREVIEW && m_pPane != nullptr && m_pPane->IsDetached()) {
    InsertSeparator(menu, pos);
    InsertItem(menu, pos, ID_CELL_PAGE_UP, 16059);
    InsertItem(menu, pos, ID_CELL_PAGE_DOWN, 16060);
  }
  if (pos > 0) InsertSeparator(menu, pos);
  CMenuManager::GetInstance()->AddViewTitleItem(menu, pos);
  if (m_bAlarmMark) InsertItem(menu, pos, ID_CELL_CLEAR_ALARM, 20036);
  CPoint cursor;
  GetCursorPos(&cursor);
  menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

// An empty cell offers to start its group again (with a separator); a
// polling cell to stop or start it.
void CPVFrameWnd::AddPollingItems(CMenu* menu, int& pos) {
  // The polling player keeps the group name after a stop; without a name there is nothing to start
  // again.
  const bool named = !m_pPollingPlayer->GetGroupName().IsEmpty();
  if (m_nMode == CELL_MODE_EMPTY) {
    if (!named) return;
    InsertItem(menu, pos, ID_CELL_POLLING, 16009);
    InsertSeparator(menu, pos);
  } else if (m_pPollingPlayer->IsPolling()) {
    InsertItem(menu, pos, ID_CELL_POLLING, 16010);
  } else if (named) {
    InsertItem(menu, pos, ID_CELL_POLLING, 16009);
  }
}

void CPVFrameWnd::OnPollingCommand() {
  // Start and stop share one command id, so the mode decides which is meant.
  if (m_nMode == CELL_MODE_POLLING) {
    CDlgPanePreview::StopPreviewPolling(this);
  } else {
    RestartPolling();
  }
}

bool CPVFrameWnd::RestartPolling() {
  // The mode is tested first, so a busy cell does not start its polling player behind the running
  // picture. After this the steps mirror BecomeLive for the polling player.
  if (m_nMode != CELL_MODE_EMPTY || !m_pPollingPlayer->StartPolling()) return false;
  ForgetIdleReason();
  m_pView->GetVideo().ShowRetry(false);
  m_pCurPlayer = m_pPollingPlayer;
  m_nMode = CELL_MODE_POLLING;
  if (m_pPane != nullptr) m_pPane->UpdateTalkButton();
  return true;
}

// TRUE means handled and is returned also when the command does not fit the present mode, so such
// a command has no effect and does not reach the base class.
BOOL CPVFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  switch (id) {
    case ID_CELL_CLOSE: OnMenuPreviewView(); return TRUE;
    case ID_DEV_TALKBACK_START:
    case ID_DEV_TALKBACK_STOP:
    case ID_DEV_MONITOR_START:
    case ID_DEV_MONITOR_STOP: OnVoiceCommand(id); return TRUE;
    case ID_CELL_SOUND_ON: SetSoundFromMenu(true); return TRUE;
    case ID_CELL_SOUND_OFF: SetSoundFromMenu(false); return TRUE;
    case ID_CELL_SNAPSHOT: Snapshot(); return TRUE;
    case ID_CELL_POLLING: OnPollingCommand(); return TRUE;
    case ID_CELL_OPEN_VEHICLE: OpenVehicleInTree(); return TRUE;
    case ID_CELL_CLEAR_ALARM: ClearAlarmOfVehicle(); return TRUE;
    case ID_CELL_CLOSE_DEVICE: StopDeviceViews(); return TRUE;
    case ID_CELL_PAGE_DOWN:
      if (m_pPane != nullptr) m_pPane->TurnPage(true);
      return TRUE;
    case ID_CELL_PAGE_UP:
      if (m_pPane != nullptr) m_pPane->TurnPage(false);
      return TRUE;
    case ID_CELL_RECORD:
      if (m_nMode != CELL_MODE_LIVE) return TRUE;
      // The count comes from the one recorder shared by all cells, so the limit of 64 is for the
      // whole program and not for this cell.
      if (CVideoRecord::GetInstance()->GetCount() >= kMaxManualRecords) {
        CString text;
        text.Format(LangText(39704), kMaxManualRecords);
        ShowMsgTip(text, L"", 0);
      } else {
        // The length of -1 means that the recording runs until it is stopped.
        CVideoRecord::GetInstance()->StartRecord(m_pLivePlayer->GetDevId(), m_pLivePlayer->GetChannelNo(),
                                                 m_pLivePlayer->GetStreamType() == 0 ? 1 : 0, 0, -1);
      }
      return TRUE;
    case ID_CELL_RECORD_STOP:
      if (m_nMode != CELL_MODE_LIVE) return TRUE;
      CVideoRecord::GetInstance()->StopRecord(m_pLivePlayer->GetDevId(), m_pLivePlayer->GetChannelNo());
      if (CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(m_pLivePlayer->GetDevId())) {
        if (CDlgPaneDev* tree = CDlgPaneDev::GetInstance()) tree->OnVehicleStatusChanged(vehicle);
      }
      return TRUE;
    case ID_CELL_RATIO_FILL:
    case ID_CELL_RATIO_4_3:
    case ID_CELL_RATIO_16_9:
      // The ids do not follow the order of the settings: fill is 0, 4:3 is 1 and 16:9 is 2, though
      // 16:9 has the lower id of the last two.
      config->SetViewSize(id == ID_CELL_RATIO_FILL ? 0 : id == ID_CELL_RATIO_4_3 ? 1 : 2);
      if (preview != nullptr) preview->ResetDisplayRatios();
      return TRUE;
    case ID_CELL_MODE_REALTIME:
    case ID_CELL_MODE_FLUENT:
      if (m_nMode != CELL_MODE_LIVE && m_nMode != CELL_MODE_EMPTY) return TRUE;
      config->SetViewMode(id == ID_CELL_MODE_REALTIME ? 0 : 1);
      if (preview != nullptr) preview->ResetPlayModes();
      return TRUE;
    case ID_CELL_TITLE:
      if (preview != nullptr) preview->ToggleViewTitle();
      return TRUE;
    case ID_CELL_COLOR: OpenColorDialog(); return TRUE;
    case ID_CELL_VIEW_MANAGER: CDlgViewMgr::OpenOnce(this); return TRUE;
    case ID_CELL_SUBTITLE: OpenSubtitleDialog(); return TRUE;
    default:
      if (id >= ID_CELL_CHANNEL_FIRST && id <= ID_CELL_CHANNEL_LAST) {
        // For example id 32975 minus 32972 selects channel 3, counted from 0.
        SwitchChannel(static_cast<int>(id - ID_CELL_CHANNEL_FIRST));
        return TRUE;
      }
      // The position in the table is the control code that is sent, so reordering the table
      // changes what the commands do.
      for (int code = 0; code < static_cast<int>(std::size(kAvCtrl1078Commands)); ++code) {
        if (id != kAvCtrl1078Commands[code]) continue;
        SendAvControl1078(code);
        return TRUE;
      }
      return CWnd::OnCommand(wParam, lParam);
  }
}

void CPVFrameWnd::SendAvControl1078(int code) {
  if (m_pLivePlayer == nullptr) return;
  // The player remembers the code so that the last control sent can be read back from it.
  m_pLivePlayer->SetLastCtrlCode(code);
  CVideoDataRecv::GetInstance()->AVPlayCtrl1078(m_pLivePlayer->GetDevId(), m_pLivePlayer->GetChannelNo(),
                                                m_pLivePlayer->GetStreamType(), code);
}

void CPVFrameWnd::OpenColorDialog() {
  if (m_pColorDlg == nullptr) {
    m_pColorDlg = new CDlgDBColor(this);
    m_pColorDlg->Create(CDlgDBColor::IDD, this);
  } else {
    // The dialog is kept between uses, so on each reopening it is set back to the values recorded
    // for this cell.
    m_pColorDlg->SetWorkingValues(m_colourRecord);
  }
  m_pColorDlg->ShowWindow(SW_SHOW);
}

void CPVFrameWnd::OpenSubtitleDialog() {
  // Created at the first use and then only shown again; the destructor deletes it.
  if (m_pSubtitleDlg == nullptr) {
    m_pSubtitleDlg = new CDlgSubTitleOverLap(this);
    m_pSubtitleDlg->Create(CDlgSubTitleOverLap::IDD, this);
  }
  m_pSubtitleDlg->ShowWindow(SW_SHOW);
}

// Talk-back and listening with the live channel's device, in the voice pane.
void CPVFrameWnd::OnVoiceCommand(UINT id) {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (m_nMode != CELL_MODE_LIVE || main == nullptr) return;
  const int devId = m_pLivePlayer->GetDevId();
  // Stopping needs no vehicle, so it is handled before the lookups that a start depends on.
  if (id == ID_DEV_TALKBACK_STOP || id == ID_DEV_MONITOR_STOP) {
    if (CVMgrDevice::GetInstance()->FindById(devId) == nullptr) return;
    if (CDlgVoIP* voice = main->ShowVoicePane()) voice->OnBtnStop();
    return;
  }
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(devId);
  // Voice goes to the vehicle's last device, which can be another one than the device that streams
  // this channel.
  CDevBase* last = vehicle != nullptr ? vehicle->GetLastDevice() : nullptr;
  if (last == nullptr) return;
  CDlgVoIP* voice = main->ShowVoicePane();
  if (voice == nullptr) return;
  if (id == ID_DEV_TALKBACK_START) {
    voice->StartVoice(last->GetDevId(), CDlgVoIP::KIND_TALKBACK, CVoiceMonitor::kDefaultAudio);
  } else {
    voice->StartVoice(last->GetDevId(), CDlgVoIP::KIND_MONITOR, m_pLivePlayer->GetChannelNo());
  }
}

void CPVFrameWnd::SetSoundFromMenu(bool on) {
  if (on && waveOutGetNumDevs() == 0) {
    // The pane's sound switch keeps sound off and tells the operator why.
    if (m_pPane != nullptr && !CTrakonDlg::IsSoundOn()) m_pPane->ToggleSound();
    return;
  }
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  // Listening and a voice call compete for the sound, so the operator is asked first; a refusal
  // leaves everything unchanged.
  if (on && main != nullptr && !main->ConfirmStopVoIP()) return;
  if (on) {
    if (m_pCurPlayer != nullptr && !m_pCurPlayer->IsSoundOpen()) {
      CDlgPanePreview::GiveSoundTo(m_pCurPlayer, 100);
    }
  } else if (m_pCurPlayer != nullptr) {
    m_pCurPlayer->CloseSound();
  }
  // A cell that is not live shows its sound button as off.
  if (m_pPane != nullptr) m_pPane->UpdateSoundButton(m_nMode == CELL_MODE_LIVE ? m_pLivePlayer->IsSoundOpen() : 0);
  CTrakonDlg::SetSoundOn(CTrakonDlg::IsSoundOn() ? 0 : 1);
}

// Closes the cells of the current preview pane that show the same device as this one, this cell
// included. Without a preview the cell's own pane is searched.
void CPVFrameWnd::StopDeviceViews() {
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  CDlgPaneView* pane = preview != nullptr ? preview->GetCurrentPane() : m_pPane;
  if (pane == nullptr) return;
  const int devId = m_pLivePlayer->GetDevId();
  for (int i = 0; i < pane->GetCount(); ++i) {
    CPVFrameWnd* cell = pane->GetCell(i);
    if (cell == nullptr || !cell->IsBusy()) continue;
    CLogWriter::GetInstance()->Log(1, L"CPVFrameWnd::StopPreviewByVehicleID...");
    if (!cell->ShowsDevice(devId)) continue;
    // The same sequence as closing one cell, with ShowClosed last so that the cell ends blank and
    // not with its old title.
    cell->m_pView->GetVideo().ShowRetry(true);
    if (cell->m_nMode == CELL_MODE_LIVE) cell->m_pLivePlayer->StopVideo();
    cell->ClearView();
    cell->ShowClosed();
  }
}

void CPVFrameWnd::OpenVehicleInTree() {
  CDlgPaneDev* tree = CDlgPaneDev::GetInstance();
  // While the tree is still opening video, a second request is dropped.
  if (tree == nullptr || tree->IsOpeningVideo()) return;
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(m_pLivePlayer->GetDevId());
  if (vehicle == nullptr) return;
  // PreviewSelectedItem works on the selection of the tree, so the vehicle has to be selected
  // first.
  tree->SelectVehicleById(vehicle->GetId(), false);
  tree->PreviewSelectedItem(CConfigSelvoINI::GetInstance()->GetDragMainStream() != 0, 0);
}

// The clear-alarm control goes to the vehicle selected in the tree: the
// live device's vehicle is selected first.
void CPVFrameWnd::ClearAlarmOfVehicle() {
  if (m_nMode != CELL_MODE_LIVE) return;
  CDlgPaneDev* tree = CDlgPaneDev::GetInstance();
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(m_pLivePlayer->GetDevId());
  if (tree == nullptr || vehicle == nullptr) return;
  tree->SelectVehicleById(vehicle->GetId(), false);
  // Sent and not posted, so it is handled before the selection can change.
  tree->SendMessage(WM_DEV_CLEAR_ALARM);
}

// Saves the current picture to a temporary bitmap and tells the event pane where it is. It works
// for both players, as it goes through m_pCurPlayer.
void CPVFrameWnd::Snapshot() {
  if (m_pCurPlayer == nullptr) return;
  wchar_t folder[MAX_PATH] = {};
  wchar_t path[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  // A cell without a picture yet (or a full temporary folder) takes none: the
  // operator is told instead of left waiting for the event row.
  if (GetTempFileNameW(folder, L"gSelvobmp", 0, path) == 0 || !m_pCurPlayer->CaptureBMP(path)) {
    // GetTempFileNameW already creates an empty file, so a failed capture has to remove it. The
    // path is still empty when no name could be made.
    if (path[0] != L'\0') DeleteFileW(path);
    ShowMsgTip(LangText(24009), L"", 0);
    return;
  }
  int devId = 0, channel = 0;
  if (!m_pCurPlayer->GetChannel(&devId, &channel)) return;
  auto notice = std::make_unique<SnapshotPictureInfo>();
  *notice = SnapshotPictureInfo{};
  notice->nDevId = devId;
  notice->nChannel = channel;
  notice->nSourceText = 16045;
  wcsncpy(notice->szFile, path, MAX_PATH - 1);
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  if (events != nullptr &&
      ::PostMessageW(events->GetSafeHwnd(), WM_EVENT_SNAPSHOT_PICTURE, reinterpret_cast<WPARAM>(notice.get()), 0)) {
    // After a successful post the event pane owns the record; otherwise the unique_ptr frees it
    // here.
    notice.release();
  }
}

// Both pointers are tested because a cell can be selected before its window exists.
void CPVFrameWnd::SetSelected(bool selected) {
  if (m_pView != nullptr) m_pView->SetSelected(selected);
  if (m_pTitle != nullptr) m_pTitle->Invalidate(FALSE);
}

// Ends a live or still picture when its time is up, so it has to be called regularly. An alarm
// mark sets the time from m_nAlarmSeconds: with 30 and close mode 1 the cell closes after 30000
// ms, with another mode only the mark goes. Without a mark only preview cells are limited, by the
// configured seconds, and 0 means no limit.
void CPVFrameWnd::CheckAutoClose(int viewKind) {
  if ((m_nMode != CELL_MODE_LIVE && m_nMode != CELL_MODE_PICTURE) || m_pLivePlayer == nullptr) return;
  DWORD closeMs = 0, unmarkMs = 0;
  if (m_bAlarmMark) {
    (m_nAlarmCloseMode == 1 ? closeMs : unmarkMs) = static_cast<DWORD>(m_nAlarmSeconds) * 1000;
  } else if (viewKind == VIEW_KIND_PREVIEW) {
    closeMs = static_cast<DWORD>(CConfigSelvoINI::GetInstance()->GetVideoClose()) * 1000;
  }
  // Time counts from the open tick of the live player, also for a cell that shows a picture.
  const DWORD start = m_pLivePlayer->GetOpenTick();
  if (closeMs != 0 && IsTickElapsed(&start, closeMs)) {
    OnMenuPreviewView();
    m_bAlarmMark = 0;
    RepaintTitleAndView();
  } else if (unmarkMs != 0 && IsTickElapsed(&start, unmarkMs)) {
    const CString title = m_pTitle->GetTitleText();
    // Cuts the title at its second separator, so "Truck 7 - CH1 - Alarm" becomes "Truck 7 - CH1".
    // The search goes on 3 characters later, the length of the separator; a title with fewer than
    // two stays whole.
    const int first = title.Find(L" - ");
    const int second = first >= 0 ? title.Find(L" - ", first + 3) : -1;
    if (second >= 0) m_pTitle->SetTitleText(title.Left(second));
    m_bAlarmMark = 0;
    RepaintTitleAndView();
  }
}
