// Video decoders of closed streams, kept open with their picture pools for
// the next stream of the same codec: a playback starts a new play handle for
// every recording, and a new decoder's zero-filled context, tables and
// pictures cost more than decoding its first pictures.
#pragma once

#include <cstddef>

#include "FfmpegPtr.h"

namespace framix {

struct DecoderSettings {
  AVCodecID codec = AV_CODEC_ID_NONE;
  int sampleRate = 0, channels = 0, bitsPerCodedSample = 0;
  bool operator==(const DecoderSettings&) const = default;
};

class DecoderShelf {
 public:
  // Flushes a video decoder and keeps it, the oldest going when the shelf is
  // full; frees any other.
  static void Keep(const DecoderSettings& settings, CodecContextPtr context);
  // A kept decoder of these settings, or none.
  static CodecContextPtr Take(const DecoderSettings& settings);

  // As many as a full grid of playbacks or live cells closes at once.
  static constexpr size_t kMostKept = 16;
};

}  // namespace framix
