// JT/T 1078 RTP packets as they travel over a TCP media connection: a 30-byte
// header for video, 26 for audio and 18 for transparent data, then at most
// 950 bytes of body. A frame longer than one body is split into sub-packets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mediawire {

constexpr uint8_t kMagic[4] = {0x30, 0x31, 0x63, 0x64};
constexpr size_t kMaxBody = 950;
constexpr size_t kVideoHeader = 30;
constexpr size_t kAudioHeader = 26;
constexpr size_t kDataHeader = 18;

// Data type: the high four bits of byte 15.
enum class DataType : uint8_t { VideoI = 0, VideoP = 1, VideoB = 2, Audio = 3, Transparent = 4 };
// Sub-packet mark: the low four bits of byte 15.
enum class Part : uint8_t { Atomic = 0, First = 1, Last = 2, Middle = 3 };

// RTP payload types of the codecs the media path carries.
enum PayloadType : uint8_t {
  kPtG711A = 6,
  kPtG711U = 7,
  kPtG726 = 8,
  kPtAdpcm = 26,
  kPtH264 = 98,
  kPtH265 = 99,
};

struct Frame {
  DataType type = DataType::VideoI;
  uint8_t payloadType = kPtH264;
  uint8_t channel = 1;        // logical channel, 1-based on the wire
  std::string sim;            // up to 12 decimal digits (BCD[6])
  uint64_t timestampMs = 0;
  uint16_t lastIFrameGapMs = 0;
  uint16_t lastFrameGapMs = 0;
  std::string data;
};

size_t HeaderSize(DataType type);
// Appends the frame as one or more packets; `sequence` runs on across calls.
void AppendPackets(const Frame& frame, uint16_t& sequence, std::string& out);

}  // namespace mediawire
