// The stream header: the first frame (type 1) that the media library hands to
// its data callback, and that the decoder library takes first to learn the
// codecs and the picture size of the stream.
#pragma once

#include <cstdint>
#include <string>

namespace mediawire {

enum VideoCodec : uint16_t { kVideoNone = 0, kVideoH264 = 1, kVideoH265 = 2 };
// Audio codecs by the numbers the voice calls use.
enum AudioCodec : uint16_t {
  kAudioNone = 0,
  kAudioG726 = 1,
  kAudioAdpcm = 2,
  kAudioG711A = 10,
  kAudioG711U = 11,
};

#pragma pack(push, 1)
struct StreamHeader {
  char magic[4];          // "QVSH"
  uint16_t version;       // 1
  uint16_t videoCodec;    // VideoCodec
  uint16_t width;
  uint16_t height;
  uint16_t framesPerSecond;
  uint16_t audioCodec;    // AudioCodec
  uint32_t sampleRate;
  uint16_t audioChannels;
  uint16_t audioBits;     // bits per coded sample (G.726 and ADPCM: 4)
  uint8_t reserved[16];
};
#pragma pack(pop)
static_assert(sizeof(StreamHeader) == 40, "stream header layout");

StreamHeader MakeStreamHeader(uint16_t videoCodec, int width, int height, int fps, uint16_t audioCodec);
// False for anything that is not a whole header of a known version.
bool ReadStreamHeader(const void* data, size_t size, StreamHeader* header);

uint8_t PayloadTypeOfAudio(uint16_t audioCodec);
uint16_t AudioCodecOfPayload(uint8_t payloadType);

}  // namespace mediawire
