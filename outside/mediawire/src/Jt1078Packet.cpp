#include "Jt1078Packet.h"

#include <algorithm>

namespace mediawire {
namespace {

void PutU16(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value >> 8));
  out.push_back(static_cast<char>(value & 0xFF));
}

void PutU64(std::string& out, uint64_t value) {
  for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The SIM number as 12 BCD digits, padded with leading zeros.
void PutSim(std::string& out, const std::string& sim) {
  std::string digits(12, '0');
  size_t n = std::min<size_t>(sim.size(), 12);
  for (size_t i = 0; i < n; ++i) {
    char c = sim[sim.size() - n + i];
    digits[12 - n + i] = (c >= '0' && c <= '9') ? c : '0';
  }
  for (size_t i = 0; i < 12; i += 2) {
    out.push_back(static_cast<char>(((digits[i] - '0') << 4) | (digits[i + 1] - '0')));
  }
}

bool IsVideo(DataType type) { return type <= DataType::VideoB; }

}  // namespace

size_t HeaderSize(DataType type) {
  if (IsVideo(type)) return kVideoHeader;
  return type == DataType::Audio ? kAudioHeader : kDataHeader;
}

void AppendPackets(const Frame& frame, uint16_t& sequence, std::string& out) {
  const size_t total = frame.data.size();
  size_t offset = 0;
  do {
    const size_t body = std::min(kMaxBody, total - offset);
    Part part = Part::Atomic;
    if (total > kMaxBody) {
      part = offset == 0 ? Part::First : (offset + body == total ? Part::Last : Part::Middle);
    }
    const bool last = offset + body == total;
    out.append(reinterpret_cast<const char*>(kMagic), sizeof(kMagic));
    out.push_back(static_cast<char>(0x81));  // V=2, P=0, X=0, CC=1
    out.push_back(static_cast<char>((last ? 0x80 : 0) | (frame.payloadType & 0x7F)));
    PutU16(out, sequence++);
    PutSim(out, frame.sim);
    out.push_back(static_cast<char>(frame.channel));
    out.push_back(static_cast<char>((static_cast<uint8_t>(frame.type) << 4) | static_cast<uint8_t>(part)));
    if (frame.type != DataType::Transparent) PutU64(out, frame.timestampMs);
    if (IsVideo(frame.type)) {
      PutU16(out, frame.lastIFrameGapMs);
      PutU16(out, frame.lastFrameGapMs);
    }
    PutU16(out, static_cast<uint16_t>(body));
    out.append(frame.data, offset, body);
    offset += body;
  } while (offset < total);
}

}  // namespace mediawire
