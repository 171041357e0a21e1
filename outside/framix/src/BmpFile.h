#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace framix {

// A picture as top-down rows of BGR bytes, packed without row padding.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgr;
};

bool WriteBmpFile(const std::string& nativePath, const Picture& picture);
// Reads 24-bit uncompressed BMP files, bottom-up or top-down.
bool ReadBmpFile(const std::string& nativePath, Picture& picture);

}  // namespace framix
