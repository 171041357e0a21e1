// The synthetic scene of one device channel: a moving picture with the plate,
// the channel number and a running clock drawn on it, encoded once with
// FFmpeg's H.264 encoder (libx264) and looped by the media server; and a tone
// as audio frames of 40 ms.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qorvisim {

struct EncodedFrame {
  bool key = false;
  std::string data;  // Annex B; key frames carry their parameter sets
};

struct SceneClip {
  int width = 0;
  int height = 0;
  int fps = 25;
  std::vector<EncodedFrame> video;
  std::vector<std::string> audio;  // one per video frame, in the clip's audio codec
  uint16_t audioCodec = 0;         // the stream header's numbering
};

struct SceneRequest {
  std::string plate;
  int channel = 0;
  int width = 352;
  int height = 288;
  int fps = 25;
  int frames = 50;
  int gop = 25;
  uint16_t audioCodec = 10;  // G.711A
  int grain = 0;             // sensor noise, 0 to 64: a camera's picture costs more to code and decode
};

// Null when FFmpeg has no H.264 encoder.
std::shared_ptr<const SceneClip> EncodeScene(const SceneRequest& request, std::string* error);

// One picture of the scene as a JPEG file's bytes; empty on failure.
std::string SnapshotJpeg(const SceneRequest& request, int index);

// `count` samples (8 kHz) of a tone of `hz`, starting at sample `offset`.
std::vector<int16_t> ToneSamples(int hz, int64_t offset, int count);

}  // namespace qorvisim
