// Device-independent bitmaps as BMP files and ICO entries carry them.
#pragma once

#include <optional>

#include "ByteReader.h"
#include "qw/ImageCodec.h"

namespace qw {

struct DibSource {
  uint64_t headerOffset = 0;
  // Where the pixel rows start; 0 means right after the header and palette.
  uint64_t pixelOffset = 0;
  // An ICO entry: the height counts the XOR and AND masks, and the AND mask
  // follows the colour rows.
  bool iconEntry = false;
};

std::optional<ArgbImage> DecodeDib(const ByteReader& reader, const DibSource& source, int* bitsPerPixel);

}  // namespace qw
