// One snapshot or series of snapshots: a thread that asks the media server
// for the pictures and hands their bytes to the data callback.
#pragma once

#include <string>
#include <thread>

#include "CallbackSlot.h"
#include "MediaConnection.h"
#include "strell.h"

namespace strell {

class SnapshotSession {
 public:
  SnapshotSession(std::string idno, int channel, int count, bool series);
  ~SnapshotSession();
  SnapshotSession(const SnapshotSession&) = delete;
  SnapshotSession& operator=(const SnapshotSession&) = delete;

  void SetMessageCallback(STRELL_SnapMsgCB callback, void* user) { message_.Set(callback, user); }
  void SetDataCallback(STRELL_SnapDataCB callback, void* user) { data_.Set(callback, user); }
  bool Start();
  void Stop();

 private:
  void Run();
  int Fetch();

  const std::string idno_;
  const int channel_;
  const int count_;
  const bool series_;
  CallbackSlot<STRELL_SnapMsgCB> message_;
  CallbackSlot<STRELL_SnapDataCB> data_;
  MediaConnection connection_;
  std::thread worker_;
};

}  // namespace strell
