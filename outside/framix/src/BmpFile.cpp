#include "BmpFile.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace framix {
namespace {

#pragma pack(push, 1)
struct BmpFileHeader {
  uint16_t type;
  uint32_t size;
  uint16_t reserved1;
  uint16_t reserved2;
  uint32_t offBits;
};
struct BmpInfoHeader {
  uint32_t size;
  int32_t width;
  int32_t height;
  uint16_t planes;
  uint16_t bitCount;
  uint32_t compression;
  uint32_t sizeImage;
  int32_t xPelsPerMeter;
  int32_t yPelsPerMeter;
  uint32_t clrUsed;
  uint32_t clrImportant;
};
#pragma pack(pop)
static_assert(sizeof(BmpFileHeader) == 14, "BITMAPFILEHEADER layout");
static_assert(sizeof(BmpInfoHeader) == 40, "BITMAPINFOHEADER layout");

constexpr uint16_t kBmpMagic = 0x4D42;
constexpr int kMaxSide = 16384;
constexpr int64_t kMaxPictureBytes = int64_t(256) << 20;

using FilePtr = std::unique_ptr<FILE, int (*)(FILE*)>;

size_t PaddedRowBytes(int width) { return (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3); }

}  // namespace

bool WriteBmpFile(const std::string& nativePath, const Picture& picture) {
  const size_t rowBytes = PaddedRowBytes(picture.width);
  const size_t imageBytes = rowBytes * picture.height;
  BmpFileHeader file{};
  file.type = kBmpMagic;
  file.offBits = sizeof(BmpFileHeader) + sizeof(BmpInfoHeader);
  file.size = static_cast<uint32_t>(file.offBits + imageBytes);
  BmpInfoHeader info{};
  info.size = sizeof(BmpInfoHeader);
  info.width = picture.width;
  info.height = picture.height;
  info.planes = 1;
  info.bitCount = 24;
  info.sizeImage = static_cast<uint32_t>(imageBytes);

  FilePtr out(std::fopen(nativePath.c_str(), "wb"), &std::fclose);
  if (!out) return false;
  bool ok = std::fwrite(&file, sizeof(file), 1, out.get()) == 1 && std::fwrite(&info, sizeof(info), 1, out.get()) == 1;
  std::vector<uint8_t> row(rowBytes, 0);
  for (int y = picture.height - 1; ok && y >= 0; --y) {
    std::memcpy(row.data(), picture.bgr.data() + static_cast<size_t>(y) * picture.width * 3,
                static_cast<size_t>(picture.width) * 3);
    ok = std::fwrite(row.data(), 1, rowBytes, out.get()) == rowBytes;
  }
  return std::fclose(out.release()) == 0 && ok;
}

bool ReadBmpFile(const std::string& nativePath, Picture& picture) {
  FilePtr in(std::fopen(nativePath.c_str(), "rb"), &std::fclose);
  if (!in) return false;
  BmpFileHeader file{};
  BmpInfoHeader info{};
  if (std::fread(&file, sizeof(file), 1, in.get()) != 1 || std::fread(&info, sizeof(info), 1, in.get()) != 1) {
    return false;
  }
  const bool bottomUp = info.height > 0;
  const int64_t height = bottomUp ? int64_t(info.height) : -int64_t(info.height);
  if (file.type != kBmpMagic || info.bitCount != 24 || info.compression != 0 || info.width <= 0 ||
      info.width > kMaxSide || height <= 0 || height > kMaxSide ||
      int64_t(info.width) * height * 3 > kMaxPictureBytes) {
    return false;
  }
  const size_t rowBytes = PaddedRowBytes(info.width);
  // The rows must be in the file before their memory is taken.
  if (std::fseek(in.get(), 0, SEEK_END) != 0) return false;
  const long fileSize = std::ftell(in.get());
  if (fileSize < 0 || uint64_t(fileSize) < uint64_t(file.offBits) + rowBytes * uint64_t(height)) return false;
  if (std::fseek(in.get(), file.offBits, SEEK_SET) != 0) return false;
  const int rows = static_cast<int>(height);
  std::vector<uint8_t> row(rowBytes);
  picture.width = info.width;
  picture.height = rows;
  picture.bgr.assign(static_cast<size_t>(info.width) * rows * 3, 0);
  for (int i = 0; i < rows; ++i) {
    if (std::fread(row.data(), 1, rowBytes, in.get()) != rowBytes) return false;
    const int y = bottomUp ? rows - 1 - i : i;
    std::memcpy(picture.bgr.data() + static_cast<size_t>(y) * info.width * 3, row.data(),
                static_cast<size_t>(info.width) * 3);
  }
  return true;
}

}  // namespace framix
