// Picture files built byte by byte for the tests, independent of the encoders
// under test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace images_test {

struct BmpLayout {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 24;
  bool topDown = false;
  // Non-empty: BI_BITFIELDS with these red, green and blue masks.
  std::vector<uint32_t> masks;
  // 0xRRGGBB entries for depths up to 8.
  std::vector<uint32_t> palette;
};

// `values` are top-down palette indices or packed pixel values of the depth.
std::vector<uint8_t> MakeBmp(const BmpLayout& layout, const std::vector<uint32_t>& values);

// A DIB as an ICO entry carries it: 32-bit colour rows, then the AND mask.
std::vector<uint8_t> MakeIconDib(int width, int height, const std::vector<uint32_t>& argb,
                                 const std::vector<bool>& transparent);

struct IconEntryBytes {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;
  int hotX = 0;
  int hotY = 0;
  std::vector<uint8_t> data;
};
std::vector<uint8_t> MakeIconFile(bool cursor, const std::vector<IconEntryBytes>& entries);

std::vector<uint8_t> ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

std::filesystem::path FixturePath(const std::string& name);
std::filesystem::path CorpusFolder();

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::wstring WidePath(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace images_test
