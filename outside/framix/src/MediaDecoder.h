// One FFmpeg decoder for the video or the audio of a stream, fed whole frames.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "FfmpegPtr.h"

namespace framix {

class MediaDecoder {
 public:
  // False when FFmpeg has no such decoder or refuses to open it. A decoder
  // already open with the same settings is flushed and kept, with its
  // picture pool: a new one costs zero-filled memory at every start.
  bool Open(AVCodecID codec, int sampleRate = 0, int channels = 0, int bitsPerCodedSample = 0);
  bool IsOpen() const { return context_ != nullptr; }
  void Close() { context_.reset(); }
  void Flush();
  // Decodes one frame and hands every picture or block of samples it gives.
  // False when the decoder rejected the data.
  bool Decode(const char* data, int length, const std::function<void(AVFrame&)>& deliver);

 private:
  struct Settings {
    AVCodecID codec = AV_CODEC_ID_NONE;
    int sampleRate = 0, channels = 0, bitsPerCodedSample = 0;
    bool operator==(const Settings&) const = default;
  };

  CodecContextPtr context_;
  Settings opened_;
  PacketPtr packet_;
  FramePtr frame_;
  std::vector<uint8_t> padded_;  // the frame with FFmpeg's zeroed padding, kept between frames
};

}  // namespace framix
