// A voice session: talk-back (one device, both ways), listening (one device
// channel, received sound only) or broadcast (many devices, sent sound only).
// One connection per device; the received sound is decoded and played by a
// play handle of the decoder library; the microphone is sent in 40 ms frames
// from a thread of its own.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CallbackSlot.h"
#include "MediaConnection.h"
#include "strell.h"

namespace strell {

enum class VoiceKind { Talk, Listen, Broadcast };

class VoiceSession {
 public:
  explicit VoiceSession(VoiceKind kind);
  ~VoiceSession();
  VoiceSession(const VoiceSession&) = delete;
  VoiceSession& operator=(const VoiceSession&) = delete;

  bool AddDevice(const std::string& idno, int channel);
  bool SetCodec(int codec);
  void SetCallback(STRELL_VoiceMsgCB callback, void* user) { message_.Set(callback, user); }
  // 0, or the code that refused the session (-13 no connection, -14 refused).
  int Start();
  void Stop();
  bool SetSound(bool on);
  bool SetVolume(int volume);
  long long FramesSent() const { return framesSent_.load(); }
  long long SamplesReceived() const;

 private:
  struct Peer {
    std::string idno;
    int channel = 0;
    std::unique_ptr<MediaConnection> connection;
    std::thread receiver;
  };

  int Connect(Peer& peer);
  void Receive(Peer& peer);
  void Send();

  const VoiceKind kind_;
  int codec_ = 10;
  std::vector<std::unique_ptr<Peer>> peers_;
  CallbackSlot<STRELL_VoiceMsgCB> message_;
  int player_ = 0;  // decoder play handle of the received sound
  std::atomic<bool> stop_{false};
  std::atomic<bool> started_{false};
  std::atomic<bool> ended_{false};
  std::atomic<long long> framesSent_{0};
  std::thread sender_;
  MediaConnection sleeper_;  // paces the sender; woken on stop
};

}  // namespace strell
