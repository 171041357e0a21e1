// Decoded sound to the ALSA "default" device; a missing device or
// QORVI_SOUND_DEVICE=none makes it silent.
#pragma once

#include <cstdint>

struct _snd_pcm;

namespace framix {

class SoundOut {
 public:
  ~SoundOut();
  // 16-bit samples at the rate given; volume 0 to 100. Never blocks.
  void Play(const int16_t* samples, int count, int sampleRate, int channels, int volume);
  void Close();

 private:
  bool Open(int sampleRate, int channels);

  _snd_pcm* pcm_ = nullptr;
  int rate_ = 0, channels_ = 0;
  bool failed_ = false;
};

}  // namespace framix
