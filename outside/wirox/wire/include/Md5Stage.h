// Takes an MD5 on a thread of its own, so that hashing a large file runs
// beside reading, checking and sending or writing it instead of after: the
// bytes are hashed in the order they are added. The buffers are shared, so
// that what is hashed can go out or be written at the same time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Md5.h"

namespace wiroxwire {

class Md5Stage {
 public:
  // Holds at most `waiting` pieces not yet hashed: Add waits for room.
  explicit Md5Stage(size_t waiting);
  // Work not yet done is dropped.
  ~Md5Stage();
  Md5Stage(const Md5Stage&) = delete;
  Md5Stage& operator=(const Md5Stage&) = delete;

  using Then = std::function<void()>;
  // Hashes `bytes` of `buffer` from `from`, lets the buffer go and calls
  // `then` (if any) on the stage's thread.
  void Add(std::shared_ptr<const std::string> buffer, size_t from, size_t bytes, Then then);
  // Of all bytes hashed so far; only from a `then`.
  std::string HexDigest() { return md5_.HexDigest(); }

 private:
  struct Piece {
    std::shared_ptr<const std::string> buffer;
    size_t from, bytes;
    Then then;
  };
  void Run();

  const size_t waiting_;
  std::mutex mutex_;
  std::condition_variable wake_, room_;
  std::deque<Piece> pieces_;
  bool stop_ = false;
  Md5 md5_;
  std::thread thread_;
};

}  // namespace wiroxwire
