// One output file written with libavformat: H.264/H.265 video from Annex B
// access units and the channel's sound, time stamps in ms.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct AVFormatContext;

namespace tapeli {

class AudioTrack;

class RecordFile {
 public:
  ~RecordFile();
  RecordFile();
  // format: "mp4", "avi" or "matroska". parameterSets: the key frame's SPS/PPS
  // (and VPS) in Annex B. audioCodec: the stream header's voice codec, 0 none.
  bool Open(const std::string& path, const char* format, bool hevc, int width, int height,
            const std::string& parameterSets, uint16_t audioCodec);
  bool Write(const std::string& frame, bool key, int64_t ms);
  // Sound before the first picture is dropped.
  bool WriteAudio(const std::string& frame, int64_t ms);
  bool Close();
  int64_t Bytes() const { return bytes_; }
  int64_t FirstMs() const { return firstMs_; }
  int64_t LastMs() const { return lastMs_; }

 private:
  AVFormatContext* output_ = nullptr;
  std::unique_ptr<AudioTrack> audio_;
  int64_t firstMs_ = -1;
  int64_t lastMs_ = -1;
  int64_t bytes_ = 0;
};

// The parameter-set NAL units of an Annex B access unit, with their start codes.
std::string ParameterSets(const std::string& accessUnit, bool hevc);

}  // namespace tapeli
