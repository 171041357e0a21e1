// Takes the chunks of one upload on a thread of its own, so that the
// connection's network thread only receives: each chunk is checked (offset,
// CRC-32) and written there, in the order it came, and its outcome handed
// back in that order. The hash follows on an Md5Stage, beside the writing
// and no more than a few chunks behind, so that the acknowledgements do not
// wait for it; the file's outcome waits for the whole hash. The part already
// on disk when the upload was opened again is hashed first.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ChunkBuffers.h"
#include "Md5Stage.h"

namespace qorvisim {

class UploadWriter {
 public:
  struct Outcome {
    int result = 0;          // of a chunk (kSim... codes)
    int64_t before = 0;      // bytes of the file before the chunk
    int64_t committed = 0;   // and after it
    bool finished = false;   // the file is closed: `written` and `md5` tell how
    bool written = false;
    std::string md5;
  };
  // Called on the writer's threads, one at a time, in order.
  using Sink = std::function<void(Outcome&&)>;

  // Takes `file`, which holds `committed` bytes of the `size` announced.
  UploadWriter(FILE* file, int64_t size, int64_t committed, Sink sink);
  ~UploadWriter();
  UploadWriter(const UploadWriter&) = delete;
  UploadWriter& operator=(const UploadWriter&) = delete;

  // A buffer to read a chunk into, one the writer is done with where it can.
  std::string TakeBuffer(size_t bytes) { return buffers_->Take(bytes); }
  // A chunk with its offset and CRC-32 as the client gave them.
  void Chunk(int64_t offset, int64_t crc, std::string data);
  // Closes the file once the chunks before are done.
  void Finish();

 private:
  struct Job {
    enum Kind { Write, Refuse, Close } kind = Write;
    int64_t offset = 0, crc = 0;
    std::string data;
  };

  void Run();
  void Hash(std::string data);
  Outcome Take(const Job& job);
  Outcome Write(const Job& job);
  bool HashPrefix();

  FILE* file_;
  const int64_t size_;
  Sink sink_;

  std::shared_ptr<wiroxwire::ChunkBuffers> buffers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  size_t queuedBytes_ = 0;
  bool stop_ = false;

  // The writer thread's own once it runs.
  int64_t committed_;
  bool storageFailed_ = false;

  wiroxwire::Md5Stage md5_;
  std::thread thread_;
};

}  // namespace qorvisim
