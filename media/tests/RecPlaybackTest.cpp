/*
 * Drives the recording playback window and its control bar against a simulated device and checks
 * state, captions, clock texts, slider and cell windows. The fixture turns the device's file list
 * into RecFileItem entries, and each test then calls Open to build a host window with the playback
 * window inside it. Tests start files through the window and press buttons by sending WM_COMMAND
 * to the bar, so the bar's state can be read as soon as the call returns. Progress that comes from
 * the device or the player takes time, so those checks pump messages until a condition holds.
 */
#include <gtest/gtest.h>

#include <afxwin.h>

#include <memory>
#include <vector>

#include "DlgPaneView.h"
#include "DlgRecPlayback.h"
#include "DlgRecPlaybackControl.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "MediaSimFixture.h"
#include "PVFrameWnd.h"
#include "PVTitleWnd.h"
#include "PVViewWnd.h"
#include "RecFileItem.h"
#include "UnitText.h"
#include "VehicleBase.h"
#include "qt/ConfigSetting.h"
#include "qt/FleetFixture.h"
#include "qt/ModalCloser.h"
#include "qt/Pump.h"

namespace {

using Bar = CDlgRecPlaybackControl;

// Cancels the first visible top-level dialog of the thread with a Cancel
// button, from a thread timer that the dialog's modal loop runs.
int g_cancelled = 0;
// EnumThreadWindows goes on while this returns TRUE and stops at FALSE, so at most one dialog is
// cancelled per timer tick. The click is posted, not sent, so the dialog handles it in its own
// loop after the timer callback has returned.
BOOL CALLBACK CancelDialog(HWND hwnd, LPARAM) {
  if (!IsWindowVisible(hwnd) || GetDlgItem(hwnd, IDCANCEL) == nullptr) return TRUE;
  PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  ++g_cancelled;
  return FALSE;
}
// Ticks that come before the prompt is up find nothing to cancel and leave the timer running. The
// first cancel ends it, so a later dialog is not closed by accident.
void CALLBACK CancelPrompt(HWND, UINT, UINT_PTR timer, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), CancelDialog, 0);
  if (g_cancelled > 0) KillTimer(nullptr, timer);
}

class RecPlaybackTest : public MediaSimFixture {
 protected:
  // The base fixture is set up first because the vehicle and the file list are asked for after it.
  // Ending with a non-empty list is what lets the tests use files_.front() and take an index
  // modulo files_.size().
  void SetUp() override {
    MediaSimFixture::SetUp();
    vehicle_ = RecordVehicle();
    ASSERT_NE(vehicle_, nullptr);
    for (const RecFileInfo& info : DeviceFiles(REC_FILE_RECORDING)) {
      RecFileItem item{};
      item.info = info;
      item.nFileType = REC_FILE_RECORDING;
      item.nLocation = REC_LOC_STORAGE_SVR;
      files_.push_back(item);
    }
    ASSERT_FALSE(files_.empty());
  }
  // The playback window goes before its parent, and the pump afterwards handles what is still
  // queued for this thread so it does not run into the next test.
  void TearDown() override {
    if (window_.GetSafeHwnd()) window_.DestroyWindow();
    if (parent_.GetSafeHwnd()) parent_.DestroyWindow();
    qt::PumpUntilIdle();
  }

  // Must run before anything that uses bar_, which stays null until the last line here. Settings
  // and simulator changes that should apply from the start are made before this call.
  void Open() {
    ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 700),
                                 nullptr, 0));
    ASSERT_TRUE(window_.Create(CDlgRecPlayback::IDD, &parent_));
    // The layout test computes its expected rectangles from this 880 by 600 size, so the two must
    // change together.
    window_.MoveWindow(0, 0, 880, 600);
    window_.ShowWindow(SW_SHOW);
    qt::PumpUntilIdle();
    bar_ = window_.GetControl();
  }
  // Goes straight to the bar's command handler, so it works even when the button itself is
  // disabled or hidden. SendMessage returns after the handler has finished, including any modal
  // box it opens.
  void Press(UINT id) { bar_->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  CString TextOf(UINT id) {
    CString text;
    bar_->GetDlgItemText(id, text);
    return text;
  }
  bool Enabled(UINT id) { return bar_->GetDlgItem(id)->IsWindowEnabled() != FALSE; }

  CVehicleBase* vehicle_ = nullptr;
  // Tests pass pointers into this vector to the window, so it must not grow after SetUp.
  std::vector<RecFileItem> files_;
  CWnd parent_;
  CDlgRecPlayback window_;
  Bar* bar_ = nullptr;
};

TEST_F(RecPlaybackTest, LaysTheGridOutAtFourThirdsWithTheBarBelow) {
  Open();
  CRect grid, bar;
  window_.GetPaneView()->GetWindowRect(&grid);
  bar_->GetWindowRect(&bar);
  window_.ScreenToClient(&grid);
  window_.ScreenToClient(&bar);
  EXPECT_EQ(grid.top, 1);
  // The grid takes 534 of the 600 pixels and ends at 535. The bar starts at 536 and ends at 599,
  // which leaves one pixel between them and one below.
  EXPECT_EQ(grid.Height(), 600 - 1 - 65);
  // The width comes from the full window height, 600 * 4 / 3 = 800, not from the grid's own 534,
  // which would give 712. The 80 pixels left over are split into 40 on each side.
  EXPECT_EQ(grid.Width(), 600 * 4 / 3);
  EXPECT_EQ(grid.left, (880 - 800) / 2) << "centred";
  EXPECT_EQ(bar.top, 600 - 1 - 63);
  EXPECT_EQ(bar.Height(), 63);
  EXPECT_EQ(bar.left, grid.left);
  EXPECT_EQ(bar.Width(), grid.Width());
  EXPECT_EQ(bar_->GetState(), Bar::STATE_STOPPED);
  for (UINT id : {Bar::IDC_STOP, Bar::IDC_CAPTURE, Bar::IDC_SOUND, Bar::IDC_POSITION}) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_FALSE(bar_->GetDlgItem(Bar::IDC_FAST)->IsWindowVisible());
  EXPECT_FALSE(bar_->GetDlgItem(Bar::IDC_FAST_SPEED)->IsWindowVisible());
}

TEST_F(RecPlaybackTest, PlaysOneFileFromAnOffsetAndDrivesItFromTheBar) {
  Open();
  const RecFileItem& file = files_.front();
  const int begin = file.info.beginSecond;
  // The start is an offset in milliseconds from the file's beginning, while the end is given in
  // seconds on the same scale as beginSecond.
  window_.PlayFile(&file, file.info.channel, 60000, file.info.endSecond);
  ASSERT_EQ(bar_->GetState(), Bar::STATE_PLAYING);
  CString title = window_.GetPaneView()->GetCell(0)->GetTitle()->GetTitleText();
  EXPECT_EQ(title, L"R42 - " + vehicle_->GetChannelName(file.info.channel));
  EXPECT_EQ(bar_->GetClockText(), FormatSeconds(begin + 60) + L"/" + FormatSeconds(file.info.endSecond));
  // Elapsed time counts from the chosen offset, not from the start of the file. For a file of 300
  // seconds opened at 60 the total is 240 seconds.
  EXPECT_EQ(bar_->GetElapsedText(), L"00:00:00/" + FormatSeconds(file.info.endSecond - begin - 60));
  // Slider positions are milliseconds from the file's beginning, so the range starts at the offset
  // and not at 0. A position of 90000 therefore stands for beginSecond + 90, whatever the offset
  // was.
  EXPECT_EQ(bar_->GetPositionSlider().GetRangeMin(), 60000);
  EXPECT_EQ(bar_->GetPositionSlider().GetRangeMax(), (file.info.endSecond - begin) * 1000);
  EXPECT_EQ(bar_->FormatText(90000), FormatSeconds(begin + 90)) << "the tip shows the time of day";
  EXPECT_TRUE(Enabled(Bar::IDC_STOP));
  EXPECT_EQ(TextOf(Bar::IDC_PLAY), LangText(27102));

  Press(Bar::IDC_PLAY);
  EXPECT_EQ(bar_->GetState(), Bar::STATE_PAUSED);
  EXPECT_EQ(TextOf(Bar::IDC_PLAY), LangText(27101));
  Press(Bar::IDC_PLAY);
  EXPECT_EQ(bar_->GetState(), Bar::STATE_PLAYING);

  Press(Bar::IDC_IFRAME);
  EXPECT_TRUE(bar_->IsIFrameOnly());
  EXPECT_EQ(TextOf(Bar::IDC_IFRAME), LangText(27110));
  Press(Bar::IDC_IFRAME);
  EXPECT_EQ(TextOf(Bar::IDC_IFRAME), LangText(27106));
  Press(Bar::IDC_SOUND);
  EXPECT_FALSE(bar_->IsSoundOn());
  EXPECT_EQ(TextOf(Bar::IDC_SOUND), LangText(16011));

  Press(Bar::IDC_SLOW);
  EXPECT_EQ(bar_->GetState(), Bar::STATE_SLOW) << "slow play with the setting unset sends 0";
  EXPECT_EQ(TextOf(Bar::IDC_SLOW), LangText(27103));
  Press(Bar::IDC_SLOW);
  EXPECT_EQ(bar_->GetState(), Bar::STATE_PLAYING);

  // Waits until play has really moved past the offset, so the reset checked after Stop is not just
  // the starting state.
  ASSERT_TRUE(qt::PumpUntil([&] {
    int ms = 0;
    return bar_->GetPlayback().GetPlayTime(&ms) >= 0 && ms > 60000;
  }));
  bar_->GetPositionSlider().SetPos(240000);  // where the thumb had got to
  Press(Bar::IDC_STOP);
  EXPECT_EQ(bar_->GetState(), Bar::STATE_STOPPED);
  // Stop closes the file, unlike the end-of-file message, which stops the bar but leaves the file
  // open for a replay.
  EXPECT_FALSE(bar_->GetPlayback().IsOpen());
  EXPECT_FALSE(Enabled(Bar::IDC_STOP));
  EXPECT_EQ(bar_->GetPositionSlider().GetRangeMax(), 100);
  EXPECT_EQ(bar_->GetPositionSlider().GetPos(), 0);
  EXPECT_EQ(bar_->GetClockText(), FormatSeconds(begin + 60) + L"/" + FormatSeconds(file.info.endSecond))
      << "the times go back with the slider";
  EXPECT_EQ(bar_->GetElapsedText(), L"00:00:00/" + FormatSeconds(file.info.endSecond - begin - 60));
}

TEST_F(RecPlaybackTest, FastLevelsRiseToFiveAndTheSixthPressPauses) {
  Open();
  const RecFileItem& file = files_.front();
  window_.PlayFile(&file, file.info.channel, 0, file.info.endSecond);
  const CString fast = LangText(27105), times = LangText(27120);
  // Level n shows the rate 2 to the power n, from 2 at level 1 to 16 at level 4. Level 5 has no
  // rate and shows the same string as the Play button during play.
  const struct {
    int level;
    CString text;
  } presses[] = {
      {1, fast + L":2" + times}, {2, fast + L":4" + times}, {3, fast + L":8" + times},
      {4, fast + L":16" + times}, {5, LangText(27102)},
  };
  for (const auto& press : presses) {
    Press(Bar::IDC_FAST);
    EXPECT_EQ(bar_->GetState(), Bar::STATE_FAST);
    EXPECT_EQ(bar_->GetFastLevel(), press.level);
    EXPECT_EQ(TextOf(Bar::IDC_FAST), press.text) << press.level;
  }
  Press(Bar::IDC_FAST);
  EXPECT_EQ(bar_->GetState(), Bar::STATE_PAUSED);
  EXPECT_EQ(bar_->GetFastLevel(), 0);
  EXPECT_EQ(TextOf(Bar::IDC_FAST), fast);

  // The sixth fast press left the bar paused, so play is resumed before going backwards.
  Press(Bar::IDC_PLAY);
  Press(Bar::IDC_IFRAME_BACK);
  EXPECT_EQ(bar_->GetState(), Bar::STATE_BACK);
  EXPECT_EQ(TextOf(Bar::IDC_IFRAME_BACK), LangText(27119) + L":2" + times);
}

TEST_F(RecPlaybackTest, SpeedButtonsWhileStoppedOnlyAskForPlayFirst) {
  Open();
  qt::ModalCloser closer;
  for (UINT id : {Bar::IDC_FAST, Bar::IDC_SLOW, Bar::IDC_IFRAME_BACK}) {
    // Armed before the press, because Press does not return until the message box is closed. The
    // count of three at the end proves that each button opened one box.
    closer.CloseNext(IDOK);
    Press(id);
    EXPECT_EQ(bar_->GetState(), Bar::STATE_STOPPED) << id;
  }
  EXPECT_EQ(closer.Closed(), 3);
}

TEST_F(RecPlaybackTest, PlayAfterTheEndReplaysTheKeptFileFromItsBeginning) {
  Open();
  const RecFileItem& file = files_.front();
  // Starts at 30000 so that a replay from 0 can be told from one that repeats the old offset.
  window_.PlayFile(&file, file.info.channel, 30000, file.info.endSecond);
  bar_->SendMessage(WM_REC_PLAY_MSG, PLAY_MSG_END, 0);
  ASSERT_EQ(bar_->GetState(), Bar::STATE_STOPPED);
  EXPECT_TRUE(bar_->GetPlayback().IsOpen()) << "the end stops but keeps the file";
  Press(Bar::IDC_PLAY);
  EXPECT_EQ(bar_->GetState(), Bar::STATE_PLAYING);
  EXPECT_EQ(bar_->GetPositionSlider().GetRangeMin(), 0);
  EXPECT_EQ(bar_->GetPositionSlider().GetRangeMax(), bar_->GetPlayback().GetPlayLength() * 1000);
  EXPECT_EQ(bar_->GetPlayback().GetBeginMs(), 0);
}

// A file chosen while another is paused plays at once: the pause belonged
// to the one before.
TEST_F(RecPlaybackTest, AFileChosenWhilePausedPlaysWithoutPlay) {
  Open();
  const RecFileItem& file = files_.front();
  window_.PlayFile(&file, file.info.channel, 0, file.info.endSecond);
  Press(Bar::IDC_PLAY);
  ASSERT_EQ(bar_->GetState(), Bar::STATE_PAUSED);
  window_.PlayFile(&file, file.info.channel, 30000, file.info.endSecond);
  EXPECT_EQ(bar_->GetState(), Bar::STATE_PLAYING);
  // The state alone could say playing while the player is still held, so play time has to pass the
  // new offset by more than a second.
  EXPECT_TRUE(qt::PumpUntil([&] {
    int ms = 0;
    bar_->GetPlayback().GetPlayTime(&ms);
    return ms > 31000;
  })) << "the picture moves";
}

TEST_F(RecPlaybackTest, ASimThatGoesAwayStopsTheBar) {
  Open();
  const RecFileItem& file = files_.front();
  window_.PlayFile(&file, file.info.channel, 0, file.info.endSecond);
  ASSERT_EQ(bar_->GetState(), Bar::STATE_PLAYING);
  server_->Stop();
  EXPECT_TRUE(qt::PumpUntil([&] { return bar_->GetState() == Bar::STATE_STOPPED; }));
}

TEST_F(RecPlaybackTest, TheEndOfADragSeeksThere) {
  Open();
  const RecFileItem& file = files_.front();
  window_.PlayFile(&file, file.info.channel, 0, file.info.endSecond);
  CProSliderCtrl& slider = bar_->GetPositionSlider();
  auto scroll = [&](UINT code) {
    bar_->SendMessage(WM_HSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(slider.GetSafeHwnd()));
  };
  // Tracking marks the slider as held by the user until TB_ENDTRACK, which seeks to the position
  // it has then. The timer messages are sent by hand so a tick falls exactly during and after the
  // drag.
  scroll(TB_THUMBTRACK);
  slider.SetPos(240000);
  bar_->SendMessage(WM_TIMER, Bar::TIMER_POSITION, 0);
  EXPECT_EQ(slider.GetPos(), 240000) << "the position timer leaves a dragged slider alone";
  scroll(TB_ENDTRACK);
  ASSERT_TRUE(qt::PumpUntil([&] {
    int ms = 0;
    bar_->GetPlayback().GetPlayTime(&ms);
    return ms >= 240000;
  }));
  bar_->SendMessage(WM_TIMER, Bar::TIMER_POSITION, 0);
  EXPECT_GE(slider.GetPos(), 240000);
  // The first eight characters are the current time, hh:mm:ss, before the slash. Dividing by 1000
  // drops the part of a second, so 240700 still reads as 240 seconds after the beginning.
  EXPECT_EQ(bar_->GetClockText().Left(8), FormatSeconds(file.info.beginSecond + slider.GetPos() / 1000));
}

TEST_F(RecPlaybackTest, ARefusedPasswordStopsEverything) {
  server_->Update([](qorvisim::MediaSettings& settings) { settings.playbackPassword = "8888"; });
  Open();
  const RecFileItem& file = files_.front();
  // The counter is global and would keep its value if the test ran again in the same process.
  // CancelPrompt would then kill its timer on the first tick without cancelling anything.
  g_cancelled = 0;
  // Started before PlayFile so the prompt is answered even if its modal loop runs inside that
  // call. With no window the system picks the timer's id, so the returned value is needed to kill
  // it.
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, CancelPrompt);
  window_.PlayFile(&file, file.info.channel, 0, file.info.endSecond);
  ASSERT_TRUE(qt::PumpUntil([&] { return g_cancelled == 1; })) << "the password was asked for";
  KillTimer(nullptr, timer);
  EXPECT_TRUE(qt::PumpUntil([&] { return bar_->GetState() == Bar::STATE_STOPPED; }));
  EXPECT_FALSE(bar_->GetPlayback().IsOpen());
}

TEST_F(RecPlaybackTest, LoadingShowsOnceUntilTheLoadedMessage) {
  Open();
  CPVVideoWnd& video = window_.GetPaneView()->GetCell(0)->GetView()->GetVideo();
  // The handle is checked first because the loading window may not have been created yet.
  auto loadingShown = [&] { return video.GetLoading().GetSafeHwnd() && video.GetLoading().IsWindowVisible(); };
  // The slider is disabled while the bar is stopped, so it is enabled here to make the change
  // caused by the loading message visible.
  bar_->GetPositionSlider().EnableWindow(TRUE);
  bar_->SendMessage(WM_REC_PLAY_MSG, PLAY_MSG_LOADING, 0);
  bar_->SendMessage(WM_REC_PLAY_MSG, PLAY_MSG_LOADING, 0);
  EXPECT_TRUE(loadingShown());
  EXPECT_FALSE(Enabled(Bar::IDC_POSITION));
  // One loaded message undoes two loading messages, so they are not counted in pairs. A further
  // loaded message changes nothing.
  bar_->SendMessage(WM_REC_PLAY_MSG, PLAY_MSG_LOADED, 0);
  EXPECT_FALSE(loadingShown());
  EXPECT_TRUE(Enabled(Bar::IDC_POSITION));
  bar_->SendMessage(WM_REC_PLAY_MSG, PLAY_MSG_LOADED, 0);
  EXPECT_FALSE(loadingShown());
}

// The full-screen button of the JT/T 1078 playback pane maximises the
// pane's window and restores it, leaving the main window as it is.
TEST_F(RecPlaybackTest, TheJt1078PanesFullScreenButtonMaximisesItsOwnWindow) {
  qt::ConfigValue dbMenu(L"CUSTOM", L"IS_OPEN_DB_MENU", 1, 0);
  Open();
  // The layout manager is a shared instance, so its flags are compared with their values at the
  // start and not with constants.
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  const int mainMax = layout->IsMainWndMax();
  const int paneMax = layout->IsVideoPaneMax();
  window_.GetPaneView()->SendMessage(WM_COMMAND, CDlgPaneView::IDC_FULL_SCREEN, 0);
  EXPECT_NE(layout->IsVideoPaneMax(), paneMax);
  EXPECT_EQ(window_.IsZoomed() != FALSE, paneMax == 0);
  window_.GetPaneView()->SendMessage(WM_COMMAND, CDlgPaneView::IDC_FULL_SCREEN, 0);
  EXPECT_EQ(layout->IsVideoPaneMax(), paneMax);
  EXPECT_FALSE(window_.IsZoomed());
  EXPECT_EQ(layout->IsMainWndMax(), mainMax);
}

TEST_F(RecPlaybackTest, SeveralFilesPlayOnePerCellAtMostSixteen) {
  // With this setting the pane opens as VIEW_KIND_PLAYBACK_DB and the speed control hidden in the
  // layout test is shown. The object is kept in a local so it lives as long as the test.
  qt::ConfigValue dbMenu(L"CUSTOM", L"IS_OPEN_DB_MENU", 1, 0);
  Open();
  EXPECT_EQ(window_.GetPaneView()->GetViewKind(), VIEW_KIND_PLAYBACK_DB);
  EXPECT_TRUE(bar_->GetDlgItem(Bar::IDC_SLOW)->IsWindowVisible());
  EXPECT_TRUE(bar_->GetDlgItem(Bar::IDC_FAST_SPEED)->IsWindowVisible());
  std::vector<RecFileItem*> files;
  // The index wraps round, so seventeen entries exist however few recordings the device lists, and
  // one file may play in several cells.
  for (int i = 0; i < 17; ++i) files.push_back(&files_[static_cast<size_t>(i) % files_.size()]);
  window_.PlayFiles(files);
  EXPECT_EQ(bar_->GetMode(), Bar::MODE_MULTI);
  EXPECT_EQ(bar_->GetState(), Bar::STATE_PLAYING);
  EXPECT_EQ(window_.GetPaneView()->GetLayoutMode(), 4) << "sixteen cells shown";
  for (int i = 0; i < Bar::kCells; ++i) {
    EXPECT_TRUE(bar_->GetCellPlayback(i).IsOpen()) << i;
    // Each cell's player draws into the window of the pane cell with the same index. The
    // single-file player stays closed in this mode.
    EXPECT_EQ(bar_->GetCellPlayback(i).GetVideoWnd(), window_.GetPaneView()->GetCell(i)->GetVideoHwnd()) << i;
  }
  EXPECT_FALSE(bar_->GetPlayback().IsOpen());
  // Cells run from 0 to 15, so index 16 is refused with 1 and nothing is opened for it.
  EXPECT_EQ(bar_->PlayFileInWindow(&files_.front(), 16, 0, 1000, nullptr), 1) << "no seventeenth cell";

  // The thumb follows the first cell, as the rate does.
  const RecFileInfo& first = files_.front().info;
  EXPECT_EQ(bar_->GetPositionSlider().GetRangeMax(), (first.endSecond - first.beginSecond) * 1000);
  ASSERT_TRUE(qt::PumpUntil([&] {
    int ms = 0;
    bar_->GetCellPlayback(0).GetPlayTime(&ms);
    return ms > 1000;
  }));
  bar_->SendMessage(WM_TIMER, Bar::TIMER_POSITION, 0);
  EXPECT_GT(bar_->GetPositionSlider().GetPos(), 1000);

  // One press of Play or Stop acts on the whole group, and after Stop no cell keeps its file open.
  Press(Bar::IDC_PLAY);
  EXPECT_EQ(bar_->GetState(), Bar::STATE_PAUSED);
  Press(Bar::IDC_STOP);
  EXPECT_EQ(bar_->GetState(), Bar::STATE_STOPPED);
  for (int i = 0; i < Bar::kCells; ++i) EXPECT_FALSE(bar_->GetCellPlayback(i).IsOpen()) << i;
}

}  // namespace
