#include "qw/ImageCodec.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "qw/Paths.h"

namespace qw {
namespace {

constexpr std::streamoff kMaxFileSize = std::streamoff(1) << 28;

bool StartsWith(std::span<const uint8_t> bytes, std::initializer_list<uint8_t> signature) {
  return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

DecodedImage Single(ImageFormat format, int bitsPerPixel, ArgbImage image) {
  DecodedImage decoded{format, bitsPerPixel, {}, {}};
  decoded.frames.push_back(std::move(image));
  return decoded;
}

std::optional<DecodedImage> Single(ImageFormat format, int bitsPerPixel, std::optional<ArgbImage> image) {
  if (!image) return std::nullopt;
  return Single(format, bitsPerPixel, std::move(*image));
}

}  // namespace

ArgbImage ArgbImage::Filled(int width, int height, uint32_t argb) {
  ArgbImage image;
  image.width = std::max(width, 0);
  image.height = std::max(height, 0);
  image.pixels.assign(size_t(image.width) * size_t(image.height), argb);
  return image;
}

std::optional<DecodedImage> DecodeImage(std::span<const uint8_t> bytes) {
  if (StartsWith(bytes, {'B', 'M'})) {
    int bitsPerPixel = 0;
    auto image = DecodeBmp(bytes, &bitsPerPixel);
    return Single(ImageFormat::Bmp, bitsPerPixel, std::move(image));
  }
  if (StartsWith(bytes, {0x89, 'P', 'N', 'G'})) return Single(ImageFormat::Png, 32, DecodePng(bytes));
  if (StartsWith(bytes, {0xFF, 0xD8})) return Single(ImageFormat::Jpeg, 24, DecodeJpeg(bytes));
  if (StartsWith(bytes, {'G', 'I', 'F', '8'})) return DecodeGif(bytes);
  if (StartsWith(bytes, {0, 0, 1, 0}) || StartsWith(bytes, {0, 0, 2, 0})) {
    auto icon = DecodeIcon(bytes, 0, 0);
    if (!icon) return std::nullopt;
    return Single(ImageFormat::Icon, 32, std::move(icon->image));
  }
  return std::nullopt;
}

ArgbImage ScaleImage(const ArgbImage& image, int width, int height) {
  if (width == image.width && height == image.height) return image;
  ArgbImage scaled = ArgbImage::Filled(width, height, 0);
  if (image.width == 0 || image.height == 0) return scaled;
  for (int y = 0; y < scaled.height; ++y) {
    const int sy = int(int64_t(y) * image.height / scaled.height);
    for (int x = 0; x < scaled.width; ++x) scaled.At(x, y) = image.At(int(int64_t(x) * image.width / scaled.width), sy);
  }
  return scaled;
}

std::optional<std::vector<uint8_t>> ReadImageFile(const std::wstring& path) {
  std::ifstream file(ToNativePath(path), std::ios::binary | std::ios::ate);
  if (!file) return std::nullopt;
  const std::streamoff size = file.tellg();
  if (size < 0 || size > kMaxFileSize) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
  return bytes;
}

bool WriteImageFile(const std::wstring& path, std::span<const uint8_t> bytes) {
  std::ofstream file(ToNativePath(path), std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(file.flush());
}

}  // namespace qw
