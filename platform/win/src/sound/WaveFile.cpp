#include "WaveFile.h"

#include <windows.h>

#include <cstring>

namespace qw::sound {
namespace {

constexpr uint16_t kPcm = 1;

uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool ReadFormat(const uint8_t* chunk, uint32_t size, WaveFile* wave) {
  if (size < 16 || Read16(chunk) != kPcm) return false;
  wave->channels = Read16(chunk + 2);
  wave->sampleRate = Read32(chunk + 4);
  const uint32_t byteRate = Read32(chunk + 8);
  const uint16_t blockAlign = Read16(chunk + 12);
  wave->bitsPerSample = Read16(chunk + 14);
  const uint16_t bits = wave->bitsPerSample;
  if (wave->channels == 0 || wave->channels > 8 || wave->sampleRate == 0 || wave->sampleRate > 384000) return false;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  return blockAlign == wave->BytesPerFrame() && byteRate == wave->sampleRate * blockAlign;
}

}  // namespace

uint64_t WaveFile::LengthMs() const {
  const uint64_t frames = samples.size() / BytesPerFrame();
  return frames * 1000 / sampleRate;
}

bool ParseWave(const std::vector<uint8_t>& bytes, WaveFile* wave) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return false;
  }
  bool haveFormat = false;
  size_t offset = 12;
  while (offset + 8 <= bytes.size()) {
    const uint8_t* header = bytes.data() + offset;
    const uint32_t size = Read32(header + 4);
    const size_t body = offset + 8;
    if (size > bytes.size() - body) return false;
    if (std::memcmp(header, "fmt ", 4) == 0) {
      if (!ReadFormat(bytes.data() + body, size, wave)) return false;
      haveFormat = true;
    } else if (std::memcmp(header, "data", 4) == 0) {
      if (!haveFormat) return false;
      wave->samples.assign(bytes.begin() + static_cast<ptrdiff_t>(body),
                           bytes.begin() + static_cast<ptrdiff_t>(body + size));
      return true;
    }
    offset = body + size + (size & 1);
  }
  return false;
}

bool LoadWave(const std::wstring& path, WaveFile* wave, bool* found) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  *found = file != INVALID_HANDLE_VALUE;
  if (!*found) return false;
  std::vector<uint8_t> bytes(GetFileSize(file, nullptr));
  DWORD read = 0;
  const bool ok = bytes.empty() || ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  bytes.resize(read);
  return ok && ParseWave(bytes, wave);
}

}  // namespace qw::sound
