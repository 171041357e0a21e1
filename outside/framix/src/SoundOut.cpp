#include "SoundOut.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace framix {

SoundOut::~SoundOut() { Close(); }

void SoundOut::Close() {
  if (pcm_) snd_pcm_close(pcm_);
  pcm_ = nullptr;
  failed_ = false;
}

bool SoundOut::Open(int sampleRate, int channels) {
  const char* device = std::getenv("QORVI_SOUND_DEVICE");
  if (device && std::strcmp(device, "none") == 0) return false;
  if (snd_pcm_open(&pcm_, device && *device ? device : "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    pcm_ = nullptr;
    return false;
  }
  if (snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, channels, sampleRate, 1,
                         200000) < 0) {
    Close();
    return false;
  }
  rate_ = sampleRate;
  channels_ = channels;
  return true;
}

void SoundOut::Play(const int16_t* samples, int count, int sampleRate, int channels, int volume) {
  if (pcm_ && (rate_ != sampleRate || channels_ != channels)) Close();
  if (!pcm_ && (failed_ || !Open(sampleRate, channels))) {
    failed_ = true;
    return;
  }
  std::vector<int16_t> scaled(samples, samples + static_cast<size_t>(count) * channels);
  for (int16_t& sample : scaled) sample = static_cast<int16_t>(sample * std::clamp(volume, 0, 100) / 100);
  snd_pcm_sframes_t written = snd_pcm_writei(pcm_, scaled.data(), count);
  if (written < 0) snd_pcm_recover(pcm_, static_cast<int>(written), 1);
}

}  // namespace framix
