// waveInGetNumDevs and waveOutGetNumDevs: one device each way when ALSA's
// default device opens that way, none otherwise. QORVI_SOUND_DEVICE "none"
// means no device at all, "null" one device each way that hears nothing.
#include <windows.h>

#include <mmsystem.h>

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <cstring>

namespace {

bool SettingIs(const char* value) {
  const char* setting = std::getenv("QORVI_SOUND_DEVICE");
  return setting && std::strcmp(setting, value) == 0;
}

UINT CountDevices(snd_pcm_stream_t direction) {
  if (SettingIs("none")) return 0;
  if (SettingIs("null")) return 1;
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", direction, SND_PCM_NONBLOCK) != 0) return 0;
  snd_pcm_close(pcm);
  return 1;
}

}  // namespace

UINT WINAPI waveInGetNumDevs(void) { return CountDevices(SND_PCM_STREAM_CAPTURE); }

UINT WINAPI waveOutGetNumDevs(void) { return CountDevices(SND_PCM_STREAM_PLAYBACK); }
