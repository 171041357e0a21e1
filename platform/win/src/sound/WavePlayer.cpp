#include "WavePlayer.h"

#include "qw/ThreadNames.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace qw::sound {
namespace {

constexpr unsigned kLatencyUs = 100000;
constexpr snd_pcm_uframes_t kChunkFrames = 1024;

snd_pcm_format_t FormatOf(uint16_t bits) {
  switch (bits) {
    case 8: return SND_PCM_FORMAT_U8;
    case 16: return SND_PCM_FORMAT_S16_LE;
    case 24: return SND_PCM_FORMAT_S24_3LE;
    default: return SND_PCM_FORMAT_S32_LE;
  }
}

bool OpenDefault(snd_pcm_t** pcm) { return snd_pcm_open(pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) == 0; }

bool SettingIs(const char* value) {
  const char* setting = std::getenv("QORVI_SOUND_DEVICE");
  return setting && std::strcmp(setting, value) == 0;
}

}  // namespace

bool WavePlayer::NullDevice() { return SettingIs("null"); }

bool WavePlayer::DeviceAvailable() {
  if (SettingIs("none") || SettingIs("null")) return false;
  static const bool available = [] {
    snd_pcm_t* pcm = nullptr;
    if (!OpenDefault(&pcm)) return false;
    snd_pcm_close(pcm);
    return true;
  }();
  return available;
}

WavePlayer::WavePlayer(WaveFile wave, std::function<void(bool)> finished)
    : wave_(std::move(wave)), finished_(std::move(finished)), worker_([this] { Play(); }) {}

WavePlayer::~WavePlayer() {
  stop_.store(true);
  worker_.join();
}

void WavePlayer::Play() {
  qw::NameCurrentThread("wave-out");
  snd_pcm_t* pcm = nullptr;
  bool completed = false;
  if (OpenDefault(&pcm) &&
      snd_pcm_set_params(pcm, FormatOf(wave_.bitsPerSample), SND_PCM_ACCESS_RW_INTERLEAVED, wave_.channels,
                         wave_.sampleRate, 1, kLatencyUs) == 0) {
    const size_t frameBytes = wave_.BytesPerFrame();
    const size_t frames = wave_.samples.size() / frameBytes;
    size_t done = 0;
    while (done < frames && !stop_.load()) {
      const snd_pcm_uframes_t count = std::min<snd_pcm_uframes_t>(kChunkFrames, frames - done);
      snd_pcm_sframes_t written = snd_pcm_writei(pcm, wave_.samples.data() + done * frameBytes, count);
      if (written < 0) written = snd_pcm_recover(pcm, static_cast<int>(written), 1);
      if (written < 0) break;
      done += static_cast<size_t>(written);
    }
    completed = done == frames && !stop_.load();
    if (completed) snd_pcm_drain(pcm);
  }
  if (pcm) snd_pcm_close(pcm);
  finished_(completed);
}

}  // namespace qw::sound
