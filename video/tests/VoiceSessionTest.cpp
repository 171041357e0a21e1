// Talk-back, listening and broadcast sessions against the sim's media server:
// sound both ways, the library's reports posted to the notify window, a
// second start refused, refusals and offline devices, and either side ending
// the session.
#include <gtest/gtest.h>

#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "RecordRecvFixture.h"
#include "VoiceBroadcast.h"
#include "VoiceMonitor.h"
#include "VoiceTalkback.h"
#include "strell_testhook.h"

namespace {

using recordtest::PumpUntil;

int VoiceToneSource(short* samples, int count, void*) {
  for (int i = 0; i < count; ++i) samples[i] = static_cast<short>((i % 16) * 1000 - 8000);
  return count;
}

// The window the sessions report to: keeps every (message, code) it gets.
class VoiceInbox : public CWnd {
 public:
  std::vector<std::pair<UINT, int>> reports;

  bool Got(UINT message, int code) const {
    for (const auto& report : reports) {
      if (report.first == message && report.second == code) return true;
    }
    return false;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= WM_VOICE_MONITOR_MSG && message <= WM_VOICE_BROADCAST_MSG) {
      reports.emplace_back(message, static_cast<int>(wParam));
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class VoiceSessionTest : public recordtest::RecordRecvFixture {
 protected:
  void SetUp() override {
    recordtest::RecordRecvFixture::SetUp();
    setenv("QORVI_SOUND_DEVICE", "none", 1);
    StrellHookSetVoiceSource(&VoiceToneSource, nullptr);
    ASSERT_TRUE(inbox_.CreateEx(0, AfxRegisterWndClass(0), L"voice", WS_CHILD, 0, 0, 10, 10, main_.GetSafeHwnd(),
                                nullptr));
    CVoiceTalkback::GetInstance()->SetNotify(inbox_.GetSafeHwnd());
    CVoiceMonitor::GetInstance()->SetNotify(inbox_.GetSafeHwnd());
    CVoiceBroadcast::GetInstance()->SetNotify(inbox_.GetSafeHwnd());
  }

  void TearDown() override {
    CVoiceTalkback::ReleaseInstance();
    CVoiceMonitor::ReleaseInstance();
    CVoiceBroadcast::GetInstance()->Stop();
    CVoiceBroadcast::GetInstance()->SetNotify(nullptr);
    qt::PumpUntilIdle();
    inbox_.DestroyWindow();
    StrellHookSetVoiceSource(nullptr, nullptr);
    recordtest::RecordRecvFixture::TearDown();
  }

  qorvisim::MediaServer* Server() { return scene_.Server(); }

  static bool HearsSound(int handle) { return StrellHookVoiceSamplesReceived(handle) > 0; }

  VoiceInbox inbox_;
};

TEST_F(VoiceSessionTest, TalkbackCarriesSoundBothWaysWithEveryCodec) {
  CVehicleBase* van = AddVan("talk van");
  StartServer({van});
  const CString idno(van->GetIdno());
  CVoiceTalkback* talk = CVoiceTalkback::GetInstance();
  for (int codec : {2, 1, 10, 11}) {
    SCOPED_TRACE("codec " + std::to_string(codec));
    inbox_.reports.clear();
    const long long sentBefore = Server()->VoiceFramesReceived();
    ASSERT_EQ(talk->Start(idno, codec), 0);
    EXPECT_TRUE(talk->IsOpen());
    EXPECT_TRUE(talk->IsTalkingWith(idno));
    EXPECT_FALSE(talk->IsTalkingWith(L"RV0"));
    EXPECT_EQ(talk->PlaySound(), 0);
    talk->SetVolume(100);
    ASSERT_TRUE(PumpUntil([&] { return inbox_.Got(WM_VOICE_TALKBACK_MSG, 0); }));
    EXPECT_TRUE(PumpUntil([&] { return Server()->VoiceFramesReceived() > sentBefore; })) << "the sim hears us";
    EXPECT_TRUE(PumpUntil([&] { return HearsSound(talk->GetHandle()); })) << "the sim's echo is played";

    const int handle = talk->GetHandle();
    EXPECT_EQ(talk->Start(L"RV0", codec), 1) << "one talk-back at a time";
    EXPECT_EQ(talk->GetHandle(), handle);
    EXPECT_TRUE(talk->IsTalkingWith(idno));

    EXPECT_EQ(talk->Stop(), 0);
    EXPECT_FALSE(talk->IsOpen());
    EXPECT_FALSE(talk->IsTalkingWith(idno));
    EXPECT_TRUE(PumpUntil([&] { return Server()->OpenStreams() == 0; })) << "the sim sees the end";
    EXPECT_EQ(talk->Stop(), 1);
    EXPECT_EQ(talk->PlaySound(), 1);
  }
}

// Every kind of session that the far end will not open leaves its object
// idle and hands back the code.
TEST_F(VoiceSessionTest, RefusedAndOfflineStartsLeaveTheObjectsIdle) {
  CVehicleBase* van = AddVan("refused van");
  CVehicleBase* stranger = AddVan("unknown to the sim");
  StartServer({van});
  const int kRefused = -14;
  const int kOffline = -15;
  struct Case {
    const char* what;
    CVehicleBase* vehicle;
    bool offline;
    int refuseCode;
    int expected;
  };
  const Case cases[] = {
      {"device offline", van, true, 0, kOffline},
      {"no right", van, false, -2, kRefused},
      {"device unknown to the server", stranger, false, 0, kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Server()->Update([&](qorvisim::MediaSettings& settings) {
      settings.refuseCode = c.refuseCode;
      settings.offlineDevices.clear();
      if (c.offline) settings.offlineDevices.push_back(c.vehicle->GetIdno());
    });
    const CString idno(c.vehicle->GetIdno());
    EXPECT_EQ(CVoiceTalkback::GetInstance()->Start(idno, 10), c.expected);
    EXPECT_FALSE(CVoiceTalkback::GetInstance()->IsOpen());
    EXPECT_FALSE(CVoiceTalkback::GetInstance()->IsTalkingWith(idno));

    EXPECT_EQ(CVoiceMonitor::GetInstance()->Start(c.vehicle->GetId(), CVoiceMonitor::kDefaultAudio), c.expected);
    EXPECT_FALSE(CVoiceMonitor::GetInstance()->IsOpen());
    EXPECT_FALSE(CVoiceMonitor::GetInstance()->IsMonitoring(c.vehicle->GetId(), CVoiceMonitor::kDefaultAudio));

    EXPECT_EQ(CVoiceBroadcast::GetInstance()->Start({c.vehicle->GetId()}, 10), c.expected);
    EXPECT_FALSE(CVoiceBroadcast::GetInstance()->IsOpen());
  }
  EXPECT_EQ(Server()->OpenStreams(), 0);
}

TEST_F(VoiceSessionTest, ListeningHearsTheDefaultSoundOrAChannelAndFollowsTheDeviceOffline) {
  CVehicleBase* van = AddVan("listen van");
  StartServer({van});
  CVoiceMonitor* monitor = CVoiceMonitor::GetInstance();
  EXPECT_EQ(monitor->Start(qt::NextFleetId() + 1000, CVoiceMonitor::kDefaultAudio), 1) << "unknown device";
  EXPECT_EQ(monitor->Start(van->GetId(), 7), 1) << "the vehicle has no channel 8";

  for (int channel : {CVoiceMonitor::kDefaultAudio, 1}) {
    SCOPED_TRACE("channel " + std::to_string(channel));
    ASSERT_EQ(monitor->Start(van->GetId(), channel), 0);
    EXPECT_TRUE(monitor->IsMonitoring(van->GetId(), channel));
    EXPECT_EQ(monitor->Start(van->GetId(), 0), 1) << "one listening session at a time";
    EXPECT_TRUE(monitor->IsMonitoring(van->GetId(), channel));
    EXPECT_EQ(monitor->PlaySound(), 0);
    monitor->SetVolume(100);
    EXPECT_TRUE(PumpUntil([&] { return HearsSound(monitor->GetHandle()); })) << "the sim's tone";
    EXPECT_EQ(monitor->Stop(), 0);
    EXPECT_FALSE(monitor->IsMonitoring(van->GetId(), channel));
    EXPECT_TRUE(monitor->IsMonitoring(0, -1));
  }

  ASSERT_EQ(monitor->Start(van->GetId(), CVoiceMonitor::kDefaultAudio), 0);
  inbox_.reports.clear();
  Server()->Update([&](qorvisim::MediaSettings& settings) { settings.offlineDevices.push_back(van->GetIdno()); });
  EXPECT_TRUE(PumpUntil([&] { return inbox_.Got(WM_VOICE_MONITOR_MSG, -15); }));
  Server()->Update([&](qorvisim::MediaSettings& settings) { settings.offlineDevices.clear(); });
  EXPECT_TRUE(PumpUntil([&] { return inbox_.Got(WM_VOICE_MONITOR_MSG, 0); })) << "back online";
  EXPECT_TRUE(monitor->IsOpen());
}

TEST_F(VoiceSessionTest, BroadcastReachesTheMainDeviceOfEveryListedVehicle) {
  CVehicleBase* first = AddVan("broadcast one");
  CVehicleBase* second = AddVan("broadcast two");
  StartServer({first, second});
  CVoiceBroadcast* broadcast = CVoiceBroadcast::GetInstance();
  EXPECT_EQ(broadcast->Start({}, 10), -1) << "nobody to speak to";
  EXPECT_FALSE(broadcast->IsOpen());

  // An id the registries do not know is left out.
  ASSERT_EQ(broadcast->Start({first->GetId(), qt::NextFleetId() + 1000, second->GetId()}, 1), 0);
  EXPECT_TRUE(PumpUntil([&] { return inbox_.Got(WM_VOICE_BROADCAST_MSG, 0); }));
  EXPECT_TRUE(PumpUntil([&] { return Server()->OpenStreams() == 2; })) << "one connection per vehicle";
  EXPECT_TRUE(PumpUntil([&] { return Server()->VoiceFramesReceived() >= 4; }));
  EXPECT_EQ(broadcast->Start({first->GetId()}, 1), 1);
  EXPECT_EQ(broadcast->Stop(), 0);
  EXPECT_FALSE(broadcast->IsOpen());
  EXPECT_TRUE(PumpUntil([&] { return Server()->OpenStreams() == 0; }));
  EXPECT_EQ(broadcast->Stop(), 1);
}

// The far end hangs up: each kind of session reports -13 to its window.
TEST_F(VoiceSessionTest, TheServerEndingASessionIsReported) {
  CVehicleBase* van = AddVan("hang-up van");
  StartServer({van});
  const CString idno(van->GetIdno());
  ASSERT_EQ(CVoiceTalkback::GetInstance()->Start(idno, 10), 0);
  ASSERT_EQ(CVoiceMonitor::GetInstance()->Start(van->GetId(), 1), 0);
  ASSERT_EQ(CVoiceBroadcast::GetInstance()->Start({van->GetId()}, 10), 0);
  ASSERT_TRUE(PumpUntil([&] { return Server()->OpenStreams() == 3; }));
  Server()->HangUpVoice();
  for (UINT message : {WM_VOICE_TALKBACK_MSG, WM_VOICE_MONITOR_MSG, WM_VOICE_BROADCAST_MSG}) {
    EXPECT_TRUE(PumpUntil([&] { return inbox_.Got(message, -13); })) << "message " << message;
  }
  // The objects stay in session until their owner stops them.
  EXPECT_EQ(CVoiceTalkback::GetInstance()->Stop(), 0);
  EXPECT_EQ(CVoiceMonitor::GetInstance()->Stop(), 0);
  EXPECT_EQ(CVoiceBroadcast::GetInstance()->Stop(), 0);
}

}  // namespace
