// Bytes of a media connection in two slices, reassembled into frames, and
// every frame read as a stream header.
#include <cstddef>
#include <cstdint>

#include "Jt1078Reassembler.h"
#include "StreamHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mediawire::Jt1078Reassembler reassembler(1 << 16);
  const size_t half = size / 2;
  for (const auto* slice : {&data[0], &data[half]}) {
    const size_t n = slice == data ? half : size - half;
    for (const auto& frame : reassembler.Feed(slice, n)) {
      mediawire::StreamHeader header;
      mediawire::ReadStreamHeader(frame.data.data(), frame.data.size(), &header);
    }
  }
  return 0;
}
