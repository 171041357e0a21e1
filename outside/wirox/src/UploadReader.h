// Reads an upload's file on a thread of its own, ahead of the session's
// network thread: each chunk is read behind its UploadChunkHead (offset,
// size, CRC-32), a whole record of the upload's data stream, so that the
// network thread only sends. It reads no more pieces ahead than it was
// granted. The file's MD5 is taken in file order on the way, on an Md5Stage
// that hashes each record while it is sent: sending does not wait for the
// hash, which is held no more than a few pieces behind.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ChunkBuffers.h"
#include "Md5Stage.h"

namespace wirox {

// A piece of an upload as the reader hands it over: a whole record of the
// data stream, shared with the hash until it has been through it.
struct UploadPiece {
  unsigned run = 0;      // the Restart it was read for
  uint64_t offset = 0;
  size_t bytes = 0;
  std::shared_ptr<const std::string> record;
  bool failed = false;   // the file could not be read
};

class UploadReader {
 public:
  // Called on the reader's thread, in the order read.
  using Sink = std::function<void(UploadPiece&&)>;
  // Called once on the hashing thread, when the hash has passed the file's end.
  using Hashed = std::function<void(std::string md5)>;

  // `file` stays the caller's and must outlive the reader; records are
  // taken from `buffers` and go back there once sent and hashed.
  UploadReader(FILE* file, uint64_t size, std::shared_ptr<wiroxwire::ChunkBuffers> buffers, Sink sink,
               Hashed hashed);
  ~UploadReader();
  UploadReader(const UploadReader&) = delete;
  UploadReader& operator=(const UploadReader&) = delete;

  // Reading goes on at `offset`, at most `credit` pieces ahead. Answers the
  // run the new pieces carry: pieces of earlier runs are stale.
  unsigned Restart(uint64_t offset, size_t credit);
  // No more pieces until the next Restart.
  void Pause();
  // One piece more may be read ahead.
  void Grant();
  // How many buffers an upload's pool should keep: those of the pieces sent
  // and not yet granted again and those the hash holds.
  static size_t BuffersToKeep();

 private:
  void Run();
  UploadPiece Read(unsigned run, uint64_t offset);
  bool HashUpTo(uint64_t offset);
  void Hash(const std::shared_ptr<const std::string>& record, size_t from, uint64_t bytes);
  void HandOnHashAtEnd();

  FILE* file_;
  const uint64_t size_;
  std::shared_ptr<wiroxwire::ChunkBuffers> buffers_;
  Sink sink_;
  Hashed hashed_;

  std::mutex mutex_;
  std::condition_variable wake_;
  unsigned run_ = 0;
  uint64_t next_ = 0;
  size_t credit_ = 0;
  bool passedEnd_ = true;
  std::atomic<bool> stop_{false};
  // The reader thread's own.
  uint64_t hashedUpTo_ = 0;  // bytes handed to the MD5
  bool handedOn_ = false;    // the MD5 is on its way to `hashed`

  wiroxwire::Md5Stage md5_;
  std::thread thread_;
};

}  // namespace wirox
