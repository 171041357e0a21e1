// Picture files of the stand-in: BMP, PNG, JPEG, GIF and ICO/CUR decoders and
// BMP, PNG and JPEG encoders over plain ARGB pixels. Decoders take untrusted
// bytes: anything malformed, truncated or too large gives no image.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qw {

// Top-down rows of 0xAARRGGBB pixels with straight (not premultiplied) alpha.
struct ArgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  static ArgbImage Filled(int width, int height, uint32_t argb);
  uint32_t& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The largest picture a decoder accepts, in pixels over all frames.
inline constexpr int64_t kMaxImagePixels = int64_t(1) << 25;
// The longest side a decoder accepts.
inline constexpr int kMaxImageSide = 16384;

enum class ImageFormat { Bmp, Png, Jpeg, Gif, Icon };

// A decoded file: one frame, or the composed frames of an animated GIF with
// their delays in hundredths of a second.
struct DecodedImage {
  ImageFormat format = ImageFormat::Bmp;
  int bitsPerPixel = 32;
  std::vector<ArgbImage> frames;
  std::vector<uint32_t> delays;
};

// An icon or cursor picture chosen from an ICO/CUR file.
struct IconImage {
  ArgbImage image;
  bool isCursor = false;
  int hotX = 0;
  int hotY = 0;
};

// Whole BMP file (with its file header). *bitsPerPixel gets the file's depth.
std::optional<ArgbImage> DecodeBmp(std::span<const uint8_t> bytes, int* bitsPerPixel = nullptr);
std::optional<ArgbImage> DecodePng(std::span<const uint8_t> bytes);
std::optional<ArgbImage> DecodeJpeg(std::span<const uint8_t> bytes);
// Every frame composed onto the logical screen as it is shown, with its delay.
std::optional<DecodedImage> DecodeGif(std::span<const uint8_t> bytes);
// The entry closest to width x height (0 x 0: the largest); BMP and PNG entries.
std::optional<IconImage> DecodeIcon(std::span<const uint8_t> bytes, int width, int height);
// Recognises the format by its signature.
std::optional<DecodedImage> DecodeImage(std::span<const uint8_t> bytes);

// 24-bit when every pixel is opaque, else 32-bit with alpha; bottom-up BI_RGB.
std::vector<uint8_t> EncodeBmp(const ArgbImage& image);
std::vector<uint8_t> EncodePng(const ArgbImage& image);
// quality 0..100; alpha is dropped.
std::vector<uint8_t> EncodeJpeg(const ArgbImage& image, int quality);

// The picture resampled to width x height by nearest pixel.
ArgbImage ScaleImage(const ArgbImage& image, int width, int height);

// Reads a file named by a Windows path; none when missing or unreadable.
std::optional<std::vector<uint8_t>> ReadImageFile(const std::wstring& path);
// Writes bytes to a file named by a Windows path.
bool WriteImageFile(const std::wstring& path, std::span<const uint8_t> bytes);

}  // namespace qw
