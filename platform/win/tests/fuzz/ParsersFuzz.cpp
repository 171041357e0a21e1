// The small parsers of outside data in the platform layer, chosen by the first
// byte: code-page conversion, WAV files and registry file text.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "registry/RegistryText.h"
#include "sound/WaveFile.h"

namespace {

constexpr UINT kCodePages[] = {CP_UTF8, 936, 950, 1252, 20127, CP_ACP};

std::wstring WideOf(const uint8_t* data, size_t size) {
  std::wstring text;
  for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
  return text;
}

void ConvertCodePages(const uint8_t* data, size_t size) {
  if (size < 2) return;
  const UINT codePage = kCodePages[data[0] % std::size(kCodePages)];
  const DWORD multiByteFlags = data[1] & 1 ? MB_ERR_INVALID_CHARS : 0;
  const char* bytes = reinterpret_cast<const char*>(data + 2);
  const int length = static_cast<int>(size - 2);
  if (length == 0) return;
  std::vector<wchar_t> wide(static_cast<size_t>(length) + 1);
  const int wideLength = MultiByteToWideChar(codePage, multiByteFlags, bytes, length, wide.data(), length + 1);
  const std::wstring text = WideOf(data + 2, size - 2);
  const char defaultChar[2] = {static_cast<char>(data[1]), 0};
  const bool ownDefault = codePage != CP_UTF8 && (data[1] & 2);
  for (const std::wstring& source : {text, std::wstring(wide.data(), static_cast<size_t>(std::max(wideLength, 0)))}) {
    if (source.empty()) continue;
    const int needed = WideCharToMultiByte(codePage, 0, source.data(), static_cast<int>(source.size()), nullptr, 0,
                                           ownDefault ? defaultChar : nullptr, nullptr);
    std::vector<char> narrow(static_cast<size_t>(std::max(needed, 1)));
    WideCharToMultiByte(codePage, 0, source.data(), static_cast<int>(source.size()), narrow.data(),
                        static_cast<int>(narrow.size()), ownDefault ? defaultChar : nullptr, nullptr);
  }
}

void ReadWave(const uint8_t* data, size_t size) {
  qw::sound::WaveFile wave;
  if (qw::sound::ParseWave(std::vector<uint8_t>(data, data + size), &wave)) (void)wave.LengthMs();
}

void ReadRegistryText(const uint8_t* data, size_t size) {
  const std::wstring text = WideOf(data, size);
  const qw::RegistryValue value = qw::ParseRegistryValue(text);
  qw::ParseRegistryValue(qw::FormatRegistryValue(value));
  qw::DecodeRegistryName(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  switch (data[0] % 3) {
    case 0:
      ConvertCodePages(data + 1, size - 1);
      break;
    case 1:
      ReadWave(data + 1, size - 1);
      break;
    default:
      ReadRegistryText(data + 1, size - 1);
      break;
  }
  return 0;
}
