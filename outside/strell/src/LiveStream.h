// One live stream: a thread that connects to the media server, asks for the
// channel, hands the stream header and then every reassembled frame to the
// data callback, reports the stream's state to the message callback, and
// connects again, with growing pauses, after the stream was lost, until it is
// stopped.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "CallbackSlot.h"
#include "FlowMeter.h"
#include "MediaConnection.h"
#include "strell.h"

namespace strell {

class LiveStream {
 public:
  LiveStream(std::string idno, int channel, int streamType);
  ~LiveStream();
  LiveStream(const LiveStream&) = delete;
  LiveStream& operator=(const LiveStream&) = delete;

  void SetMessageCallback(STRELL_StreamMsgCB callback, void* user) { message_.Set(callback, user); }
  void SetDataCallback(STRELL_RealDataCB callback, void* user) { data_.Set(callback, user); }
  bool Start();
  void Stop();
  bool Control(int code);
  bool SetSound(bool on);
  int FlowRate() { return flow_.KbitPerSecond(); }
  long long FramesDelivered() const { return delivered_.load(); }

 private:
  void Run();
  // One connection; the result is the code that ended it. ran is set once
  // the server has accepted the request.
  int Session(bool* ran);
  bool CloseAsked();
  // The server takes a connection's first line as its request, so controls
  // asked for before the request went out are held and sent right after it.
  bool SendRequest();
  bool SendControl(const std::string& line);
  void ForgetRequest();

  const std::string idno_;
  const int channel_;
  const int streamType_;
  CallbackSlot<STRELL_StreamMsgCB> message_;
  CallbackSlot<STRELL_RealDataCB> data_;
  MediaConnection connection_;
  std::mutex controlLock_;
  bool requestSent_ = false;
  bool closeAsked_ = false;
  std::string heldControls_;
  FlowMeter flow_;
  std::atomic<long long> delivered_{0};
  std::thread worker_;
};

}  // namespace strell
