// 8 kHz mono 16-bit samples in one of the voice codecs (1 G.726 at 32 kbit/s,
// 2 IMA ADPCM without block headers, 10 G.711A, 11 G.711U) and back, with FFmpeg.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mediawire {

bool IsVoiceCodec(int codec);

class VoiceCodec {
 public:
  explicit VoiceCodec(uint16_t codec);
  ~VoiceCodec();
  VoiceCodec(const VoiceCodec&) = delete;
  VoiceCodec& operator=(const VoiceCodec&) = delete;
  bool Ok() const;
  std::string Encode(const std::vector<int16_t>& samples);
  std::vector<int16_t> Decode(const std::string& data);
  // Samples per coded frame (320 for 40 ms where the codec lets us choose).
  int FrameSamples() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mediawire
