// Turns the bytes of a TCP media connection back into frames. Bytes may come
// in any slices; garbage before a packet is skipped up to the next packet
// mark; a sequence gap, an out-of-order sub-packet or an over-long frame drops
// the frame being assembled, never the connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Jt1078Packet.h"

namespace mediawire {

class Jt1078Reassembler {
 public:
  explicit Jt1078Reassembler(size_t maxFrameBytes = 4u << 20) : maxFrameBytes_(maxFrameBytes) {}

  // Takes more bytes and returns the frames they complete.
  std::vector<Frame> Feed(const void* data, size_t size);
  uint64_t DroppedFrames() const { return dropped_; }
  uint64_t SkippedBytes() const { return skipped_; }

 private:
  bool ParseOne(Frame& done);
  void Drop();

  size_t maxFrameBytes_;
  std::string buffer_;
  size_t offset_ = 0;
  bool assembling_ = false;
  Frame partial_;
  bool haveSequence_ = false;
  uint16_t lastSequence_ = 0;
  uint64_t dropped_ = 0;
  uint64_t skipped_ = 0;
};

}  // namespace mediawire
