// One output file written with libavformat: H.264/H.265 video from Annex B
// access units, time stamps in ms.
#pragma once

#include <cstdint>
#include <string>

struct AVFormatContext;

namespace tapeli {

class RecordFile {
 public:
  ~RecordFile();
  // format: "mp4", "avi" or "matroska". parameterSets: the key frame's SPS/PPS
  // (and VPS) in Annex B.
  bool Open(const std::string& path, const char* format, bool hevc, int width, int height,
            const std::string& parameterSets);
  bool Write(const std::string& frame, bool key, int64_t ms);
  bool Close();
  int64_t Bytes() const { return bytes_; }
  int64_t FirstMs() const { return firstMs_; }
  int64_t LastMs() const { return lastMs_; }

 private:
  AVFormatContext* output_ = nullptr;
  int64_t firstMs_ = -1;
  int64_t lastMs_ = -1;
  int64_t bytes_ = 0;
};

// The parameter-set NAL units of an Annex B access unit, with their start codes.
std::string ParameterSets(const std::string& accessUnit, bool hevc);

}  // namespace tapeli
