// Takes an MD5 on a thread of its own, so that hashing a large file runs
// beside reading, checking and sending or writing it instead of after: the
// bytes are hashed in the order they are added, and what follows each piece
// (handing it on, answering) runs on the stage's thread once it is hashed.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "Md5.h"

namespace wiroxwire {

class Md5Stage {
 public:
  Md5Stage();
  // Work not yet done is dropped.
  ~Md5Stage();
  Md5Stage(const Md5Stage&) = delete;
  Md5Stage& operator=(const Md5Stage&) = delete;

  using Then = std::function<void(std::string&& buffer)>;
  // Hashes `bytes` of `buffer` from `from`, then gives the buffer to `then`
  // on the stage's thread.
  void Add(std::string buffer, size_t from, size_t bytes, Then then);
  // Of all bytes hashed so far; only from a `then`.
  std::string HexDigest() { return md5_.HexDigest(); }

 private:
  struct Piece {
    std::string buffer;
    size_t from, bytes;
    Then then;
  };
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Piece> pieces_;
  bool stop_ = false;
  Md5 md5_;
  std::thread thread_;
};

}  // namespace wiroxwire
