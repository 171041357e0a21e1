// Frames as the decoder library takes them: a stream header, then frames of
// any type with lengths taken from the input, decoded and colour-adjusted.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ColorAdjust.h"
#include "MediaDecoder.h"
#include "StreamHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  av_log_set_level(AV_LOG_QUIET);
  mediawire::StreamHeader header{};
  const bool hevc = mediawire::ReadStreamHeader(data, size, &header) && header.videoCodec == mediawire::kVideoH265;
  framix::MediaDecoder video;
  if (!video.Open(hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264)) return 0;
  framix::ColorAdjust adjust;
  adjust.Set(framix::ColorParams{40, -20, 30, 90});
  size_t at = size >= sizeof(header) ? sizeof(header) : size;
  while (at + 2 <= size) {
    const size_t length = std::min<size_t>((size_t(data[at]) << 8) | data[at + 1], size - at - 2);
    at += 2;
    video.Decode(reinterpret_cast<const char*>(data + at), static_cast<int>(length), [&](AVFrame& picture) {
      if (av_frame_make_writable(&picture) == 0) adjust.Apply(picture);
    });
    at += length;
  }
  return 0;
}
