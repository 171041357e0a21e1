#include "ImageFiles.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "TestDataDir.h"
#include "qw/Paths.h"

namespace images_test {
namespace {

void PutU16(std::vector<uint8_t>* out, uint32_t value) {
  out->push_back(uint8_t(value));
  out->push_back(uint8_t(value >> 8));
}

void PutU32(std::vector<uint8_t>* out, uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

void PutInfoHeader(std::vector<uint8_t>* out, int width, int height, int bitsPerPixel, uint32_t compression,
                   uint32_t colorsUsed) {
  PutU32(out, 40);
  PutU32(out, uint32_t(width));
  PutU32(out, uint32_t(height));
  PutU16(out, 1);
  PutU16(out, uint32_t(bitsPerPixel));
  PutU32(out, compression);
  PutU32(out, 0);
  PutU32(out, 2835);
  PutU32(out, 2835);
  PutU32(out, colorsUsed);
  PutU32(out, 0);
}

std::vector<uint8_t> PackRow(const BmpLayout& layout, const uint32_t* values) {
  const size_t stride = (size_t(layout.width) * size_t(layout.bitsPerPixel) + 31) / 32 * 4;
  std::vector<uint8_t> row(stride, 0);
  for (int x = 0; x < layout.width; ++x) {
    const uint32_t v = values[x];
    switch (layout.bitsPerPixel) {
      case 1:
      case 4:
      case 8: {
        const int bit = x * layout.bitsPerPixel;
        row[size_t(bit / 8)] |= uint8_t(v << (8 - layout.bitsPerPixel - bit % 8));
        break;
      }
      default:
        for (int b = 0; b < layout.bitsPerPixel / 8; ++b) row[size_t(x * layout.bitsPerPixel / 8 + b)] = uint8_t(v >> (8 * b));
    }
  }
  return row;
}

}  // namespace

std::vector<uint8_t> MakeBmp(const BmpLayout& layout, const std::vector<uint32_t>& values) {
  std::vector<uint8_t> header;
  const bool bitfields = !layout.masks.empty();
  PutInfoHeader(&header, layout.width, layout.topDown ? -layout.height : layout.height, layout.bitsPerPixel,
                bitfields ? 3 : 0, uint32_t(layout.palette.size()));
  for (uint32_t mask : layout.masks) PutU32(&header, mask);
  for (uint32_t color : layout.palette) PutU32(&header, color);
  std::vector<uint8_t> out{'B', 'M'};
  std::vector<uint8_t> pixels;
  for (int y = 0; y < layout.height; ++y) {
    const int row = layout.topDown ? y : layout.height - 1 - y;
    const auto packed = PackRow(layout, values.data() + size_t(row) * size_t(layout.width));
    pixels.insert(pixels.end(), packed.begin(), packed.end());
  }
  PutU32(&out, uint32_t(14 + header.size() + pixels.size()));
  PutU32(&out, 0);
  PutU32(&out, uint32_t(14 + header.size()));
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

std::vector<uint8_t> MakeIconDib(int width, int height, const std::vector<uint32_t>& argb,
                                 const std::vector<bool>& transparent) {
  std::vector<uint8_t> out;
  PutInfoHeader(&out, width, height * 2, 32, 0, 0);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) PutU32(&out, argb[size_t(y * width + x)]);
  }
  const size_t maskStride = (size_t(width) + 31) / 32 * 4;
  for (int y = height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(maskStride, 0);
    for (int x = 0; x < width; ++x) {
      if (transparent[size_t(y * width + x)]) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

std::vector<uint8_t> MakeIconFile(bool cursor, const std::vector<IconEntryBytes>& entries) {
  std::vector<uint8_t> out;
  PutU16(&out, 0);
  PutU16(&out, cursor ? 2 : 1);
  PutU16(&out, uint32_t(entries.size()));
  uint32_t offset = uint32_t(6 + 16 * entries.size());
  for (const auto& e : entries) {
    out.push_back(uint8_t(e.width == 256 ? 0 : e.width));
    out.push_back(uint8_t(e.height == 256 ? 0 : e.height));
    out.push_back(0);
    out.push_back(0);
    PutU16(&out, cursor ? uint32_t(e.hotX) : 1);
    PutU16(&out, cursor ? uint32_t(e.hotY) : uint32_t(e.bitsPerPixel));
    PutU32(&out, uint32_t(e.data.size()));
    PutU32(&out, offset);
    offset += uint32_t(e.data.size());
  }
  for (const auto& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
  return out;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::filesystem::path FixturePath(const std::string& name) {
  return std::filesystem::path(QORVI_TEST_DATA_DIR) / "fixtures" / name;
}

std::filesystem::path CorpusFolder() { return std::filesystem::path(QORVI_TEST_DATA_DIR) / "corpus"; }

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qorvi-images-XXXXXX").string();
  path_ = mkdtemp(pattern.data());
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::wstring TempFolder::WidePath(const std::string& name) const { return qw::Utf8ToWide((path_ / name).string()); }

}  // namespace images_test
