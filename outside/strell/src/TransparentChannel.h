// A transparent data channel with one device: connects when opened, sends
// each text as transparent-data packets and hands what the device sends to
// the data callback, on a thread of its own.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "CallbackSlot.h"
#include "MediaConnection.h"
#include "strell.h"

namespace strell {

class TransparentChannel {
 public:
  explicit TransparentChannel(std::string idno);
  ~TransparentChannel();
  TransparentChannel(const TransparentChannel&) = delete;
  TransparentChannel& operator=(const TransparentChannel&) = delete;

  void SetMessageCallback(STRELL_TranMsgCB callback, void* user) { message_.Set(callback, user); }
  void SetDataCallback(STRELL_TranDataCB callback, void* user) { data_.Set(callback, user); }
  // Texts sent before the channel is connected wait for it.
  bool Send(const std::string& text);
  void Stop();

 private:
  void Run();
  int Connect();

  const std::string idno_;
  CallbackSlot<STRELL_TranMsgCB> message_;
  CallbackSlot<STRELL_TranDataCB> data_;
  MediaConnection connection_;
  std::mutex lock_;
  bool connected_ = false;     // under lock_
  std::string waiting_;        // packets sent before the connection, under lock_
  uint16_t sequence_ = 0;      // under lock_
  std::thread worker_;
};

}  // namespace strell
