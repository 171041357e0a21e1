/*
 * Drives playback from a bar of buttons, sliders and painted texts. One CPlayback plays a single
 * file, an array of them plays one file per grid cell, and a CLocalPlayback plays a file from a
 * path; m_nMode tells which is in use. The play methods start them and set m_nState, which the
 * buttons, timers and Refresh methods then consult. Timers poll position, rate and download
 * progress, while the playbacks report their end, failures and loading through OnPlayMsg. Slider
 * positions are milliseconds from the start of the file, and the texts add the file's begin second
 * to them. The window must exist before anything is played, because OnInitDialog creates the
 * CPlayback objects.
 */
#include "DlgRecPlaybackControl.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ConfigSelvoINI.h"
#include "DlgInputPwd.h"
#include "DlgPaneEvent.h"
#include "DlgPaneView.h"
#include "DlgSkinPane.h"
#include "GlobalFont.h"
#include "Language.h"
#include "LocalPlayback.h"
#include "LogWriter.h"
#include "MsgTip.h"
#include "PVFrameWnd.h"
#include "PVViewWnd.h"
#include "PathManager.h"
#include "Playback1078Texts.h"
#include "ProgramResources.h"
#include "RecFileItem.h"
#include "SnapshotPictureInfo.h"
#include "UIManager.h"
#include "UnitText.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"

namespace {

constexpr int kRowTop = 4;
constexpr int kRowHeight = 25;
constexpr int kButtonRowTop = 30;
constexpr int kTextBox = 100;
constexpr int kTextPadding = 6;
constexpr int kPlayLeft = 55;
constexpr int kButtonGap = 7;
constexpr int kRateGap = 20;
constexpr int kEdge = 5;
constexpr int kListWidth = 60;
constexpr int kListLabelWidth = 36;
// The slider's range while no length is known: before the first file, after StopAll, and at the
// start of a local file.
constexpr int kPositionRangeEnd = 100;
constexpr int kLoadedMark = 100;
constexpr int kPasswordLimit = 16;

// The multiple a fast or rewind level stands for.
int LevelMultiple(int level) { return level >= 1 && level <= 4 ? 1 << level : 1; }

CString TimePair(int first, int second) { return FormatSeconds(first) + L"/" + FormatSeconds(second); }

bool DbMenuOn() { return CConfigSelvoINI::GetInstance()->IsOpenDbMenu() != 0; }

}  // namespace

BEGIN_MESSAGE_MAP(CDlgRecPlaybackControl, CDialog)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_CTLCOLOR()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_HSCROLL()
ON_WM_DESTROY()
ON_MESSAGE(WM_REC_PLAY_MSG, OnPlayMsg)
ON_MESSAGE(WM_BITMAPSLIDER_MOVING, OnVolumeSlider)
ON_MESSAGE(WM_BITMAPSLIDER_MOVED, OnVolumeSlider)
END_MESSAGE_MAP()

CDlgRecPlaybackControl::CDlgRecPlaybackControl(CWnd* pParent)
    : CDialog(IDD, pParent),
      m_pPlayback(nullptr),
      m_pLocal(nullptr),
      m_hLocalVideo(nullptr),
      m_pPaneView(nullptr),
      m_nMode(MODE_NONE),
      m_nState(STATE_STOPPED),
      m_bSound(TRUE),
      m_bIFrameOnly(FALSE),
      m_strElapsed(L"00:00:00/00:00:00"),
      m_strClock(L"00:00:00/00:00:00"),
      m_nStartSecond(0),
      m_nEndSecond(0),
      m_nFileBeginSecond(0),
      m_nBeginMs(0),
      m_nEndMs(kPositionRangeEnd),
      m_bDragging(FALSE),
      m_bLoadingSeen(FALSE),
      m_nFastLevel(0),
      m_nBackLevel(0) {
  RegisterProgramResources();
  m_strRate.Format(L"%d KB/S", 0);
}

CDlgRecPlaybackControl::~CDlgRecPlaybackControl() {
  delete m_pLocal;
  delete m_pPlayback;
  for (CPlayback*& playback : m_cellPlaybacks) {
    delete playback;
    playback = nullptr;
  }
}

// The cells count as active only with the database menu on. With it off, the helpers below reach
// m_pPlayback alone, even in MODE_MULTI.
bool CDlgRecPlaybackControl::MultiCells() const { return m_nMode == MODE_MULTI && DbMenuOn(); }

// Applies a call to m_pPlayback in every mode, and to all the cells as well when they are active.
// The pointers are not checked, so it must not run before OnInitDialog.
template <typename F>
void CDlgRecPlaybackControl::ForEachPlayback(F&& call) {
  call(*m_pPlayback);
  if (!MultiCells()) return;
  for (CPlayback* playback : m_cellPlaybacks) call(*playback);
}

// The cells play together, so the first one gives the position for the single slider.
CPlayback& CDlgRecPlaybackControl::PositionPlayback() { return MultiCells() ? *m_cellPlaybacks[0] : *m_pPlayback; }

// Of the active cells only the first one gets sound and volume calls, so the cells are not heard
// over one another.
template <typename F>
void CDlgRecPlaybackControl::ForSoundPlaybacks(F&& call) {
  call(*m_pPlayback);
  if (MultiCells()) call(*m_cellPlaybacks[0]);
}

BOOL CDlgRecPlaybackControl::OnInitDialog() {
  CDialog::OnInitDialog();
  // The playbacks are created here and not in the constructor, because SetNotify needs the window
  // that will receive their messages.
  m_pPlayback = new CPlayback;
  m_pPlayback->SetNotify(m_hWnd);
  for (CPlayback*& playback : m_cellPlaybacks) {
    playback = new CPlayback;
    playback->SetNotify(m_hWnd);
  }
  // OnCtlColor hands this brush out on each call, so it is a member and lives as long as the
  // dialog object.
  m_brBack.CreateSolidBrush(CUIManager::Instance().GetColor(L"m_dwRGBPlaybackBK", RGB(230, 230, 229)));
  SetFont(CFont::FromHandle(CGlobalFont::Instance().GetNormalFont()));

  // The controls come from the dialog template. Each must be attached to its member before the
  // code below sets ranges, pictures or texts through that member.
  m_sliderPosition.SubclassDlgItem(IDC_POSITION, this);
  m_sliderVolume.SubclassDlgItem(IDC_VOLUME, this);
  const std::pair<CCxButton*, UINT> buttons[] = {
      {&m_btnCapture, IDC_CAPTURE}, {&m_btnSound, IDC_SOUND}, {&m_btnIFrame, IDC_IFRAME},
      {&m_btnStop, IDC_STOP},       {&m_btnPlay, IDC_PLAY},   {&m_btnFast, IDC_FAST},
      {&m_btnSlow, IDC_SLOW},       {&m_btnBack, IDC_IFRAME_BACK},
  };
  for (const auto& [button, id] : buttons) button->SubclassDlgItem(id, this);
  m_cbFastSpeed.SubclassDlgItem(IDC_FAST_SPEED, this);
  m_cbBackSpeed.SubclassDlgItem(IDC_BACK_SPEED, this);

  CUIManager& ui = CUIManager::Instance();
  m_sliderPosition.SetBackColor(ui.GetColor(L"m_dwRGBPlaybackSilderCtrl[0]", RGB(230, 230, 229)));
  m_sliderPosition.SetChannelColor(ui.GetColor(L"m_dwRGBPlaybackSilderCtrl[1]", RGB(48, 48, 49)));
  m_sliderPosition.SetProgressColor(ui.GetColor(L"m_dwRGBPlaybackSilderCtrl[2]", RGB(24, 116, 205)));
  m_sliderPosition.SetRange(0, kPositionRangeEnd);
  m_sliderPosition.SetProgressRange(0, kPositionRangeEnd);
  // The slider asks this object for its tip text through FormatText; OnDestroy takes the pointer
  // back.
  m_sliderPosition.SetToolTipFormat(this);
  const COLORREF back = ui.GetColor(L"m_dwRGBPlaybackBK", RGB(230, 230, 229));
  m_sliderVolume.SetColors(back, RGB(150, 150, 150), RGB(24, 116, 205), RGB(255, 255, 255));
  m_sliderVolume.SetRange(0, 100);
  m_sliderVolume.SetPos(kInitialVolume);

  SetButtonImages(m_btnStop, L"playback_stop");
  SetButtonImages(m_btnIFrame, L"playback_i_fram");
  SetButtonImages(m_btnCapture, L"playback_cap");
  SetButtonImages(m_btnFast, L"playback_fastplay");
  SetButtonImages(m_btnSlow, L"playback_slowplay");
  SetButtonImages(m_btnBack, L"playback_i_fram_fastbackup");
  m_btnStop.SetWindowTextW(LangText(27103));
  m_btnIFrame.SetWindowTextW(LangText(27106));
  m_btnCapture.SetWindowTextW(LangText(39009));
  m_btnFast.SetWindowTextW(LangText(27105));
  m_btnSlow.SetWindowTextW(LangText(27104));
  m_btnBack.SetWindowTextW(LangText(27119));
  m_tip.AttachToDialog(this);

  const bool db = DbMenuOn();
  // The fast and rewind buttons stay hidden whatever the setting. With the database menu on, the
  // two speed lists offer those speeds instead.
  m_btnFast.ShowWindow(SW_HIDE);
  m_btnBack.ShowWindow(SW_HIDE);
  m_btnSlow.ShowWindow(db ? SW_SHOW : SW_HIDE);
  for (CComboBox* list : {&m_cbFastSpeed, &m_cbBackSpeed}) {
    if (db) {
      // OnSpeedList passes the selected index on as the speed level, so the order of
      // kPlaySpeeds1078 must follow the levels, with normal speed first.
      for (const wchar_t* speed : kPlaySpeeds1078) list->AddString(speed);
      list->SetCurSel(0);
    }
    list->ShowWindow(db ? SW_SHOW : SW_HIDE);
  }
  for (UINT label : {IDC_FAST_LABEL, IDC_BACK_LABEL}) {
    if (CWnd* wnd = GetDlgItem(label)) wnd->ShowWindow(db ? SW_SHOW : SW_HIDE);
  }
  RefreshPlayButton();
  RefreshSoundButton();
  RefreshEnableState();
  CRect client;
  GetClientRect(&client);
  // LayoutButtons ignores sizes that arrive before the buttons are attached, so the first real
  // layout is made here.
  LayoutButtons(client.Width(), client.Height());
  return TRUE;
}

// Two files serve four pictures: the "_over" one fills the second and third. The folder and the
// name are joined as they are, so the folder text must end with its separator.
void CDlgRecPlaybackControl::SetButtonImages(CCxButton& button, const wchar_t* name) {
  const CString theme = CPathManager::GetInstance()->GetThemeFolder();
  const CString normal = theme + name + L".jpg";
  const CString over = theme + name + L"_over.jpg";
  button.SetImages(normal, over, over, normal);
}

// Caption and tip change together, so that the tip never describes the button's previous action.
void CDlgRecPlaybackControl::SetButtonText(CCxButton& button, const CString& text) {
  button.SetWindowTextW(text);
  m_tip.UpdateTipText(text, &button);
}

BOOL CDlgRecPlaybackControl::PreTranslateMessage(MSG* pMsg) {
  // What IsDialogEscOrEnter accepts is swallowed here. CDialog would by default answer Escape and
  // Enter through OnCancel and OnOK, which end the dialog.
  if (IsDialogEscOrEnter(pMsg)) return TRUE;
  m_tip.RelayEvent(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CDlgRecPlaybackControl::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, CUIManager::Instance().GetColor(L"m_dwRGBPlaybackBK", RGB(230, 230, 229)));
  return TRUE;
}

void CDlgRecPlaybackControl::OnPaint() {
  // Painting is clipped to the invalid area, so a call from RepaintText changes one box although
  // all three texts are drawn.
  CPaintDC dc(this);
  CFont* oldFont = dc.SelectObject(CFont::FromHandle(CGlobalFont::Instance().GetNormalFont()));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(CConfigSelvoINI::GetInstance()->GetUIStyle() == 1 ? RGB(255, 255, 255) : RGB(0, 0, 0));
  dc.DrawText(m_strElapsed, &m_rcElapsed, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  dc.DrawText(m_strClock, &m_rcClock, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.DrawText(m_strRate, &m_rcRate, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  // The font must not stay selected when the device context is released, so the old one goes back
  // in.
  dc.SelectObject(oldFont);
}

HBRUSH CDlgRecPlaybackControl::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // A trackbar also asks for its colours as a static control. The volume slider is left to the
  // default handling, while labels and the position slider get the bar's background.
  if (nCtlColor == CTLCOLOR_STATIC && pWnd != nullptr && pWnd->GetDlgCtrlID() != IDC_VOLUME) {
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(CConfigSelvoINI::GetInstance()->GetUIStyle() == 1 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    return static_cast<HBRUSH>(m_brBack.GetSafeHandle());
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CDlgRecPlaybackControl::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  LayoutButtons(cx, cy);
}

// The time boxes are 100 pixels, wider when the font needs more for a full
// "00:00:00/00:00:00".
int CDlgRecPlaybackControl::TimeBoxWidth() {
  CClientDC dc(this);
  CFont* oldFont = dc.SelectObject(CFont::FromHandle(CGlobalFont::Instance().GetNormalFont()));
  // A text 110 pixels wide needs 116 and widens the box; one of 90 needs 96 and the box stays at
  // 100.
  const int needed = dc.GetTextExtent(L"00:00:00/00:00:00").cx + kTextPadding;
  dc.SelectObject(oldFont);
  return std::max(kTextBox, needed);
}

// Lays out two rows: the times on either side of the position slider, then the buttons, rate,
// speed lists and volume. Sizes of the buttons are kept and only their places change.
void CDlgRecPlaybackControl::LayoutButtons(int cx, int) {
  if (!m_btnPlay.GetSafeHwnd()) return;
  const int box = TimeBoxWidth();
  m_rcElapsed.SetRect(kEdge, kRowTop, kEdge + box, kRowTop + kRowHeight);
  // With cx = 800 and a box of 100, the slider runs from 105 to 700 and the clock from 700 to 800.
  // In a narrow window the maximum keeps the slider's width at zero instead of negative.
  const int sliderRight = std::max(cx - box, kEdge + box);
  m_sliderPosition.MoveWindow(kEdge + box, kRowTop, sliderRight - kEdge - box, kRowHeight);
  m_rcClock.SetRect(sliderRight, kRowTop, sliderRight + box, kRowTop + kRowHeight);

  int x = kPlayLeft;
  // Places a control at x and moves x past it: a button 30 wide at 55 leaves x at 92. The screen
  // coordinates from GetWindowRect serve only for width and height.
  auto place = [&](CWnd& wnd) {
    CRect rect;
    wnd.GetWindowRect(&rect);
    wnd.MoveWindow(x, kButtonRowTop, rect.Width(), rect.Height());
    x += rect.Width() + kButtonGap;
  };
  place(m_btnPlay);
  place(m_btnStop);
  // The slow button is hidden without the database menu, and skipping it leaves no hole in the
  // row.
  if (DbMenuOn()) place(m_btnSlow);
  place(m_btnIFrame);
  place(m_btnCapture);
  // The last button already added kButtonGap, so only the difference is added: 13 more pixels make
  // a gap of 20.
  x += kRateGap - kButtonGap;
  CRect button;
  m_btnPlay.GetWindowRect(&button);
  m_rcRate.SetRect(x, kButtonRowTop, x + kTextBox, kButtonRowTop + button.Height());
  x += kTextBox;
  // The JT/T 1078 speed lists follow the rate, each after its label.
  const std::pair<UINT, CComboBox*> lists[] = {{IDC_FAST_LABEL, &m_cbFastSpeed}, {IDC_BACK_LABEL, &m_cbBackSpeed}};
  for (const auto& [label, list] : lists) {
    if (CWnd* wnd = GetDlgItem(label)) wnd->MoveWindow(x, kButtonRowTop + 4, kListLabelWidth, 20);
    // For a combo box with a drop-down list the height includes the opened list, hence 160 in a
    // row of small controls.
    list->MoveWindow(x + kListLabelWidth, kButtonRowTop + 2, kListWidth, 160);
    x += kListLabelWidth + kListWidth + kButtonGap;
  }
  CRect sound;
  m_btnSound.GetWindowRect(&sound);
  // Sound and volume hang on the right edge. With cx = 800 and a sound button 24 wide, the button
  // starts at 700 and the volume slider at 729 with 66 pixels left for it.
  const int soundLeft = cx - kTextBox;
  m_btnSound.MoveWindow(soundLeft, kButtonRowTop, sound.Width(), sound.Height());
  const int volumeLeft = soundLeft + sound.Width() + kEdge;
  m_sliderVolume.MoveWindow(volumeLeft, kButtonRowTop, std::max(cx - kEdge - volumeLeft, 0), sound.Height());
  // The text boxes have moved too, and they are painted by the bar itself, so the whole bar is
  // redrawn.
  Invalidate();
}

void CDlgRecPlaybackControl::InvalidateTexts() {
  if (!GetSafeHwnd()) return;
  for (const CRect* text : {&m_rcElapsed, &m_rcClock, &m_rcRate}) RepaintText(*text);
}

// Each text box is painted on its own: the buttons between the boxes are not
// part of the bar's own picture, so they must stay out of its background.
void CDlgRecPlaybackControl::RepaintText(const CRect& box) {
  // The background is erased along with the invalidation; the texts are drawn transparently and
  // would otherwise pile up on the old ones. UpdateWindow paints at once instead of waiting for
  // the next paint message.
  InvalidateRect(&box);
  UpdateWindow();
}

// Turns a slider position into the time shown in its tip: 90500 ms in a file that begins at second
// 36000 formats second 36090.
CString CDlgRecPlaybackControl::FormatText(int nPos) { return FormatSeconds(nPos / 1000 + m_nFileBeginSecond); }

// Undoes what PLAY_MSG_LOADING did: hides the loading picture of the first cell and enables the
// slider again. Nothing changes when the picture is not visible, so it can be called at any time.
void CDlgRecPlaybackControl::HideLoading() {
  CPVFrameWnd* cell = m_pPaneView != nullptr ? m_pPaneView->GetCell(0) : nullptr;
  if (cell == nullptr || cell->GetView() == nullptr) return;
  CWndGIF& loading = cell->GetView()->GetVideo().GetLoading();
  if (loading.GetSafeHwnd() && loading.IsWindowVisible()) {
    cell->GetView()->GetVideo().ShowLoading(false);
    m_sliderPosition.EnableWindow(TRUE);
  }
}

// The start second can lie inside the file. For a file from 36000 to 36300 started one minute in,
// the clock pair is 36060/36300 and the elapsed pair 0/240.
void CDlgRecPlaybackControl::SetFileTexts(const RecFileInfo& file, int startSecond) {
  m_nFileBeginSecond = file.beginSecond;
  m_nStartSecond = startSecond;
  m_nEndSecond = file.endSecond;
  ResetPlayTexts();
}

// The texts of the start of what plays: nothing elapsed yet.
void CDlgRecPlaybackControl::ResetPlayTexts() {
  m_strClock = TimePair(m_nStartSecond, m_nEndSecond);
  m_strElapsed = TimePair(0, m_nEndSecond - m_nStartSecond);
  InvalidateTexts();
}

// Plays one file in m_pPlayback and returns 0, or the error code of StartPlaybackEx. The Play
// button passes a null file to play again what was there before; the texts then keep the seconds
// set for that earlier file.
int CDlgRecPlaybackControl::PlayFile(const RecFileItem* file, int channel, int beginMs, int endMs, HWND video) {
  StopLocal();
  if (DbMenuOn()) {
    // Cells left from a multi-file playback are stopped, wiped and closed, so that they do not go
    // on beside the single file.
    for (CPlayback* playback : m_cellPlaybacks) {
      playback->StopPlayback();
      if (HWND wnd = playback->GetVideoWnd()) ::InvalidateRect(wnd, nullptr, TRUE);
      playback->Close();
    }
  }
  HideLoading();
  // A pause of what played before would hold the new playback until Play.
  m_pPlayback->Pause(FALSE);
  const int result = m_pPlayback->StartPlaybackEx(file != nullptr ? &file->info : nullptr, channel, beginMs, endMs,
                                                  m_bIFrameOnly, video);
  if (result != 0) {
    // After a failed start the bar shows the stopped state, whatever it was doing before.
    m_nState = STATE_STOPPED;
    RefreshEnableState();
    return result;
  }
  // The range begins at beginMs and not at 0, so for a part from 60000 to 120000 the whole slider
  // covers just that minute.
  m_sliderPosition.SetRange(beginMs, endMs, TRUE);
  m_sliderPosition.SetPos(beginMs);
  m_nBeginMs = beginMs;
  m_nEndMs = endMs;
  // The sound choice outlives a single file, so it is applied again after each start.
  if (m_bSound) m_pPlayback->PlaySound(TRUE);
  if (file != nullptr) SetFileTexts(file->info, beginMs / 1000 + file->info.beginSecond);
  m_nState = STATE_PLAYING;
  RefreshPlayButton();
  RefreshEnableState();
  StartTimers();
  return 0;
}

// Starts one cell and is called once per file, so everything here must bear repeating while other
// cells already play. It returns 0 on success, 1 for an index out of range or a cell with nothing
// to replay, and otherwise the code of StartPlayback.
int CDlgRecPlaybackControl::PlayFileInWindow(const RecFileItem* file, int index, int channel, int endMs, HWND video) {
  if (index < 0 || index >= kCells) return 1;
  StopLocal();
  // The single playback gives way to the cells. Later cells find it closed and skip this.
  if (m_pPlayback->IsOpen()) {
    m_pPlayback->StopPlayback();
    m_pPlayback->Close();
  }
  CPlayback& cell = *m_cellPlaybacks[index];
  // A null file means replaying the cell, which is possible only if it was given a video window
  // earlier.
  if (file == nullptr && cell.GetVideoWnd() == nullptr) {
    m_nState = STATE_STOPPED;
    return 1;
  }
  cell.Pause(FALSE);
  const int result = cell.StartPlayback(file != nullptr ? &file->info : nullptr, channel, endMs, m_bIFrameOnly,
                                        file != nullptr ? video : nullptr);
  // A cell that fails leaves the state and the timers as they are, so cells started before it keep
  // playing.
  if (result != 0) return result;
  // The cells play together: the slider stands for the first one's file.
  if (index == 0) {
    m_sliderPosition.SetRange(0, endMs, TRUE);
    m_nBeginMs = 0;
    m_nEndMs = endMs;
  }
  m_sliderPosition.SetPos(0);
  m_sliderPosition.SetProgressPos(0);
  if (m_bSound) ForSoundPlaybacks([](CPlayback& playback) { playback.PlaySound(TRUE); });
  if (file != nullptr) SetFileTexts(file->info, file->info.beginSecond);
  m_nState = STATE_PLAYING;
  RefreshPlayButton();
  RefreshEnableState();
  StartTimers();
  return 0;
}

// Starts a file from a path through m_pLocal, which is created on first use and then kept. If
// Start fails, the bar stays stopped and the mode does not change.
bool CDlgRecPlaybackControl::PlayLocalFile(const CString& path, HWND video) {
  StopAll();
  if (m_pLocal == nullptr) m_pLocal = new CLocalPlayback();
  if (!m_pLocal->Start(path, video)) return false;
  m_nMode = MODE_LOCAL;
  // The window is remembered because the Play button starts the same file again in it.
  m_hLocalVideo = video;
  m_sliderPosition.SetRange(0, kPositionRangeEnd, TRUE);
  m_sliderPosition.SetPos(0);
  m_sliderPosition.SetProgressPos(0);
  m_nBeginMs = 0;
  // The length is not known yet. Zero differs from any real length, so UpdateLocalPosition sets
  // the proper range as soon as it gets one.
  m_nEndMs = 0;
  m_nFileBeginSecond = m_nStartSecond = m_nEndSecond = 0;
  UpdatePlayTexts(0);
  // No flow rate is polled in local mode, and an old figure would otherwise stay on screen.
  m_strRate.Empty();
  m_nState = STATE_PLAYING;
  RefreshPlayButton();
  RefreshEnableState();
  StartTimers();
  return true;
}

void CDlgRecPlaybackControl::StopLocal() {
  if (m_pLocal != nullptr) m_pLocal->Stop();
}

// Called by the position timer for a local file: takes over the length once it is known, notices
// the end and moves the slider.
void CDlgRecPlaybackControl::UpdateLocalPosition() {
  const int length = m_pLocal->GetLengthMs();
  // The range is touched only when the length changes. A length of 125000 ms sets the end second
  // to 125 and marks the whole slider as loaded, since nothing has to be downloaded.
  if (length > 0 && length != m_nEndMs) {
    m_nEndMs = length;
    m_nEndSecond = length / 1000;
    m_sliderPosition.SetRange(0, length, TRUE);
    m_sliderPosition.SetProgressPos(length);
  }
  // The timer skips this method while paused, so a player that is not playing is taken to have
  // reached its end.
  if (!m_pLocal->IsPlaying()) {
    Stop();
    return;
  }
  const int position = m_pLocal->GetPlayedMs();
  m_sliderPosition.SetPos(position);
  UpdatePlayTexts(position);
}

void CDlgRecPlaybackControl::StartTimers() {
  // Setting a timer whose id is already running replaces it, so starting several cells in a row
  // does not add timers.
  SetTimer(TIMER_RATE, kTimerMs, nullptr);
  SetTimer(TIMER_POSITION, kTimerMs, nullptr);
  SetTimer(TIMER_DOWNLOADED, kTimerMs, nullptr);
}

void CDlgRecPlaybackControl::KillTimers() {
  KillTimer(TIMER_RATE);
  KillTimer(TIMER_POSITION);
  KillTimer(TIMER_DOWNLOADED);
}

void CDlgRecPlaybackControl::UpdatePlayTexts(int positionMs) {
  // With a file beginning at 36000, played from 36060 to 36300, a position of 90500 ms gives
  // second 36090. The clock pair is then 36090/36300 and the elapsed pair 30/240.
  const int current = positionMs / 1000 + m_nFileBeginSecond;
  m_strClock = TimePair(current, m_nEndSecond);
  m_strElapsed = TimePair(current - m_nStartSecond, m_nEndSecond - m_nStartSecond);
  InvalidateTexts();
}

void CDlgRecPlaybackControl::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case TIMER_RATE: {
      if (m_nState == STATE_STOPPED || LocalMode()) return;
      int rate = 0;
      m_pPlayback->GetFlowRate(&rate);
      // With active cells the first cell's rate replaces the one just read from m_pPlayback.
      if (MultiCells()) m_cellPlaybacks[0]->GetFlowRate(&rate);
      m_strRate.Format(L"%d KB/S", rate);
      RepaintText(m_rcRate);
      return;
    }
    case TIMER_POSITION: {
      // During a drag the slider belongs to the user, and moving it here would pull it away. Fast,
      // slow and rewind states still update.
      if (m_bDragging || m_nState == STATE_STOPPED || m_nState == STATE_PAUSED) return;
      if (LocalMode()) {
        UpdateLocalPosition();
        return;
      }
      int position = 0;
      CPlayback& shown = PositionPlayback();
      // A closed playback is not asked, and the position stays at 0.
      if (shown.IsOpen()) shown.GetPlayTime(&position);
      m_sliderPosition.SetPos(position);
      CLogWriter::GetInstance()->Log(1, L"CDlgRecPlaybackControl::UpdatePlayTime: nPlayTime=%d", position);
      UpdatePlayTexts(position);
      return;
    }
    case TIMER_DOWNLOADED: {
      if (m_nState == STATE_STOPPED || LocalMode()) return;
      int downloaded = 0;
      m_pPlayback->GetDownTime(&downloaded);
      m_sliderPosition.SetProgressPos(downloaded);
      m_sliderPosition.Invalidate(FALSE);
      return;
    }
    default: CDialog::OnTimer(nIDEvent);
  }
}

// Page-left and page-right from the mouse jump to the cursor; a drag holds
// the position timer off until the end of the scroll seeks there.
void CDlgRecPlaybackControl::OnHScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar) {
  // Scroll messages from other controls are ignored, as are codes above TB_ENDTRACK, the highest a
  // trackbar sends.
  if (pScrollBar == nullptr || pScrollBar->GetSafeHwnd() != m_sliderPosition.GetSafeHwnd() || nSBCode > TB_ENDTRACK) {
    return;
  }
  // The high bit tells that a key is down. A page step made with Page Up or Page Down keeps the
  // trackbar's own step, as the mouse cursor says nothing about it.
  const bool pageKey = (GetKeyState(VK_PRIOR) & 0x8000) != 0 || (GetKeyState(VK_NEXT) & 0x8000) != 0;
  if ((nSBCode == TB_PAGEUP || nSBCode == TB_PAGEDOWN) && !pageKey) {
    CPoint cursor;
    GetCursorPos(&cursor);
    m_sliderPosition.ScreenToClient(&cursor);
    m_sliderPosition.SetPos(m_sliderPosition.PosFromPoint(cursor));
  }
  // Seeking waits for the end of the scroll, so a drag causes one seek and not one for each step.
  // All active playbacks get the same position and stay together.
  if (nSBCode == TB_ENDTRACK) {
    if (LocalMode()) {
      m_pLocal->Seek(m_sliderPosition.GetPos());
    } else {
      const int position = m_sliderPosition.GetPos();
      ForEachPlayback([position](CPlayback& playback) { playback.SetPlayTime(position); });
    }
    m_bDragging = FALSE;
  } else if (nSBCode != TB_PAGEUP) {
    m_bDragging = TRUE;
  }
}

// Handles the buttons and speed lists by id, without message map entries. Other commands, and
// other notifications of these controls, go on to CDialog.
BOOL CDlgRecPlaybackControl::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if ((id == IDC_FAST_SPEED || id == IDC_BACK_SPEED) && code == CBN_SELCHANGE) {
    OnSpeedList(id);
    return TRUE;
  }
  if (code != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
  switch (id) {
    case IDC_PLAY: OnPlayButton(); return TRUE;
    case IDC_STOP: StopAll(); return TRUE;
    case IDC_FAST: OnFastButton(); return TRUE;
    case IDC_IFRAME_BACK: OnBackButton(); return TRUE;
    case IDC_SLOW: OnSlowButton(); return TRUE;
    case IDC_IFRAME: OnIFrameButton(); return TRUE;
    case IDC_SOUND: OnSoundButton(); return TRUE;
    case IDC_CAPTURE: OnCapture(); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
  }
}

void CDlgRecPlaybackControl::PausePlaybacks(BOOL pause) {
  // In local mode the local player is paused first; m_pPlayback still gets the call through
  // ForEachPlayback.
  if (LocalMode()) m_pLocal->Pause(pause != FALSE);
  ForEachPlayback([pause](CPlayback& playback) { playback.Pause(pause); });
}

// Acts on the state: stopped plays again, paused resumes, and any other state, including fast,
// slow and rewind, pauses.
void CDlgRecPlaybackControl::OnPlayButton() {
  switch (m_nState) {
    case STATE_STOPPED:
      if (LocalMode()) {
        // The path is copied into a local string, because PlayLocalFile restarts the player it
        // came from.
        const CString path = m_pLocal->GetPath();
        PlayLocalFile(path, m_hLocalVideo);
      } else if (MultiCells()) {
        for (int i = 0; i < kCells; ++i) {
          CPlayback& cell = *m_cellPlaybacks[i];
          // Only cells that have a video window are replayed. GetPlayLength is multiplied by 1000
          // because the play methods take milliseconds.
          if (cell.GetVideoWnd() != nullptr) PlayFileInWindow(nullptr, i, cell.GetChannel(), cell.GetPlayLength() * 1000, nullptr);
        }
      } else {
        PlayFile(nullptr, m_pPlayback->GetChannel(), 0, m_pPlayback->GetPlayLength() * 1000,
                 m_pPlayback->GetVideoWnd());
      }
      break;
    case STATE_PAUSED:
      PausePlaybacks(FALSE);
      m_nState = STATE_PLAYING;
      break;
    default:
      PausePlaybacks(TRUE);
      // The state has to change before the Refresh calls below. Seeing neither fast nor rewind,
      // they put the playbacks back to normal speed, so resuming does not continue at the old
      // level.
      m_nState = STATE_PAUSED;
      m_nFastLevel = 0;
      m_nBackLevel = 0;
      if (DbMenuOn()) {
        RefreshFastButton();
        RefreshSlowButton();
        RefreshBackButton();
      }
      break;
  }
  RefreshPlayButton();
}

// The first press while playing sets level 1 and each further press raises it by one. At kMaxLevel
// the next press pauses through OnPlayButton. From slow, rewind, paused or stopped the user is
// told to press Play first.
void CDlgRecPlaybackControl::OnFastButton() {
  if (m_nState == STATE_FAST) {
    if (m_nFastLevel >= kMaxLevel) {
      OnPlayButton();
      return;
    }
    ++m_nFastLevel;
  } else if (m_nState == STATE_PLAYING) {
    m_nFastLevel = 1;
  } else {
    ::MessageBoxW(m_hWnd, L"请先点击播放按钮", LangText(10003), MB_OK);
    return;
  }
  const int level = m_nFastLevel;
  ForEachPlayback([level](CPlayback& playback) { playback.SetPlayFast(level); });
  m_nState = STATE_FAST;
  RefreshFastButton();
}

// Works like OnFastButton, with its own level and with SetIFrameBack in place of SetPlayFast.
void CDlgRecPlaybackControl::OnBackButton() {
  if (m_nState == STATE_BACK) {
    if (m_nBackLevel >= kMaxLevel) {
      OnPlayButton();
      return;
    }
    ++m_nBackLevel;
  } else if (m_nState == STATE_PLAYING) {
    m_nBackLevel = 1;
  } else {
    ::MessageBoxW(m_hWnd, L"请先点击播放按钮", LangText(10003), MB_OK);
    return;
  }
  const int level = m_nBackLevel;
  ForEachPlayback([level](CPlayback& playback) { playback.SetIFrameBack(level); });
  m_nState = STATE_BACK;
  RefreshBackButton();
}

// Toggles between playing and slow. Entering takes the delay from the configuration, and leaving
// sends 0 to cancel it.
void CDlgRecPlaybackControl::OnSlowButton() {
  int value = 0;
  if (m_nState == STATE_SLOW) {
    m_nState = STATE_PLAYING;
  } else if (m_nState == STATE_PLAYING) {
    value = CConfigSelvoINI::GetInstance()->GetGetRecSlowPlayMsec();
    m_nState = STATE_SLOW;
  } else {
    ::MessageBoxW(m_hWnd, L"请先点击播放按钮", LangText(10003), MB_OK);
    return;
  }
  ForEachPlayback([value](CPlayback& playback) { playback.SetBackTimes(value); });
  RefreshSlowButton();
}

void CDlgRecPlaybackControl::OnIFrameButton() {
  // This also works while stopped: the flag is passed to the next playback when it starts.
  m_bIFrameOnly = !m_bIFrameOnly;
  const BOOL on = m_bIFrameOnly;
  ForEachPlayback([on](CPlayback& playback) { playback.SetPlayIFrame(on); });
  RefreshIFrameButton();
}

void CDlgRecPlaybackControl::OnSoundButton() {
  if (m_nState == STATE_STOPPED) return;
  m_bSound = !m_bSound;
  const BOOL on = m_bSound;
  ForSoundPlaybacks([on](CPlayback& playback) { playback.PlaySound(on); });
  RefreshSoundButton();
}

// The index of the entry is the speed level, with 0 as normal speed. m_nState is left alone, so
// the Play button still pauses afterwards.
void CDlgRecPlaybackControl::OnSpeedList(UINT id) {
  CComboBox& list = id == IDC_FAST_SPEED ? m_cbFastSpeed : m_cbBackSpeed;
  const int index = list.GetCurSel();
  // GetCurSel returns -1 when nothing is selected.
  if (index < 0) return;
  if (id == IDC_FAST_SPEED) {
    ForEachPlayback([index](CPlayback& playback) { playback.SetPlayFast(index); });
  } else {
    ForEachPlayback([index](CPlayback& playback) { playback.SetIFrameBack(index); });
  }
}

// Serves both slider messages, so the volume follows the thumb during a drag as well as at its
// end.
LRESULT CDlgRecPlaybackControl::OnVolumeSlider(WPARAM wParam, LPARAM) {
  if (static_cast<UINT>(wParam) != IDC_VOLUME || m_nState == STATE_STOPPED) return 0;
  const int volume = m_sliderVolume.GetPos();
  ForSoundPlaybacks([volume](CPlayback& playback) { playback.SetVolume(volume); });
  return 0;
}

// Saves the current picture to a temporary file and posts a notice about it to the event pane. It
// works on m_pPlayback alone and does nothing while that is closed, as it is when cells or a local
// file play.
void CDlgRecPlaybackControl::OnCapture() {
  if (m_nState == STATE_STOPPED || !m_pPlayback->IsOpen()) return;
  wchar_t folder[MAX_PATH] = {};
  wchar_t path[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  // With 0 as the number, Windows picks a unique name and creates the file. Only the first three
  // characters of the prefix are used.
  if (GetTempFileNameW(folder, L"gSelvobmp", 0, path) == 0) return;
  if (m_pPlayback->CaptureBMP(path) != 0 || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return;
  const char* devIdno = m_pPlayback->GetFile().devIdno;
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(devIdno);
  CDevBase* device = vehicle != nullptr ? vehicle->FindDeviceByIdno(devIdno) : nullptr;
  // The notice identifies the picture by device id, so without a known device none is sent.
  if (device == nullptr) return;
  auto notice = std::make_unique<SnapshotPictureInfo>();
  *notice = SnapshotPictureInfo{};
  notice->nDevId = device->GetDevId();
  notice->nChannel = m_pPlayback->GetChannel();
  notice->nSourceText = 16045;
  wcsncpy(notice->szFile, path, MAX_PATH - 1);
  CDlgPaneEvent* events = CDlgPaneEvent::GetInstance();
  if (events != nullptr && events->GetSafeHwnd() &&
      ::PostMessageW(events->GetSafeHwnd(), WM_EVENT_SNAPSHOT_PICTURE, reinterpret_cast<WPARAM>(notice.get()), 0)) {
    notice.release();
  }
}

// Sets all playbacks, active or not, so the options hold whichever of them starts next.
void CDlgRecPlaybackControl::SetPlayOptions1078(int mode, int speed) {
  m_pPlayback->SetPlayParam1078(mode, speed);
  for (CPlayback* playback : m_cellPlaybacks) playback->SetPlayParam1078(mode, speed);
}

void CDlgRecPlaybackControl::AdjustPictures() {
  // The bar can be asked to adjust before its OnInitDialog has created the playbacks.
  if (m_pPlayback == nullptr) return;
  if (m_pPlayback->IsOpen()) m_pPlayback->AdjustWndRect();
  if (!MultiCells()) return;
  for (CPlayback* playback : m_cellPlaybacks) {
    if (playback->IsOpen()) playback->AdjustWndRect();
  }
}

// Goes further than Stop: it also returns the slider to its default range and closes the
// playbacks. Once the bar is stopped it does nothing.
void CDlgRecPlaybackControl::StopAll() {
  if (m_nState == STATE_STOPPED) return;
  Stop();
  m_sliderPosition.SetRange(0, kPositionRangeEnd, TRUE);
  // Stop's 0 was held at the old range's start, which the new range's end clips.
  m_sliderPosition.SetPos(0);
  m_nBeginMs = 0;
  m_nEndMs = kPositionRangeEnd;
  m_pPlayback->Close();
  if (DbMenuOn()) {
    for (CPlayback* playback : m_cellPlaybacks) playback->Close();
  }
}

// Ends playing but leaves the playbacks open and the slider's range in place. It also runs when a
// playback reports its end or a failure.
void CDlgRecPlaybackControl::Stop() {
  // The timers go first, so that no late tick moves the slider or texts that are reset below.
  KillTimers();
  StopLocal();
  m_pPlayback->StopPlayback();
  // The picture area is wiped of its last frame. The check matters because InvalidateRect with a
  // null window would redraw every window on the screen.
  if (HWND wnd = m_pPlayback->GetVideoWnd()) ::InvalidateRect(wnd, nullptr, TRUE);
  if (MultiCells()) {
    for (CPlayback* playback : m_cellPlaybacks) {
      playback->StopPlayback();
      if (HWND wnd = playback->GetVideoWnd()) ::InvalidateRect(wnd, nullptr, TRUE);
    }
  }
  // The slider goes back to its start: the times with it.
  ResetPlayTexts();
  // The Refresh calls further down read the state and the levels, so these are set before them.
  m_nState = STATE_STOPPED;
  m_nFastLevel = 0;
  m_nBackLevel = 0;
  m_sliderPosition.SetPos(0);
  m_sliderPosition.SetProgressPos(0);
  RefreshPlayButton();
  if (DbMenuOn()) {
    RefreshFastButton();
    RefreshSlowButton();
    RefreshBackButton();
  }
  RefreshEnableState();
}

// Receives what the playbacks send to the window given in SetNotify. The message does not say
// which playback sent it, so the end or failure of one cell stops them all.
LRESULT CDlgRecPlaybackControl::OnPlayMsg(WPARAM wParam, LPARAM lParam) {
  switch (static_cast<int>(wParam)) {
    case PLAY_MSG_END: Stop(); break;
    case PLAY_MSG_FAILED:
      Stop();
      if (lParam == 111) ShowMsgTip(LangText(40015), L"", 0);
      break;
    case PLAY_MSG_DOWN_FINISHED:
      // Once the download is finished, rate and progress no longer change. The position timer
      // keeps running, as playing goes on.
      KillTimer(TIMER_RATE);
      KillTimer(TIMER_DOWNLOADED);
      m_strRate.Empty();
      RepaintText(m_rcRate);
      // The loaded mark goes to the end of the range, for example 90000 for 90 seconds. Without a
      // usable range it falls back to kLoadedMark.
      m_sliderPosition.SetProgressPos(m_nEndMs > m_nBeginMs ? m_nEndMs : kLoadedMark);
      m_sliderPosition.Invalidate(FALSE);
      break;
    case PLAY_MSG_PASSWORD: AskPassword(); break;
    case PLAY_MSG_LOADING:
      // The flag makes repeated loading messages act once until PLAY_MSG_LOADED clears it.
      // Meanwhile the slider is disabled, so nobody can seek.
      if (!m_bLoadingSeen && m_pPaneView != nullptr && m_pPaneView->GetCell(0) != nullptr) {
        m_bLoadingSeen = TRUE;
        m_pPaneView->GetCell(0)->GetView()->GetVideo().ShowLoading(true);
        m_sliderPosition.EnableWindow(FALSE);
      }
      break;
    case PLAY_MSG_LOADED:
      if (m_bLoadingSeen) {
        m_bLoadingSeen = FALSE;
        HideLoading();
      }
      break;
    default: break;
  }
  return 0;
}

void CDlgRecPlaybackControl::AskPassword() {
  CDlgInputPwd dialog(this);
  dialog.SetMaxLength(kPasswordLimit);
  // The password goes to m_pPlayback only. Cancelling the dialog stops and closes everything.
  if (dialog.DoModal() == IDOK) {
    m_pPlayback->SetPassword(dialog.GetPassword());
  } else {
    StopAll();
  }
}

void CDlgRecPlaybackControl::RefreshPlayButton() {
  // The button shows what a press will do, so it offers pause in the playing, fast, slow and
  // rewind states alike.
  const bool showPlay = m_nState == STATE_STOPPED || m_nState == STATE_PAUSED;
  SetButtonImages(m_btnPlay, showPlay ? L"playback_play" : L"playback_pause");
  SetButtonText(m_btnPlay, LangText(showPlay ? 27101 : 27102));
  m_btnPlay.Invalidate(FALSE);
}

// Outside their own state the fast and rewind buttons return every playback
// to the normal speed (the library's level 0; its level 1 is already twice).
void CDlgRecPlaybackControl::RefreshFastButton() {
  CString text = LangText(27105);
  if (m_nState == STATE_FAST) {
    // At the highest level the caption becomes the same text as that of the pause button, because
    // the next press pauses.
    if (m_nFastLevel >= kMaxLevel) {
      text = LangText(27102);
    } else {
      // Below the top level the caption carries the multiple: level 1 is shown as 2.
      text.Format(L"%s:%d%s", LangText(27105).GetString(), LevelMultiple(m_nFastLevel), LangText(27120).GetString());
    }
  } else {
    ForEachPlayback([](CPlayback& playback) { playback.SetPlayFast(0); });
  }
  SetButtonText(m_btnFast, text);
}

void CDlgRecPlaybackControl::RefreshBackButton() {
  CString text = LangText(27119);
  // Outside STATE_BACK this sends level 0 to the playbacks, so callers must set m_nState before
  // calling it.
  if (m_nState == STATE_BACK) {
    if (m_nBackLevel >= kMaxLevel) {
      text = LangText(27102);
    } else {
      text.Format(L"%s:%d%s", LangText(27119).GetString(), LevelMultiple(m_nBackLevel), LangText(27120).GetString());
    }
  } else {
    ForEachPlayback([](CPlayback& playback) { playback.SetIFrameBack(0); });
  }
  SetButtonText(m_btnBack, text);
}

void CDlgRecPlaybackControl::RefreshSlowButton() {
  // Only the caption changes here; OnSlowButton has already set the speed. While slow, the button
  // bears the same text as the Stop button.
  SetButtonText(m_btnSlow, LangText(m_nState == STATE_SLOW ? 27103 : 27104));
}

void CDlgRecPlaybackControl::RefreshIFrameButton() {
  m_btnIFrame.SetLatched(m_bIFrameOnly);
  SetButtonText(m_btnIFrame, LangText(m_bIFrameOnly ? 27110 : 27106));
}

void CDlgRecPlaybackControl::RefreshSoundButton() {
  SetButtonImages(m_btnSound, m_bSound ? L"playback_sound_open" : L"playback_sound_close");
  SetButtonText(m_btnSound, LangText(m_bSound ? 16012 : 16011));
  m_btnSound.Invalidate(FALSE);
}

void CDlgRecPlaybackControl::RefreshEnableState() {
  const BOOL playing = m_nState != STATE_STOPPED;
  // A stopped bar has nothing to seek in, so the slider goes back to 0 before it is disabled. The
  // Play button is not in the list below, as it leads out of the stopped state.
  if (!playing) m_sliderPosition.SetPos(0);
  // The list names its element type because the members are of different classes, and no common
  // type could be deduced from their addresses.
  for (CWnd* wnd : std::initializer_list<CWnd*>{&m_btnStop, &m_btnCapture, &m_btnSound, &m_sliderPosition}) {
    wnd->EnableWindow(playing);
  }
  HideLoading();
}

void CDlgRecPlaybackControl::OnDestroy() {
  StopLocal();
  // The playbacks are null if OnInitDialog never ran. Otherwise all of them, active or not, are
  // stopped and closed while the window they notify still exists; the destructor deletes them
  // later.
  if (m_pPlayback != nullptr) {
    KillTimers();
    m_pPlayback->StopPlayback();
    m_pPlayback->Close();
    for (CPlayback* playback : m_cellPlaybacks) {
      playback->StopPlayback();
      playback->Close();
    }
    m_nState = STATE_STOPPED;
  }
  // The slider must not call FormatText on this object after the dialog is gone.
  m_sliderPosition.SetToolTipFormat(nullptr);
  CDialog::OnDestroy();
}
