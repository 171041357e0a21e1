// Reads an upload's file on a thread of its own, ahead of the session's
// network thread: each chunk is read behind its UploadChunkHead (offset,
// size, CRC-32), a whole record of the upload's data stream, and the file's
// MD5 is taken in file order on the way (on an Md5Stage, beside the reading),
// so that the network thread only sends. It reads no more pieces ahead than
// it was granted.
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
// data stream, or (no bytes) only the file's MD5 when nothing is left to send.
struct UploadPiece {
  unsigned run = 0;      // the Restart it was read for
  uint64_t offset = 0;
  size_t bytes = 0;
  std::string record;
  std::string md5;       // the whole file's, once the reading has passed its end
  bool failed = false;   // the file could not be read
};

class UploadReader {
 public:
  // Called on the reader's hashing thread, in the order read.
  using Sink = std::function<void(UploadPiece&&)>;

  // `file` stays the caller's and must outlive the reader; records are
  // taken from `buffers`, where the sender hands them back.
  UploadReader(FILE* file, uint64_t size, std::shared_ptr<wiroxwire::ChunkBuffers> buffers, Sink sink);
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

 private:
  // A piece read and the part of it the MD5 still needs.
  struct Reading {
    UploadPiece piece;
    size_t hashFrom = 0, hashBytes = 0;
    bool hashedAll = false;  // the file's last byte is in the MD5 with it
  };

  void Run();
  Reading Read(unsigned run, uint64_t offset);
  bool HashUpTo(uint64_t offset);
  void Hand(Reading reading, bool wanted);

  FILE* file_;
  const uint64_t size_;
  std::shared_ptr<wiroxwire::ChunkBuffers> buffers_;
  Sink sink_;

  std::mutex mutex_;
  std::condition_variable wake_;
  unsigned run_ = 0;
  uint64_t next_ = 0;
  size_t credit_ = 0;
  bool passedEnd_ = true;
  std::atomic<bool> stop_{false};

  // The reader thread's own.
  uint64_t hashed_ = 0;  // bytes handed to the MD5
  // The hashing thread's own.
  std::string digest_;

  wiroxwire::Md5Stage md5_;
  std::thread thread_;
};

}  // namespace wirox
