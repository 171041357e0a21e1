#include <mmsystem.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "WindowFixture.h"
#include "qt/MessageRecorder.h"

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// 8-bit mono PCM at 8000 Hz, `ms` long.
std::vector<uint8_t> Wave(uint32_t ms) {
  const uint32_t dataSize = 8 * ms;
  std::vector<uint8_t> bytes{'R', 'I', 'F', 'F'};
  Put32(bytes, 36 + dataSize);
  bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(bytes, 16);
  Put16(bytes, 1);
  Put16(bytes, 1);
  Put32(bytes, 8000);
  Put32(bytes, 8000);
  Put16(bytes, 1);
  Put16(bytes, 8);
  bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
  Put32(bytes, dataSize);
  bytes.insert(bytes.end(), dataSize, 128);
  return bytes;
}

class SoundTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    setenv("QORVI_SOUND_DEVICE", "null", 1);
    folder_ = std::filesystem::temp_directory_path() / ("qorvi-sound-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    WindowFixture::TearDown();
  }

  std::wstring Write(const char* name, const std::vector<uint8_t>& bytes) {
    const auto path = folder_ / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.wstring();
  }

  MCIERROR OpenWave(const std::wstring& path, MCIDEVICEID* id) {
    MCI_OPEN_PARMSW open{};
    open.lpstrDeviceType = L"waveaudio";
    open.lpstrElementName = path.c_str();
    const MCIERROR error =
        mciSendCommandW(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open));
    *id = open.wDeviceID;
    return error;
  }

  std::filesystem::path folder_;
};

TEST_F(SoundTest, PlayingNotifiesSuccessAfterTheLengthOfTheWave) {
  qt::MessageRecorder window;
  MCIDEVICEID id = 0;
  ASSERT_EQ(OpenWave(Write("short.wav", Wave(250)), &id), 0u);
  MCI_STATUS_PARMS status{};
  status.dwItem = MCI_STATUS_LENGTH;
  ASSERT_EQ(mciSendCommandW(id, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&status)), 0u);
  EXPECT_EQ(status.dwReturn, 250u);
  MCI_PLAY_PARMS play{reinterpret_cast<DWORD_PTR>(window.hwnd()), 0, 0};
  ASSERT_EQ(mciSendCommandW(id, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play)), 0u);
  qt::PumpFor(249);
  EXPECT_EQ(window.Count(MM_MCINOTIFY), 0u);
  qt::PumpFor(1);
  ASSERT_EQ(window.Count(MM_MCINOTIFY), 1u);
  EXPECT_EQ(window.MessagesOf(MM_MCINOTIFY)[0].wParam, static_cast<WPARAM>(MCI_NOTIFY_SUCCESSFUL));
  EXPECT_EQ(window.MessagesOf(MM_MCINOTIFY)[0].lParam, static_cast<LPARAM>(id));

  ASSERT_EQ(mciSendCommandW(id, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play)), 0u);
  EXPECT_EQ(mciSendCommandW(id, MCI_CLOSE, 0, 0), 0u);
  qt::PumpFor(500);
  ASSERT_EQ(window.Count(MM_MCINOTIFY), 2u);
  EXPECT_EQ(window.MessagesOf(MM_MCINOTIFY)[1].wParam, static_cast<WPARAM>(MCI_NOTIFY_ABORTED));
  EXPECT_EQ(mciSendCommandW(id, MCI_PLAY, 0, 0), static_cast<MCIERROR>(MCIERR_INVALID_DEVICE_ID));
}

// Without a device the wave still opens, but playing it fails at once and no
// notification ever comes, so no caller waits for one.
TEST_F(SoundTest, PlayingWithoutADeviceFailsAndNeverNotifies) {
  setenv("QORVI_SOUND_DEVICE", "none", 1);
  qt::MessageRecorder window;
  MCIDEVICEID id = 0;
  ASSERT_EQ(OpenWave(Write("short.wav", Wave(250)), &id), 0u);
  MCI_PLAY_PARMS play{reinterpret_cast<DWORD_PTR>(window.hwnd()), 0, 0};
  EXPECT_EQ(mciSendCommandW(id, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play)),
            static_cast<MCIERROR>(MCIERR_WAVE_OUTPUTSUNSUITABLE));
  MCI_STATUS_PARMS status{};
  status.dwItem = MCI_STATUS_MODE;
  ASSERT_EQ(mciSendCommandW(id, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&status)), 0u);
  EXPECT_EQ(status.dwReturn, static_cast<DWORD_PTR>(MCI_MODE_STOP));
  qt::PumpFor(1000);
  EXPECT_EQ(window.Count(MM_MCINOTIFY), 0u);
  EXPECT_EQ(mciSendCommandW(id, MCI_CLOSE, 0, 0), 0u);
  qt::PumpFor(10);
  EXPECT_EQ(window.Count(MM_MCINOTIFY), 0u);
  wchar_t text[128];
  EXPECT_TRUE(mciGetErrorStringW(MCIERR_WAVE_OUTPUTSUNSUITABLE, text, 128));
}

TEST_F(SoundTest, MalformedAndMissingWavesFailWithAnMciError) {
  std::vector<uint8_t> truncated = Wave(100);
  truncated.resize(60);
  std::vector<uint8_t> notPcm = Wave(100);
  notPcm[20] = 3;
  std::vector<uint8_t> badAlign = Wave(100);
  badAlign[32] = 4;
  MCIDEVICEID id = 0;
  EXPECT_EQ(OpenWave(Write("truncated.wav", truncated), &id), static_cast<MCIERROR>(MCIERR_INVALID_FILE));
  EXPECT_EQ(OpenWave(Write("float.wav", notPcm), &id), static_cast<MCIERROR>(MCIERR_INVALID_FILE));
  EXPECT_EQ(OpenWave(Write("align.wav", badAlign), &id), static_cast<MCIERROR>(MCIERR_INVALID_FILE));
  EXPECT_EQ(OpenWave(Write("text.wav", {'h', 'i'}), &id), static_cast<MCIERROR>(MCIERR_INVALID_FILE));
  EXPECT_EQ(OpenWave((folder_ / "missing.wav").wstring(), &id), static_cast<MCIERROR>(MCIERR_FILE_NOT_FOUND));
  wchar_t text[128];
  EXPECT_TRUE(mciGetErrorStringW(MCIERR_INVALID_FILE, text, 128));
  const std::wstring missing = (folder_ / "missing.wav").wstring();
  EXPECT_FALSE(PlaySoundW(missing.c_str(), nullptr, SND_FILENAME | SND_ASYNC));
  EXPECT_TRUE(PlaySoundW(Write("ok.wav", Wave(10)).c_str(), nullptr, SND_FILENAME | SND_ASYNC));
}

}  // namespace

// The voice and live-sound windows ask for devices before they start; the
// two settings the tests use answer as a machine without and with a device.
TEST_F(SoundTest, WaveDeviceCountsFollowTheSetting) {
  struct Case {
    const char* setting;
    UINT devices;
  };
  for (const Case& c : {Case{"none", 0}, Case{"null", 1}}) {
    SCOPED_TRACE(c.setting);
    setenv("QORVI_SOUND_DEVICE", c.setting, 1);
    EXPECT_EQ(waveInGetNumDevs(), c.devices);
    EXPECT_EQ(waveOutGetNumDevs(), c.devices);
  }
}
