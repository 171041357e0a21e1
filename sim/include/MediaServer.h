// qorvi-sim's media far end: one TLS port (the session server's certificate),
// one connection per stream. A connection opens with one JSON request line,
// which carries the token of a logged-in session, and one JSON answer line; live
// streams then carry JT/T 1078 RTP packets of the channel's looped scene,
// snapshots JPEG pictures of it, voice connections audio packets both ways,
// searches list each device's recording archive, playbacks and downloads
// send its files, transparent connections echo the device's data
// (docs/wire.md). One thread per connection paces its stream.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Fleet.h"
#include "MediaPasses.h"
#include "WireDamage.h"

namespace qorvisim {

struct MediaSettings {
  int mainWidth = 704;
  int mainHeight = 576;
  int subWidth = 352;
  int subHeight = 288;
  int fps = 25;
  int clipFrames = 50;   // the looped clip: two seconds
  int gop = 25;
  uint16_t audioCodec = 10;  // G.711A
  int refuseCode = 0;        // answer every live open with this code (-2: no right)
  int archiveDays = 3;       // days of recordings each device keeps, today included
  int64_t startTime = 0;     // the devices' time when the server is made, seconds since 1970 (0: now)
  std::string playbackPassword;  // non-empty: playbacks must give it
  std::vector<std::string> offlineDevices;  // live is answered -3, voice -15; listening pauses
  uint32_t seed = 1;             // of the vehicles' movement, as the session's
  std::string dataDir;           // the session server's key and certificate (empty: a throwaway pair)
  // Garbles answers and frames at its rates, and cuts them short, ending the
  // connection there (null: none).
  std::shared_ptr<WireDamage> damage;
};

class MediaServerImpl;

class MediaServer {
 public:
  MediaServer(Fleet fleet, MediaSettings settings, std::string address = "127.0.0.1", unsigned short port = 0);
  ~MediaServer();
  MediaServer(const MediaServer&) = delete;
  MediaServer& operator=(const MediaServer&) = delete;

  // Start again after Stop listens on the same port.
  bool Start(std::string* error);
  void Stop();
  unsigned short Port() const;
  void Update(const std::function<void(MediaSettings&)>& change);
  // Streams being sent now.
  int OpenStreams() const;
  // Audio frames received from talk-back and broadcast connections.
  long long VoiceFramesReceived() const;
  // Ends every talk-back, listening and broadcast connection from this side.
  void HangUpVoice();
  // The sessions whose requests are served: the session server grants them.
  std::shared_ptr<MediaPasses> Passes() const;
  // SHA-256 of the certificate, lower-case hex, as clients pin it; set by Start.
  std::string Fingerprint() const;

 private:
  std::shared_ptr<MediaServerImpl> impl_;
};

}  // namespace qorvisim
