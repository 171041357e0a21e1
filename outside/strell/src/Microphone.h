// The voice sessions' microphone: the test hook's source, else the ALSA
// "default" capture device, else silence. 8 kHz mono 16-bit.
#pragma once

#include <cstdint>
#include <vector>

#include "strell_testhook.h"

struct _snd_pcm;

namespace strell {

void SetVoiceSource(StrellVoiceSource source, void* user);

class Microphone {
 public:
  Microphone();
  ~Microphone();
  Microphone(const Microphone&) = delete;
  Microphone& operator=(const Microphone&) = delete;
  // `count` samples; what the device cannot give is silence.
  std::vector<int16_t> Read(int count);

 private:
  StrellVoiceSource source_ = nullptr;
  void* user_ = nullptr;
  _snd_pcm* pcm_ = nullptr;
};

}  // namespace strell
