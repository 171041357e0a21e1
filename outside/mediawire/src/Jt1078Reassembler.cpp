#include "Jt1078Reassembler.h"

#include <cstring>

namespace mediawire {
namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

uint64_t U64(const uint8_t* p) {
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = (value << 8) | p[i];
  return value;
}

std::string SimDigits(const uint8_t* bcd) {
  std::string digits;
  for (int i = 0; i < 6; ++i) {
    digits.push_back(static_cast<char>('0' + ((bcd[i] >> 4) % 10)));
    digits.push_back(static_cast<char>('0' + ((bcd[i] & 0x0F) % 10)));
  }
  return digits;
}

constexpr size_t kFixedPart = 16;  // mark .. data type and sub-packet mark

}  // namespace

void Jt1078Reassembler::Drop() {
  if (assembling_) ++dropped_;
  assembling_ = false;
  partial_.data.clear();
}

std::vector<Frame> Jt1078Reassembler::Feed(const void* data, size_t size) {
  buffer_.append(static_cast<const char*>(data), size);
  std::vector<Frame> frames;
  Frame done;
  while (ParseOne(done)) {
    if (!done.data.empty() || done.type == DataType::Transparent) frames.push_back(std::move(done));
    done = Frame();
  }
  // Keep the unread tail only.
  buffer_.erase(0, offset_);
  offset_ = 0;
  return frames;
}

// Reads one packet at the read position. Returns false when more bytes are
// needed; `done` holds a frame when the packet completed one.
bool Jt1078Reassembler::ParseOne(Frame& done) {
  for (;;) {
    const size_t available = buffer_.size() - offset_;
    const auto* p = reinterpret_cast<const uint8_t*>(buffer_.data()) + offset_;
    if (available < sizeof(kMagic)) return false;
    if (std::memcmp(p, kMagic, sizeof(kMagic)) != 0) {
      const void* next = std::memchr(p + 1, kMagic[0], available - 1);
      const size_t skip = next ? static_cast<const uint8_t*>(next) - p : available;
      skipped_ += skip;
      offset_ += skip;
      Drop();
      continue;
    }
    if (available < kFixedPart) return false;
    const uint8_t typeByte = p[15] >> 4;
    const uint8_t partByte = p[15] & 0x0F;
    if (typeByte > static_cast<uint8_t>(DataType::Transparent) || partByte > static_cast<uint8_t>(Part::Middle) ||
        (p[4] >> 6) != 2) {
      ++skipped_;
      ++offset_;
      Drop();
      continue;
    }
    const auto type = static_cast<DataType>(typeByte);
    const size_t header = HeaderSize(type);
    if (available < header) return false;
    const size_t body = U16(p + header - 2);
    if (body > kMaxBody) {
      ++skipped_;
      ++offset_;
      Drop();
      continue;
    }
    if (available < header + body) return false;
    offset_ += header + body;

    const uint16_t sequence = U16(p + 6);
    const bool gap = haveSequence_ && static_cast<uint16_t>(lastSequence_ + 1) != sequence;
    haveSequence_ = true;
    lastSequence_ = sequence;
    const auto part = static_cast<Part>(partByte);
    if (gap || part == Part::Atomic || part == Part::First) Drop();
    if ((part == Part::Middle || part == Part::Last) && !assembling_) return true;  // lost its start
    if (!assembling_) {
      partial_ = Frame();
      partial_.type = type;
      partial_.payloadType = p[5] & 0x7F;
      partial_.sim = SimDigits(p + 8);
      partial_.channel = p[14];
      if (type != DataType::Transparent) partial_.timestampMs = U64(p + 16);
      if (header == kVideoHeader) {
        partial_.lastIFrameGapMs = U16(p + 24);
        partial_.lastFrameGapMs = U16(p + 26);
      }
      assembling_ = true;
    } else if (type != partial_.type) {
      Drop();
      return true;
    }
    if (partial_.data.size() + body > maxFrameBytes_) {
      Drop();
      return true;
    }
    partial_.data.append(reinterpret_cast<const char*>(p + header), body);
    if (part == Part::Atomic || part == Part::Last) {
      done = std::move(partial_);
      partial_ = Frame();
      assembling_ = false;
    }
    return true;
  }
}

}  // namespace mediawire
