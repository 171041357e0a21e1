// The buffers an upload's chunks pass through, handed back once sent or
// written and taken again for the next chunk: fresh half-megabyte buffers
// cost a zero fill and page faults each. Safe to share between threads.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace wiroxwire {

class ChunkBuffers {
 public:
  // Keeps at most `keep` buffers handed back.
  explicit ChunkBuffers(size_t keep) : keep_(keep) {}

  // A buffer of `bytes`; what it holds is left over from its last use.
  std::string Take(size_t bytes);
  void Give(std::string buffer);
  // `buffer` for those who use it at once (sending and hashing, say): it
  // goes back to `pool` when the last of them lets it go.
  static std::shared_ptr<const std::string> Share(const std::shared_ptr<ChunkBuffers>& pool, std::string buffer);

 private:
  const size_t keep_;
  std::mutex mutex_;
  std::vector<std::string> kept_;
};

}  // namespace wiroxwire
