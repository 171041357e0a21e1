// One recording: frames go through a queue to the library's own thread,
// which writes them into files under <root>/<IDNO>/<date>/ and reports
// through the message callback.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "RecordFile.h"
#include "StreamHeader.h"
#include "tapeli.h"

namespace tapeli {

class Recorder {
 public:
  Recorder(std::string idno, int devId, int channel, int lengthSeconds);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  void SetCallback(TAPELI_TaskMsgCB callback, void* user);
  bool SetFormat(const std::string& extension);
  bool Input(const char* data, int length, int frameType, int param4);
  void Stop();
  std::string FileName() const;

 private:
  struct Frame {
    int type;
    int64_t ms;
    std::string data;
  };

  void Run();
  void Handle(const Frame& frame);
  bool OpenFile(const Frame& keyFrame);
  void CloseFile();
  void Fail();
  bool Due(const Frame& keyFrame) const;
  void Report(int code, int param);
  std::string NewPath(int64_t ms) const;

  const std::string idno_;
  const int devId_;
  const int channel_;
  const int lengthSeconds_;

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Frame> queue_;
  size_t queuedBytes_ = 0;
  bool stop_ = false;
  std::string extension_ = ".mp4";
  std::string fileName_;
  TAPELI_TaskMsgCB callback_ = nullptr;
  void* user_ = nullptr;
  std::recursive_mutex callbackLock_;

  // Recording thread only.
  mediawire::StreamHeader header_{};
  bool haveHeader_ = false;
  std::unique_ptr<RecordFile> file_;
  int fileNumber_ = 0;
  int64_t firstMs_ = -1;
  int64_t fileStartMs_ = 0;
  int64_t lastReportMs_ = -1;
  bool done_ = false;  // failed, or recorded the length asked for
  std::thread worker_;
};

}  // namespace tapeli
