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

// Pieces read ahead of the hash: enough that a hash held up for a moment
// holds up no sending, few enough to bound the buffers kept.
constexpr size_t kHashAhead = 16;

}  // namespace

size_t UploadReader::BuffersToKeep() { return static_cast<size_t>(wiroxwire::kUploadWindow) + kHashAhead + 2; }

UploadReader::UploadReader(FILE* file, uint64_t size, std::shared_ptr<wiroxwire::ChunkBuffers> buffers, Sink sink,
                           Hashed hashed)
    : file_(file), size_(size), buffers_(std::move(buffers)), sink_(std::move(sink)), hashed_(std::move(hashed)),
      md5_(kHashAhead), thread_([this] { Run(); }) {}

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
    UploadPiece piece = Read(run, offset);
    lock.lock();
    if (run != run_) continue;  // restarted or paused meanwhile: the hash had what it needed
    next_ = offset + piece.bytes;
    passedEnd_ = piece.failed || next_ >= size_;
    lock.unlock();
    sink_(std::move(piece));
    lock.lock();
  }
}

// Reads the piece at `offset`: a record to send unless the file ends there.
UploadPiece UploadReader::Read(unsigned run, uint64_t offset) {
  UploadPiece piece;
  piece.run = run;
  piece.offset = offset;
  if (!HashUpTo(offset)) {
    piece.failed = true;
    return piece;
  }
  const size_t want = static_cast<size_t>(std::min<uint64_t>(wiroxwire::kUploadChunkBytes, size_ - std::min(offset, size_)));
  if (want == 0) {
    HandOnHashAtEnd();
    return piece;
  }
  // Read straight behind the head: the record goes out as it is.
  constexpr size_t kHead = sizeof(wiroxwire::UploadChunkHead);
  std::string record = buffers_->Take(kHead + want);
  char* data = record.data() + kHead;
  if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0 || std::fread(data, 1, want, file_) != want) {
    buffers_->Give(std::move(record));
    piece.failed = true;
    return piece;
  }
  const wiroxwire::UploadChunkHead head{offset, static_cast<uint32_t>(want),
                                        wiroxwire::Crc32(std::string_view(data, want))};
  std::memcpy(record.data(), &head, kHead);
  piece.record = wiroxwire::ChunkBuffers::Share(buffers_, std::move(record));
  piece.bytes = want;
  if (hashedUpTo_ >= offset && hashedUpTo_ < offset + want) {
    Hash(piece.record, kHead + static_cast<size_t>(hashedUpTo_ - offset), offset + want - hashedUpTo_);
  }
  HandOnHashAtEnd();
  return piece;
}

// The MD5 goes through the file in order: bytes before where sending starts
// (a resumed upload) are read for it alone.
bool UploadReader::HashUpTo(uint64_t offset) {
  offset = std::min(offset, size_);
  if (hashedUpTo_ < offset && fseeko(file_, static_cast<off_t>(hashedUpTo_), SEEK_SET) != 0) return false;
  while (hashedUpTo_ < offset) {
    if (stop_) return false;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(wiroxwire::kUploadChunkBytes, offset - hashedUpTo_));
    std::string part = buffers_->Take(want);
    if (std::fread(part.data(), 1, want, file_) != want) {
      buffers_->Give(std::move(part));
      return false;
    }
    Hash(wiroxwire::ChunkBuffers::Share(buffers_, std::move(part)), 0, want);
  }
  return true;
}

// The next `bytes` of the file, in `record` from `from`.
void UploadReader::Hash(const std::shared_ptr<const std::string>& record, size_t from, uint64_t bytes) {
  hashedUpTo_ += bytes;
  md5_.Add(record, from, static_cast<size_t>(bytes), nullptr);
}

void UploadReader::HandOnHashAtEnd() {
  if (hashedUpTo_ < size_ || handedOn_) return;
  handedOn_ = true;
  md5_.Add(nullptr, 0, 0, [this] { hashed_(md5_.HexDigest()); });
}

}  // namespace wirox
