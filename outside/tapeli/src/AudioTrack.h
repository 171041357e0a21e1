// The sound of a recording: a second stream of the output file. G.711 is
// kept as it came where the container carries it (Matroska, AVI); MP4 gets
// AAC, and the other voice codecs become 16-bit PCM in Matroska and AVI.
// Time stamps are samples at 8 kHz from the file's first picture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VoiceCodec.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;

namespace tapeli {

class AudioTrack {
 public:
  AudioTrack(uint16_t voiceCodec, bool aac);
  ~AudioTrack();
  AudioTrack(const AudioTrack&) = delete;
  AudioTrack& operator=(const AudioTrack&) = delete;

  // Adds the stream before the file's header is written.
  bool Add(AVFormatContext* output);
  // One voice frame whose first sample lies `ms` after the file's start.
  bool Write(AVFormatContext* output, const std::string& frame, int64_t ms);
  // Writes what the encoder still holds; before the trailer.
  bool Flush(AVFormatContext* output);

 private:
  bool WritePacket(AVFormatContext* output, const uint8_t* data, int size, int64_t pts, int64_t samples);
  bool Encode(AVFormatContext* output, bool flush);

  const uint16_t voiceCodec_;
  const bool aac_;
  const bool passThrough_;
  mediawire::VoiceCodec decoder_;
  AVCodecContext* encoder_ = nullptr;
  AVFrame* frame_ = nullptr;
  std::vector<int16_t> pending_;  // samples waiting for a whole encoder frame
  int streamIndex_ = -1;
  int64_t nextSample_ = -1;
};

}  // namespace tapeli
