// The camera side pane and its voice pane against the sim's media server: the
// tabs the switches allow, talk-back requests queued and served one after the
// other, the session reports in the status line, refusals, the far end
// hanging up and the automatic close.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "DlgDevStatus.h"
#include "DlgMsgTip.h"
#include "DlgPaneCallStatus.h"
#include "DlgPaneCam.h"
#include "DlgPaneColor.h"
#include "DlgPanePtz.h"
#include "DlgVoIP.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "RecordRecvFixture.h"
#include "VoiceMonitor.h"
#include "VoiceTalkback.h"
#include "qt/ModalCloser.h"
#include "strell_testhook.h"

namespace {

using recordtest::PumpUntil;

// Fills the buffer with a rising ramp that repeats after ten samples: i % 10 = 0 gives -7000 and 9
// gives 6500, so the values stay within a short. The ramp restarts at -7000 on each call, and
// returning count reports the whole buffer as filled.
int VoicePaneToneSource(short* samples, int count, void*) {
  for (int i = 0; i < count; ++i) samples[i] = static_cast<short>((i % 10) * 1500 - 7000);
  return count;
}

// Client-function switches: 8 talk-back, 9 monitor, 10 broadcast, 6 PTZ, 7 colour, 13 device status.
void SetCamSwitches(std::initializer_list<int> on) {
  // The zeroed struct turns off whatever is not listed, so a call replaces the former switches
  // instead of adding to them. The numbers index flags directly and are not range-checked.
  tagClientFuncFlags flags = {};
  for (int index : on) flags.flags[index] = 1;
  CLayoutMgr::GetInstance()->SetClientFuncFlags(flags);
}

// The tests share process-wide state: the sound device variable, the voice source, the language
// file, the configuration and the switches. SetUp sets all of these again, so a test may change
// them without putting them back.
class VoicePaneTest : public recordtest::RecordRecvFixture {
 protected:
  // The base set-up has to come first, because the language file is written below scene_.Root().
  // The pane comes last, after the switches and texts it is meant to show.
  void SetUp() override {
    recordtest::RecordRecvFixture::SetUp();
    // The final 1 overwrites an existing value, which matters after a test that has set the
    // variable to "none".
    setenv("QORVI_SOUND_DEVICE", "null", 1);
    StrellHookSetVoiceSource(&VoicePaneToneSource, nullptr);
    langFile_ = scene_.Root() / "voice-lang.ini";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed to CLanguage. The tests compare against these texts, so a
    // change here has to be matched there.
    std::ofstream(langFile_) << "[STRING]\n21002=talk refused\n21008=talking\n25021=Voice\n25022=Broadcast\n"
                                "25023=Talk-back\n25024=Monitor\n25029=talk lost\n25030=Start\n25031=Stop\n"
                                "25035=%d waiting\n25041=listening\n25049=monitor refused\n25050=waiting for device\n"
                                "25051=All\n25052=no microphone\n25053=no speaker\n10544=busy\n26005=broadcasting\n33114=Status\n";
    CLanguage::GetInstance()->SetLangFile(CString(langFile_.c_str()));
    CConfigSelvoINI::GetInstance()->SetShowPaneNav(1);
    // The configuration object outlives a test, so this takes back the 1 that the automatic close
    // test sets.
    CConfigSelvoINI::GetInstance()->SetVoiceClose(0);
    SetCamSwitches({8, 9, 10, 13});
    MakeCamPane();
  }

  // The camera pane as the navigation pane makes and starts it.
  void MakeCamPane() {
    // A test may call this again after changing the switches. The old window is destroyed while
    // its object still exists; the assignment below then deletes that object.
    if (cam_) cam_->DestroyWindow();
    cam_ = std::make_unique<CDlgPaneCam>(&main_);
    ASSERT_TRUE(cam_->Create(CDlgPaneCam::IDD, &main_));
    // The width of 260 is what TabsFollowTheSwitches expects of the front sub-pane.
    cam_->MoveWindow(0, 0, 260, 300);
    cam_->ShowWindow(SW_SHOW);
    cam_->LayoutSubPanes();
    // Fetched anew for the new pane, since the earlier pointer belonged to the pane just replaced.
    voip_ = cam_->GetVoIP();
    voip_->ConfigureModes();
    qt::PumpUntilIdle();
  }

  // Takes the pane down before the fixture's own TearDown, because main_ was given to it as
  // parent. Pumping in between lets messages still queued be handled before the voice source is
  // removed.
  void TearDown() override {
    cam_->DestroyWindow();
    cam_.reset();
    qt::PumpUntilIdle();
    StrellHookSetVoiceSource(nullptr, nullptr);
    SetCamSwitches({});
    recordtest::RecordRecvFixture::TearDown();
  }

  static CString Text(const char* text) { return CString(text); }
  // Mirrors text 25035, "%d waiting", from the language file: Waiting(2) is "2 waiting".
  static CString Waiting(int count) { return CString(std::to_wstring(count).c_str()) + L" waiting"; }
  CString ButtonText() {
    CString text;
    voip_->GetDlgItem(CDlgVoIP::IDC_START_STOP)->GetWindowText(text);
    return text;
  }
  bool TalkingWith(CVehicleBase* vehicle) { return CVoiceTalkback::GetInstance()->IsTalkingWith(CString(vehicle->GetIdno())); }

  std::filesystem::path langFile_;
  std::unique_ptr<CDlgPaneCam> cam_;
  // Borrowed from cam_, so it must not be used after cam_ is reset or replaced.
  CDlgVoIP* voip_ = nullptr;
};

// Three requests in a row: the first talks at once, the others wait; each
// press of the button ends one conversation and starts the next.
TEST_F(VoicePaneTest, QueuedTalkbackRequestsAreServedOneAfterTheOther) {
  CVehicleBase* vans[] = {AddVan("queue one"), AddVan("queue two"), AddVan("queue three")};
  StartServer({vans[0], vans[1], vans[2]});
  // Puts another sub-pane in front first; otherwise the checks after the request could not show
  // that it brings the voice tab forward.
  cam_->ShowSubPane(CDlgPaneCam::IDC_TAB_STATUS);
  ASSERT_FALSE(voip_->IsWindowVisible());

  cam_->RequestTalkback(vans[0]->GetId());
  EXPECT_TRUE(voip_->IsWindowVisible()) << "the voice tab comes to the front";
  EXPECT_TRUE(cam_->GetTab(CDlgPaneCam::IDC_TAB_VOICE).IsLatched());
  EXPECT_FALSE(cam_->GetDevStatus()->IsWindowVisible());
  ASSERT_TRUE(voip_->IsRunning());
  EXPECT_TRUE(TalkingWith(vans[0]));
  EXPECT_EQ(ButtonText(), L"Stop");
  EXPECT_FALSE(voip_->GetDlgItem(CDlgVoIP::IDC_MONITOR)->IsWindowEnabled());
  // The status arrives while messages are pumped, so it is waited for, unlike the button text and
  // the running state, which are checked straight after the request.
  EXPECT_TRUE(PumpUntil([&] { return voip_->GetStatusText() == L"talking"; }));
  EXPECT_EQ(voip_->GetDeviceText(), L"queue one");

  cam_->RequestTalkback(vans[1]->GetId());
  EXPECT_EQ(voip_->GetStatusText(), Waiting(1));
  cam_->RequestTalkback(vans[2]->GetId());
  EXPECT_EQ(voip_->GetStatusText(), Waiting(2));
  EXPECT_TRUE(TalkingWith(vans[0])) << "waiting requests leave the conversation alone";

  // With two requests queued, the first press starts vans[1] and leaves "1 waiting"; the second
  // starts vans[2] and leaves "0 waiting", not an empty line.
  for (int next = 1; next < 3; ++next) {
    SCOPED_TRACE("request " + std::to_string(next));
    // Packs the control id, the notification code and the button's handle as a real click does, so
    // the press goes through the pane's message handling.
    voip_->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgVoIP::IDC_START_STOP, BN_CLICKED),
                       reinterpret_cast<LPARAM>(voip_->GetDlgItem(CDlgVoIP::IDC_START_STOP)->GetSafeHwnd()));
    EXPECT_TRUE(voip_->IsRunning());
    EXPECT_TRUE(TalkingWith(vans[next]));
    EXPECT_EQ(voip_->GetStatusText(), Waiting(2 - next));
    // The count is pumped for, as the server may notice the end of the previous stream a little
    // after the pane has moved on.
    EXPECT_TRUE(PumpUntil([&] { return scene_.Server()->OpenStreams() == 1; })) << "one conversation at a time";
  }
  qt::PumpUntilIdle();
  // With nothing left in the queue, the same stop leads to the idle state: empty status, "Start"
  // on the button and the mode choice enabled again.
  voip_->OnBtnStop();
  EXPECT_FALSE(voip_->IsRunning());
  EXPECT_TRUE(voip_->m_listCallQueue.empty());
  EXPECT_FALSE(CVoiceTalkback::GetInstance()->IsOpen());
  EXPECT_EQ(voip_->GetStatusText(), L"");
  EXPECT_EQ(ButtonText(), L"Start");
  EXPECT_TRUE(voip_->GetDlgItem(CDlgVoIP::IDC_MONITOR)->IsWindowEnabled());
  EXPECT_TRUE(PumpUntil([&] { return scene_.Server()->OpenStreams() == 0; }));
}

// Without the chooser the device's own codec is used.
TEST_F(VoicePaneTest, TalkbackTakesTheDevicesCodecAndEndsWhenTheServerHangsUp) {
  CVehicleBase* van = AddVan("codec van");
  StartServer({van});
  CDevBase* device = van->GetMainDevice();
  // Has to be set before StartVoice, as the session is expected to report this codec as soon as it
  // runs.
  device->GetDevInfo()->cAudioCodec = 11;
  voip_->StartVoice(van->GetId(), CDlgVoIP::KIND_TALKBACK, CVoiceMonitor::kDefaultAudio);
  ASSERT_TRUE(voip_->IsRunning());
  EXPECT_EQ(voip_->GetCodec(), 11);
  EXPECT_EQ(voip_->GetMode(), CDlgVoIP::MODE_TALKBACK);
  // The stream must be open at the server before the hang-up, or there would be no conversation to
  // end.
  ASSERT_TRUE(PumpUntil([&] { return scene_.Server()->OpenStreams() == 1; }));
  scene_.Server()->HangUpVoice();
  EXPECT_TRUE(PumpUntil([&] { return !voip_->IsRunning(); }));
  EXPECT_FALSE(CVoiceTalkback::GetInstance()->IsOpen());
  EXPECT_EQ(voip_->GetStatusText(), L"");
  EXPECT_EQ(ButtonText(), L"Start");
}

// Listening: the status line follows the device's reports and the far end's
// hang-up ends the session; a second start keeps the running session.
TEST_F(VoicePaneTest, MonitorStatusFollowsTheDevice) {
  CVehicleBase* van = AddVan("listen van");
  StartServer({van});
  // The last argument is the channel here, which is why the device text below carries
  // GetChannelName(1).
  voip_->StartVoice(van->GetId(), CDlgVoIP::KIND_MONITOR, 1);
  ASSERT_TRUE(voip_->IsRunning());
  EXPECT_EQ(voip_->GetMode(), CDlgVoIP::MODE_MONITOR);
  EXPECT_EQ(voip_->GetDeviceText(), L"listen van(" + van->GetChannelName(1) + L")");
  EXPECT_TRUE(PumpUntil([&] { return voip_->GetStatusText() == L"listening"; }));

  // Taking the device offline during the session changes the status to "busy"; clearing the list
  // brings "listening" back without another StartVoice. Devices are matched by GetIdno().
  scene_.Server()->Update([&](qorvisim::MediaSettings& settings) { settings.offlineDevices = {van->GetIdno()}; });
  EXPECT_TRUE(PumpUntil([&] { return voip_->GetStatusText() == L"busy"; }));
  scene_.Server()->Update([&](qorvisim::MediaSettings& settings) { settings.offlineDevices.clear(); });
  EXPECT_TRUE(PumpUntil([&] { return voip_->GetStatusText() == L"listening"; }));

  scene_.Server()->HangUpVoice();
  EXPECT_TRUE(PumpUntil([&] { return !voip_->IsRunning(); }));
  EXPECT_FALSE(CVoiceMonitor::GetInstance()->IsOpen());
}

// A refused start shows one message and leaves the pane idle.
TEST_F(VoicePaneTest, RefusedStartsLeaveThePaneIdle) {
  CVehicleBase* van = AddVan("refused van");
  StartServer({van});
  // The device is offline before the start, so the start itself is refused, unlike in the monitor
  // test, where it goes offline during a session.
  scene_.Server()->Update([&](qorvisim::MediaSettings& settings) { settings.offlineDevices = {van->GetIdno()}; });
  for (int kind : {CDlgVoIP::KIND_TALKBACK, CDlgVoIP::KIND_MONITOR}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    qt::ModalCloser closer;
    // Has to be armed before StartVoice: the message is modal and would otherwise hold up the call
    // with nobody to answer it.
    closer.CloseNext(IDOK);
    voip_->StartVoice(van->GetId(), kind, CVoiceMonitor::kDefaultAudio);
    EXPECT_EQ(closer.Closed(), 1) << "the refusal is told";
    EXPECT_FALSE(voip_->IsRunning());
    EXPECT_EQ(ButtonText(), L"Start");
  }
  EXPECT_FALSE(CVoiceTalkback::GetInstance()->IsOpen());
  EXPECT_FALSE(CVoiceMonitor::GetInstance()->IsOpen());
}

// On a machine without sound devices no session starts: one message says
// which device is missing, no stream is opened and the pane stays idle.
TEST_F(VoicePaneTest, AMissingAudioDeviceIsToldBeforeASessionStarts) {
  CVehicleBase* van = AddVan("silent van");
  StartServer({van});
  // Replaces the "null" device from SetUp, which the next SetUp sets again.
  setenv("QORVI_SOUND_DEVICE", "none", 1);
  struct Case {
    int mode;
    const wchar_t* told;
  };
  for (const Case& c : {Case{CDlgVoIP::MODE_TALKBACK, L"no microphone"}, Case{CDlgVoIP::MODE_MONITOR, L"no speaker"},
                        Case{CDlgVoIP::MODE_BROADCAST, L"no microphone"}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    std::vector<CString> tips;
    qt::ModalCloser closer;
    // The callback reads the text while the dialog still exists. A dialog of another type adds
    // nothing to tips, so the comparison below fails for it as well as for a wrong text.
    closer.CloseNext(IDOK, [&](HWND hwnd) {
      if (auto* tip = dynamic_cast<CDlgMsgTip*>(CWnd::FromHandlePermanent(hwnd))) tips.push_back(tip->GetMessage());
    });
    // Broadcast is not started through a kind constant: it needs its device list and the radio
    // button chosen, and UpdateData(TRUE) carries that choice into the dialog's members before
    // StartVoice runs.
    if (c.mode == CDlgVoIP::MODE_BROADCAST) {
      voip_->m_listBroadcast = {van->GetMainDevice()->GetDevId()};
      voip_->CheckRadioButton(CDlgVoIP::IDC_TALKBACK, CDlgVoIP::IDC_BROADCAST, CDlgVoIP::IDC_BROADCAST);
      voip_->UpdateData(TRUE);
      voip_->StartVoice(van->GetId(), 0, CVoiceMonitor::kDefaultAudio);
    } else {
      voip_->StartVoice(van->GetId(), c.mode == CDlgVoIP::MODE_TALKBACK ? CDlgVoIP::KIND_TALKBACK
                                                                        : CDlgVoIP::KIND_MONITOR,
                        CVoiceMonitor::kDefaultAudio);
    }
    EXPECT_EQ(tips, std::vector<CString>{CString(c.told)});
    EXPECT_FALSE(voip_->IsRunning());
    EXPECT_EQ(voip_->GetStatusText(), L"");
    EXPECT_EQ(ButtonText(), L"Start");
    // Pumped first, so that a stream opened late would still be counted.
    qt::PumpUntilIdle();
    EXPECT_EQ(scene_.Server()->OpenStreams(), 0);
  }
}

TEST_F(VoicePaneTest, ASessionEndsByItselfAfterTheConfiguredTime) {
  CVehicleBase* van = AddVan("timed van");
  StartServer({van});
  // Set before the start, in place of the 0 from SetUp. Nothing below presses stop or hangs up, so
  // the wait ends through the automatic close.
  CConfigSelvoINI::GetInstance()->SetVoiceClose(1);
  voip_->StartVoice(van->GetId(), CDlgVoIP::KIND_MONITOR, CVoiceMonitor::kDefaultAudio);
  ASSERT_TRUE(voip_->IsRunning());
  EXPECT_TRUE(PumpUntil([&] { return !voip_->IsRunning(); }));
  EXPECT_FALSE(CVoiceMonitor::GetInstance()->IsOpen());
}

// ConfirmStop asks only while a session runs.
TEST_F(VoicePaneTest, ConfirmStopAsksWhileASessionRuns) {
  CVehicleBase* van = AddVan("confirm van");
  StartServer({van});
  // No closer is armed here: with no session running, 1 has to come back without a dialog.
  EXPECT_EQ(voip_->ConfirmStop(), 1);
  voip_->StartVoice(van->GetId(), CDlgVoIP::KIND_MONITOR, CVoiceMonitor::kDefaultAudio);
  ASSERT_TRUE(voip_->IsRunning());
  {
    // The inner scope ends this closer before the next one is made. Cancelling gives 0 and keeps
    // the session; confirming gives 1 and ends it.
    qt::ModalCloser closer;
    closer.CloseNext(IDCANCEL);
    EXPECT_EQ(voip_->ConfirmStop(), 0);
    EXPECT_TRUE(voip_->IsRunning());
  }
  qt::ModalCloser closer;
  closer.CloseNext(IDOK);
  EXPECT_EQ(voip_->ConfirmStop(), 1);
  EXPECT_FALSE(voip_->IsRunning());
}

// Which tabs show for the switches, which sub-pane comes first and where it starts.
TEST_F(VoicePaneTest, TabsFollowTheSwitches) {
  // The values index the panes array below, so both must keep the same order. It is also the order
  // of preference in the table: {7, 8, 9, 10} has no status or PTZ, so colour comes first.
  enum First { kStatus, kPtz, kColor, kVoice };
  struct Case {
    const char* what;
    std::initializer_list<int> switches;
    bool statusTab;
    bool ptzTab;
    bool colorTab;
    bool voiceTab;
    First first;
    // 22 where tabs are shown above the sub-pane, 0 where there are none.
    int paneTop;
    int radiosShown;
  };
  // Switches 8, 9 and 10 share one voice tab, and a lone sub-pane gets no tab at all. For {10,
  // 13}, status and voice give two tabs and a top of 22, while the single voice mode leaves no
  // choice, hence 0 radio buttons.
  const Case cases[] = {
      {"status and every voice mode", {8, 9, 10, 13}, true, false, false, true, kStatus, 22, 3},
      {"voice only, two modes", {8, 9}, false, false, false, false, kVoice, 0, 2},
      {"status only", {13}, false, false, false, false, kStatus, 0, 0},
      {"voice and status, one mode", {10, 13}, true, false, false, true, kStatus, 22, 0},
      {"every tab", {6, 7, 8, 9, 10, 13}, true, true, true, true, kStatus, 22, 3},
      {"PTZ and colour", {6, 7}, false, true, true, false, kPtz, 22, 0},
      {"PTZ only", {6}, false, false, false, false, kPtz, 0, 0},
      {"colour and voice", {7, 8, 9, 10}, false, false, true, true, kColor, 22, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetCamSwitches(c.switches);
    MakeCamPane();
    const std::pair<UINT, bool> tabs[] = {{CDlgPaneCam::IDC_TAB_STATUS, c.statusTab},
                                          {CDlgPaneCam::IDC_TAB_PTZ, c.ptzTab},
                                          {CDlgPaneCam::IDC_TAB_COLOR, c.colorTab},
                                          {CDlgPaneCam::IDC_TAB_VOICE, c.voiceTab},
                                          {CDlgPaneCam::IDC_TAB_SYSTEM, false},
                                          {CDlgPaneCam::IDC_TAB_CALL_STATUS, false}};
    for (const auto& [id, shown] : tabs) EXPECT_EQ(cam_->GetTab(id).IsWindowVisible() != FALSE, shown) << id;
    CWnd* const panes[] = {cam_->GetDevStatus(), cam_->GetPtz(), cam_->GetColor(), voip_};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(panes[i]->IsWindowVisible() != FALSE, i == c.first) << i;
    EXPECT_FALSE(cam_->GetCallStatus()->IsWindowVisible());
    CRect pane;
    panes[c.first]->GetWindowRect(&pane);
    // GetWindowRect gives screen coordinates; they are converted so that the top can be compared
    // with an offset inside the pane.
    cam_->ScreenToClient(&pane);
    EXPECT_EQ(pane.top, c.paneTop);
    EXPECT_EQ(pane.Width(), 260);
    int radios = 0;
    for (UINT id : {CDlgVoIP::IDC_TALKBACK, CDlgVoIP::IDC_MONITOR, CDlgVoIP::IDC_BROADCAST}) {
      // Reads the button's own style, because IsWindowVisible is also false when a parent is
      // hidden. In the first row the status pane is in front, yet three buttons have to be
      // counted.
      if (voip_->GetDlgItem(id)->GetStyle() & WS_VISIBLE) ++radios;
    }
    EXPECT_EQ(radios, c.radiosShown);
  }
}

// The PTZ and colour tabs bring their own sub-panes forward.
TEST_F(VoicePaneTest, PtzAndColourTabsShowTheirSubPanes) {
  // The switches from SetUp lack 6 and 7, so the pane is made again with the PTZ and colour tabs.
  SetCamSwitches({6, 7, 8, 9, 10, 13});
  MakeCamPane();
  CWnd* const panes[] = {cam_->GetDevStatus(), cam_->GetPtz(), cam_->GetColor(), voip_};
  // Runs parallel to panes: the same index has to name a tab and its sub-pane.
  const UINT tabs[] = {CDlgPaneCam::IDC_TAB_STATUS, CDlgPaneCam::IDC_TAB_PTZ, CDlgPaneCam::IDC_TAB_COLOR,
                       CDlgPaneCam::IDC_TAB_VOICE};
  for (UINT pressed : {CDlgPaneCam::IDC_TAB_PTZ, CDlgPaneCam::IDC_TAB_COLOR}) {
    // SendMessage returns after the press has been handled, so the checks need no pumping.
    cam_->SendMessage(WM_COMMAND, MAKEWPARAM(pressed, BN_CLICKED), 0);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(panes[i]->IsWindowVisible() != FALSE, tabs[i] == pressed) << pressed << " " << i;
      EXPECT_EQ(cam_->GetTab(tabs[i]).IsLatched() != FALSE, tabs[i] == pressed) << pressed << " " << i;
    }
  }
}

}  // namespace
