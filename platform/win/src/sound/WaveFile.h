// A PCM wave file read into memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qw::sound {

struct WaveFile {
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t bitsPerSample = 0;
  std::vector<uint8_t> samples;

  uint32_t BytesPerFrame() const { return channels * (bitsPerSample / 8u); }
  uint64_t LengthMs() const;
};

// Parses RIFF/WAVE with a PCM "fmt " chunk and a "data" chunk; false for
// anything else or anything cut short.
bool ParseWave(const std::vector<uint8_t>& bytes, WaveFile* wave);
// Reads and parses the file (Win32 path rules); false when missing or malformed.
bool LoadWave(const std::wstring& path, WaveFile* wave, bool* found);

}  // namespace qw::sound
