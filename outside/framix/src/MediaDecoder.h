// One FFmpeg decoder for the video or the audio of a stream, fed whole frames.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "FfmpegPtr.h"

namespace framix {

class MediaDecoder {
 public:
  // False when FFmpeg has no such decoder or refuses to open it.
  bool Open(AVCodecID codec, int sampleRate = 0, int channels = 0, int bitsPerCodedSample = 0);
  bool IsOpen() const { return context_ != nullptr; }
  void Close() { context_.reset(); }
  void Flush();
  // Decodes one frame and hands every picture or block of samples it gives.
  // False when the decoder rejected the data.
  bool Decode(const char* data, int length, const std::function<void(AVFrame&)>& deliver);

 private:
  CodecContextPtr context_;
  PacketPtr packet_;
  FramePtr frame_;
  std::vector<uint8_t> padded_;  // the frame with FFmpeg's zeroed padding, kept between frames
};

}  // namespace framix
