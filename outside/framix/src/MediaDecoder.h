// One FFmpeg decoder for the video or the audio of a stream, fed whole frames.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "DecoderShelf.h"
#include "FfmpegPtr.h"

namespace framix {

class MediaDecoder {
 public:
  MediaDecoder() = default;
  ~MediaDecoder() { Close(); }
  MediaDecoder(const MediaDecoder&) = delete;
  MediaDecoder& operator=(const MediaDecoder&) = delete;

  // False when FFmpeg has no such decoder or refuses to open it. A decoder
  // already open with the same settings, here or on the shelf of closed
  // ones, is flushed and kept, with its picture pool.
  bool Open(AVCodecID codec, int sampleRate = 0, int channels = 0, int bitsPerCodedSample = 0);
  bool IsOpen() const { return context_ != nullptr; }
  // The decoder goes to the shelf.
  void Close();
  void Flush();
  // Decodes one frame and hands every picture or block of samples it gives.
  // False when the decoder rejected the data.
  bool Decode(const char* data, int length, const std::function<void(AVFrame&)>& deliver);

 private:
  static CodecContextPtr OpenNew(const DecoderSettings& settings);

  CodecContextPtr context_;
  DecoderSettings opened_;
  PacketPtr packet_;
  FramePtr frame_;
  std::vector<uint8_t> padded_;  // the frame with FFmpeg's zeroed padding, kept between frames
};

}  // namespace framix
