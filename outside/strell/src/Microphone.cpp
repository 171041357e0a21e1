#include "Microphone.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace strell {
namespace {

std::mutex g_lock;
StrellVoiceSource g_source = nullptr;
void* g_user = nullptr;

}  // namespace

void SetVoiceSource(StrellVoiceSource source, void* user) {
  std::lock_guard lock(g_lock);
  g_source = source;
  g_user = user;
}

Microphone::Microphone() {
  {
    std::lock_guard lock(g_lock);
    source_ = g_source;
    user_ = g_user;
  }
  if (source_) return;
  const char* device = std::getenv("QORVI_SOUND_DEVICE");
  if (device && std::strcmp(device, "none") == 0) return;
  if (snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) {
    pcm_ = nullptr;
    return;
  }
  if (snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, 8000, 1, 200000) < 0) {
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
  }
}

Microphone::~Microphone() {
  if (pcm_) snd_pcm_close(pcm_);
}

std::vector<int16_t> Microphone::Read(int count) {
  std::vector<int16_t> samples(static_cast<size_t>(count), 0);
  if (source_) {
    source_(samples.data(), count, user_);
  } else if (pcm_) {
    const snd_pcm_sframes_t got = snd_pcm_readi(pcm_, samples.data(), static_cast<snd_pcm_uframes_t>(count));
    if (got < 0) snd_pcm_recover(pcm_, static_cast<int>(got), 1);
  }
  return samples;
}

}  // namespace strell
