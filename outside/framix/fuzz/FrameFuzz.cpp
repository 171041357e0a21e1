// Frames as the decoder library takes them: a stream header, then frames of
// any type with lengths taken from the input, decoded and colour-adjusted.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ColorAdjust.h"
#include "MediaDecoder.h"
#include "StreamHeader.h"

namespace {

// A decoder's context is large, and allocating it for every input took most of
// each run's time, so each codec's decoder lives for the whole run and is
// flushed between inputs, as a stream's decoder is between seeks.
framix::MediaDecoder* DecoderFor(AVCodecID codec) {
  static framix::MediaDecoder h264;
  static framix::MediaDecoder hevc;
  framix::MediaDecoder& decoder = codec == AV_CODEC_ID_HEVC ? hevc : h264;
  if (!decoder.IsOpen() && !decoder.Open(codec)) return nullptr;
  decoder.Flush();
  return &decoder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  av_log_set_level(AV_LOG_QUIET);
  mediawire::StreamHeader header{};
  const bool hevc = mediawire::ReadStreamHeader(data, size, &header) && header.videoCodec == mediawire::kVideoH265;
  framix::MediaDecoder* video = DecoderFor(hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
  if (!video) return 0;
  framix::ColorAdjust adjust;
  adjust.Set(framix::ColorParams{40, -20, 30, 90});
  size_t at = size >= sizeof(header) ? sizeof(header) : size;
  while (at + 2 <= size) {
    const size_t length = std::min<size_t>((size_t(data[at]) << 8) | data[at + 1], size - at - 2);
    at += 2;
    video->Decode(reinterpret_cast<const char*>(data + at), static_cast<int>(length), [&](AVFrame& picture) {
      if (av_frame_make_writable(&picture) == 0) adjust.Apply(picture);
    });
    at += length;
  }
  return 0;
}
