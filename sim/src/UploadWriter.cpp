#include "UploadWriter.h"

#include <pthread.h>
#include <sys/types.h>

#include <algorithm>
#include <string_view>

#include "SimFamily.h"
#include "TrackPoint.h"

namespace qorvisim {

namespace {

// Chunks waiting beyond this are refused (in their turn) instead of held:
// a client keeps far fewer unacknowledged.
constexpr size_t kMaxQueuedBytes = 64u * wiroxwire::kUploadChunkBytes;
// Chunks written ahead of the hash: enough that a hash held up for a moment
// holds up no acknowledgement, few enough to bound the buffers kept.
constexpr size_t kMaxHashing = 32;

}  // namespace

UploadWriter::UploadWriter(FILE* file, int64_t size, int64_t committed, Sink sink)
    : file_(file), size_(size), sink_(std::move(sink)),
      buffers_(std::make_shared<wiroxwire::ChunkBuffers>(kMaxHashing + 8)), committed_(committed), md5_(kMaxHashing),
      thread_([this] { Run(); }) {}

UploadWriter::~UploadWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
  if (file_ != nullptr) std::fclose(file_);
}

void UploadWriter::Chunk(int64_t offset, int64_t crc, std::string data) {
  Job job;
  job.offset = offset;
  job.crc = crc;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queuedBytes_ + data.size() > kMaxQueuedBytes) {
      job.kind = Job::Refuse;
    } else {
      queuedBytes_ += data.size();
      job.data = std::move(data);
    }
    jobs_.push_back(std::move(job));
  }
  wake_.notify_all();
}

void UploadWriter::Finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(Job{Job::Close, 0, 0, {}});
  }
  wake_.notify_all();
}

void UploadWriter::Run() {
  pthread_setname_np(pthread_self(), "sim-ul-write");
  storageFailed_ = !HashPrefix();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (stop_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    queuedBytes_ -= job.data.size();
    lock.unlock();
    Outcome outcome = Take(job);
    if (file_ == nullptr) {
      // The file's outcome waits for the hash of all it holds, and what
      // comes after the file was closed waits for that.
      md5_.Add(nullptr, 0, 0, [this, outcome = std::move(outcome)]() mutable {
        if (outcome.finished) outcome.md5 = md5_.HexDigest();
        sink_(std::move(outcome));
      });
    } else {
      // A chunk written is answered at once; its hash follows.
      if (outcome.result == 0) {
        Hash(std::move(job.data));
      } else {
        buffers_->Give(std::move(job.data));
      }
      sink_(std::move(outcome));
    }
    lock.lock();
  }
}

// Waits while the hash is too far behind.
void UploadWriter::Hash(std::string data) {
  const size_t bytes = data.size();
  md5_.Add(wiroxwire::ChunkBuffers::Share(buffers_, std::move(data)), 0, bytes, nullptr);
}

UploadWriter::Outcome UploadWriter::Take(const Job& job) {
  if (job.kind == Job::Write) return Write(job);
  Outcome outcome;
  outcome.before = outcome.committed = committed_;
  if (job.kind == Job::Refuse) {
    outcome.result = kSimFailed;
    return outcome;
  }
  outcome.finished = true;
  outcome.written = !storageFailed_ && std::fclose(file_) == 0;
  file_ = nullptr;
  return outcome;
}

UploadWriter::Outcome UploadWriter::Write(const Job& job) {
  Outcome outcome;
  outcome.before = outcome.committed = committed_;
  const std::string_view data = job.data;
  if (file_ == nullptr || job.offset != committed_ || data.empty() ||
      committed_ + static_cast<int64_t>(data.size()) > size_) {
    outcome.result = kSimBadParameter;
  } else if (job.crc != static_cast<int64_t>(wiroxwire::Crc32(data))) {
    outcome.result = kSimChecksum;
  } else if (storageFailed_ || fseeko(file_, static_cast<off_t>(job.offset), SEEK_SET) != 0 ||
             std::fwrite(data.data(), 1, data.size(), file_) != data.size()) {
    outcome.result = kSimStorage;
  } else {
    committed_ += static_cast<int64_t>(data.size());
    outcome.committed = committed_;
  }
  return outcome;
}

bool UploadWriter::HashPrefix() {
  if (std::fseek(file_, 0, SEEK_SET) != 0) return false;
  for (int64_t done = 0; done < committed_;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) return false;
    }
    const size_t want =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(wiroxwire::kUploadChunkBytes), committed_ - done));
    std::string part = buffers_->Take(want);
    if (std::fread(part.data(), 1, want, file_) != want) return false;
    Hash(std::move(part));
    done += static_cast<int64_t>(want);
  }
  return true;
}

}  // namespace qorvisim
