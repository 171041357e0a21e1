// One download of a remote file, or of a span of a recording: a thread that
// asks the media server for the file, reassembles the frames it sends and
// writes their bytes to the local file, reporting progress, the end or the
// failure to the message callback. A download that does not finish removes
// its file.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "CallbackSlot.h"
#include "FlowMeter.h"
#include "MediaConnection.h"
#include "strell.h"

namespace strell {

class FileDownload {
 public:
  // endMs 0: to the end of the file.
  FileDownload(const RecFileInfo& file, int channel, int beginMs, int endMs);
  ~FileDownload();
  FileDownload(const FileDownload&) = delete;
  FileDownload& operator=(const FileDownload&) = delete;

  void SetMessageCallback(STRELL_FileMsgCB callback, void* user) { message_.Set(callback, user); }
  // False when the local file cannot be made.
  bool Start(const std::string& localPath);
  void Stop();
  int KBytePerSecond() { return flow_.KbitPerSecond() / 8; }
  // The time stamp (ms from the file's begin) of the last frame written.
  int DownTimeMs() const { return downTimeMs_.load(); }

 private:
  void Run();
  // The failure code; 0 when the whole file was written.
  int Receive();
  bool Write(const std::string& bytes);

  const RecFileInfo file_;
  const int channel_;
  const int beginMs_;
  const int endMs_;
  std::string path_;
  std::FILE* out_ = nullptr;
  long long written_ = 0;
  long long reported_ = 0;
  std::atomic<int> downTimeMs_{0};
  CallbackSlot<STRELL_FileMsgCB> message_;
  MediaConnection connection_;
  FlowMeter flow_;
  std::thread worker_;
};

}  // namespace strell
