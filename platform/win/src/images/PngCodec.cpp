#include <bit>

#include <png.h>

#include "qw/ImageCodec.h"

namespace qw {
namespace {

// In memory a 0xAARRGGBB word on a little-endian machine is B, G, R, A.
constexpr uint32_t kArgbWordFormat = PNG_FORMAT_BGRA;
static_assert(std::endian::native == std::endian::little, "ARGB words are read as BGRA bytes");

}  // namespace

std::optional<ArgbImage> DecodePng(std::span<const uint8_t> bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
  if (png.width == 0 || png.height == 0 || int64_t(png.width) * int64_t(png.height) > kMaxImagePixels) {
    png_image_free(&png);
    return std::nullopt;
  }
  png.format = kArgbWordFormat;
  ArgbImage image = ArgbImage::Filled(int(png.width), int(png.height), 0);
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

std::vector<uint8_t> EncodePng(const ArgbImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = kArgbWordFormat;
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(png, size, 0, image.pixels.data(), 0, nullptr)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

}  // namespace qw
