// 8 kHz mono samples into one of the voice codecs, with FFmpeg.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace strell {

class AudioEncoder {
 public:
  explicit AudioEncoder(int codec);
  ~AudioEncoder();
  AudioEncoder(const AudioEncoder&) = delete;
  AudioEncoder& operator=(const AudioEncoder&) = delete;
  bool Ok() const;
  // Samples per frame: 320 (40 ms) where the codec lets us choose.
  int FrameSamples() const;
  std::string Encode(const std::vector<int16_t>& samples);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

bool IsVoiceCodec(int codec);

}  // namespace strell
