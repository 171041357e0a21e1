#include "UploadReader.h"

#include <pthread.h>
#include <sys/types.h>

#include <algorithm>
#include <cstring>

#include "TrackPoint.h"

namespace wirox {

namespace {

// Runs are numbered across readers, so that a piece of a reader gone never
// passes for one of a new upload on the same channel.
std::atomic<unsigned> g_nextUploadRun{0};

unsigned NewRun() { return ++g_nextUploadRun; }

}  // namespace

UploadReader::UploadReader(FILE* file, uint64_t size, std::shared_ptr<wiroxwire::ChunkBuffers> buffers, Sink sink)
    : file_(file), size_(size), buffers_(std::move(buffers)), sink_(std::move(sink)), thread_([this] { Run(); }) {}

UploadReader::~UploadReader() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

unsigned UploadReader::Restart(uint64_t offset, size_t credit) {
  unsigned run;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    run = run_ = NewRun();
    next_ = offset;
    credit_ = credit;
    passedEnd_ = false;
  }
  wake_.notify_all();
  return run;
}

void UploadReader::Pause() {
  std::lock_guard<std::mutex> lock(mutex_);
  run_ = NewRun();
  credit_ = 0;
}

void UploadReader::Grant() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++credit_;
  }
  wake_.notify_all();
}

void UploadReader::Run() {
  pthread_setname_np(pthread_self(), "wirox-ul-read");
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || (credit_ > 0 && !passedEnd_); });
    if (stop_) return;
    const unsigned run = run_;
    const uint64_t offset = next_;
    --credit_;
    lock.unlock();
    Reading reading = Read(run, offset);
    lock.lock();
    const bool wanted = run == run_;  // not restarted or paused meanwhile
    if (wanted) {
      next_ = offset + reading.piece.bytes;
      passedEnd_ = reading.piece.failed || next_ >= size_;
    }
    lock.unlock();
    Hand(std::move(reading), wanted);
    lock.lock();
  }
}

// Through the MD5 to the sink; a piece no more wanted still gives the MD5 its bytes.
void UploadReader::Hand(Reading reading, bool wanted) {
  std::string record = std::move(reading.piece.record);
  md5_.Add(std::move(record), reading.hashFrom, reading.hashBytes,
           [this, wanted, piece = std::move(reading.piece), hashedAll = reading.hashedAll](std::string&& record) mutable {
             if (!wanted) return buffers_->Give(std::move(record));
             piece.record = std::move(record);
             if (hashedAll && digest_.empty()) digest_ = md5_.HexDigest();
             if (hashedAll) piece.md5 = digest_;
             sink_(std::move(piece));
           });
}

UploadReader::Reading UploadReader::Read(unsigned run, uint64_t offset) {
  Reading reading;
  UploadPiece& piece = reading.piece;
  piece.run = run;
  piece.offset = offset;
  const size_t want = static_cast<size_t>(std::min<uint64_t>(wiroxwire::kUploadChunkBytes, size_ - std::min(offset, size_)));
  if (!HashUpTo(offset)) {
    piece.failed = true;
    return reading;
  }
  if (want > 0) {
    // Read straight behind the head: the record goes out as it is.
    constexpr size_t kHead = sizeof(wiroxwire::UploadChunkHead);
    piece.record = buffers_->Take(kHead + want);
    char* data = piece.record.data() + kHead;
    if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0 || std::fread(data, 1, want, file_) != want) {
      piece.failed = true;
      return reading;
    }
    if (hashed_ >= offset && hashed_ < offset + want) {
      reading.hashFrom = kHead + static_cast<size_t>(hashed_ - offset);
      reading.hashBytes = static_cast<size_t>(offset + want - hashed_);
      hashed_ = offset + want;
    }
    const wiroxwire::UploadChunkHead head{offset, static_cast<uint32_t>(want),
                                          wiroxwire::Crc32(std::string_view(data, want))};
    std::memcpy(piece.record.data(), &head, kHead);
    piece.bytes = want;
  }
  reading.hashedAll = hashed_ == size_;
  return reading;
}

// The MD5 goes through the file in order: bytes before where sending starts
// (a resumed upload) are read for it alone.
bool UploadReader::HashUpTo(uint64_t offset) {
  offset = std::min(offset, size_);
  if (hashed_ >= offset) return true;
  if (fseeko(file_, static_cast<off_t>(hashed_), SEEK_SET) != 0) return false;
  while (hashed_ < offset) {
    if (stop_) return false;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(wiroxwire::kUploadChunkBytes, offset - hashed_));
    std::string part = buffers_->Take(want);
    if (std::fread(part.data(), 1, want, file_) != want) return false;
    md5_.Add(std::move(part), 0, want, [this](std::string&& done) { buffers_->Give(std::move(done)); });
    hashed_ += want;
  }
  return true;
}

}  // namespace wirox
