// Feeds outside bytes to every picture decoder.
#include <cstddef>
#include <cstdint>
#include <span>

#include "qw/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  qw::DecodeBmp(bytes);
  qw::DecodePng(bytes);
  qw::DecodeJpeg(bytes);
  qw::DecodeGif(bytes);
  qw::DecodeIcon(bytes, 32, 32);
  qw::DecodeImage(bytes);
  return 0;
}
