// The alarm sound player's errors: what the user is told when a sound cannot
// be played, and how often.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <windows.h>

#include <mmsystem.h>

#include <string>
#include <vector>

#include "EventPaneFixture.h"
#include "Language.h"
#include "PlayWav.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"

namespace {

// Collects the texts meant for the user in order, so a test can count them.
class TippingPlayWav : public CPlayWav {
 public:
  std::vector<std::wstring> tips;

 protected:
  void ShowText(const CString& text) override { tips.emplace_back(text.GetString()); }
};

class PlayWavTest : public EventPaneFixture {
 protected:
  void SetUp() override {
    EventPaneFixture::SetUp();
    CLanguage::GetInstance()->SetLangFile(CString(GetModuleFolder()) + L"Language\\english");
    // The value is copied into a string, since the pointer from getenv may not survive the setenv
    // calls in the test. The flag keeps an unset variable apart from an empty one.
    const char* device = getenv("QORVI_SOUND_DEVICE");
    hadDevice_ = device != nullptr;
    if (hadDevice_) device_ = device;
  }
  // The environment belongs to the whole process, so the earlier state is put back for the tests
  // that follow.
  void TearDown() override {
    if (hadDevice_) {
      setenv("QORVI_SOUND_DEVICE", device_.c_str(), 1);
    } else {
      unsetenv("QORVI_SOUND_DEVICE");
    }
    EventPaneFixture::TearDown();
  }
  static CString Sound(const wchar_t* name) { return CString(GetModuleFolder()) + L"AlarmWav\\" + name; }
  static size_t Ended(const qt::MessageRecorder& window) {
    size_t ended = 0;
    // Adds one for each notification of a sound that played to its end; those with another result,
    // such as an aborted play, are left out.
    for (const auto& message : window.MessagesOf(MM_MCINOTIFY)) ended += message.wParam == MCI_NOTIFY_SUCCESSFUL;
    return ended;
  }

  bool hadDevice_ = false;
  std::string device_;
};

// Every alarm plays its sound again; only the missing device is told once,
// other errors each time, and a failed play is not left open or waited for.
TEST_F(PlayWavTest, AMissingSoundDeviceIsToldOnceOtherErrorsEachTime) {
  const std::wstring noDevice = L"No audio output device was found: alarm sounds cannot be heard.";
  // The error is expected from each of the three plays, the tips are the total of all three: one
  // for the missing device, three for the missing file, none when the sound plays.
  struct Case {
    const char* device;
    const wchar_t* file;
    MCIERROR error;
    std::vector<std::wstring> tips;
  };
  const Case cases[] = {
      {"none", L"alarm_beep.wav", MCIERR_WAVE_OUTPUTSUNSUITABLE, {noDevice}},
      {"none", L"missing.wav", MCIERR_FILE_NOT_FOUND, std::vector<std::wstring>(3, MciErrorText(MCIERR_FILE_NOT_FOUND).GetString())},
      {"null", L"alarm_beep.wav", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device + std::string(" ") + CStringA(c.file).GetString());
    setenv("QORVI_SOUND_DEVICE", c.device, 1);
    // A new recorder and player for each case, so tips and notifications are not carried into the
    // next one.
    qt::MessageRecorder window;
    TippingPlayWav player;
    for (int alarm = 0; alarm < 3; ++alarm) {
      // Ends the previous play first. With a working device the first two sounds are cut off this
      // way and only the third reaches its end, hence one successful notification.
      player.Stop();
      EXPECT_EQ(c.error, player.Play(window.hwnd(), Sound(c.file)));
      EXPECT_EQ(c.error == 0, player.IsPlaying() != FALSE);
    }
    // Gives the last sound time to finish, and a failed play time to show that no notification
    // follows.
    qt::PumpFor(5000);
    EXPECT_EQ(c.tips, player.tips);
    EXPECT_EQ(c.error == 0 ? 1u : 0u, Ended(window));
  }
}

}  // namespace
