#include "StreamHeader.h"

#include <cstring>

#include "Jt1078Packet.h"

namespace mediawire {
namespace {
constexpr char kHeaderMagic[4] = {'Q', 'V', 'S', 'H'};
}

StreamHeader MakeStreamHeader(uint16_t videoCodec, int width, int height, int fps, uint16_t audioCodec) {
  StreamHeader header{};
  std::memcpy(header.magic, kHeaderMagic, sizeof(kHeaderMagic));
  header.version = 1;
  header.videoCodec = videoCodec;
  header.width = static_cast<uint16_t>(width);
  header.height = static_cast<uint16_t>(height);
  header.framesPerSecond = static_cast<uint16_t>(fps);
  header.audioCodec = audioCodec;
  header.sampleRate = audioCodec == kAudioNone ? 0 : 8000;
  header.audioChannels = audioCodec == kAudioNone ? 0 : 1;
  header.audioBits = (audioCodec == kAudioG726 || audioCodec == kAudioAdpcm) ? 4 : 8;
  return header;
}

bool ReadStreamHeader(const void* data, size_t size, StreamHeader* header) {
  if (!data || size < sizeof(StreamHeader)) return false;
  std::memcpy(header, data, sizeof(StreamHeader));
  if (std::memcmp(header->magic, kHeaderMagic, sizeof(kHeaderMagic)) != 0 || header->version != 1) return false;
  if (header->videoCodec > kVideoH265 || header->width > 8192 || header->height > 8192) return false;
  if (header->sampleRate > 192000 || header->audioChannels > 2) return false;
  return true;
}

uint8_t PayloadTypeOfAudio(uint16_t audioCodec) {
  switch (audioCodec) {
    case kAudioG726: return kPtG726;
    case kAudioAdpcm: return kPtAdpcm;
    case kAudioG711U: return kPtG711U;
    default: return kPtG711A;
  }
}

uint16_t AudioCodecOfPayload(uint8_t payloadType) {
  switch (payloadType) {
    case kPtG726: return kAudioG726;
    case kPtAdpcm: return kAudioAdpcm;
    case kPtG711U: return kAudioG711U;
    case kPtG711A: return kAudioG711A;
    default: return kAudioNone;
  }
}

}  // namespace mediawire
