// An upload's writer on the sim: chunks are checked and written in order,
// the file's outcome carries the MD5 of all it holds, and nothing is written
// once the file is closed, whatever a client sends after finishing.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "Md5.h"
#include "SimFamily.h"
#include "UploadWriter.h"

namespace {

namespace fs = std::filesystem;
using qorvisim::UploadWriter;

// Collects a writer's outcomes in order of arrival and hands them out one at a time. The lock and
// the condition variable allow the sink to be called on another thread than the test's.
class Outcomes {
 public:
  UploadWriter::Sink Sink() {
    // The sink keeps a pointer to this object, so the object has to outlive the writer. The tests
    // hold the writer in a local variable, which is gone before the fixture's members.
    return [this](UploadWriter::Outcome&& outcome) {
      std::lock_guard<std::mutex> lock(mutex_);
      outcomes_.push_back(std::move(outcome));
      arrived_.notify_all();
    };
  }
  UploadWriter::Outcome Next() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is checked before waiting, so an outcome that came before this call is not
    // missed.
    EXPECT_TRUE(arrived_.wait_for(lock, std::chrono::seconds(10), [this] { return !outcomes_.empty(); }));
    // EXPECT_TRUE does not leave the function, and front() on an empty deque is undefined.
    if (outcomes_.empty()) return {};
    UploadWriter::Outcome outcome = std::move(outcomes_.front());
    outcomes_.pop_front();
    return outcome;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<UploadWriter::Outcome> outcomes_;
};

class UploadWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = fs::temp_directory_path() / ("sim-upload-writer-" + std::to_string(::getpid()) + ".part");
  }
  void TearDown() override { fs::remove(path_); }

  // A writer of a `size`-byte file that holds `held` already.
  std::unique_ptr<UploadWriter> Writer(int64_t size, const std::string& held) {
    std::ofstream(path_, std::ios::binary) << held;
    // "r+b" opens for reading and writing without emptying the file; "wb" would lose the held
    // bytes.
    FILE* file = std::fopen(path_.c_str(), "r+b");
    EXPECT_NE(file, nullptr);
    return std::make_unique<UploadWriter>(file, size, static_cast<int64_t>(held.size()), outcomes_.Sink());
  }
  void Chunk(UploadWriter& writer, int64_t offset, const std::string& data) {
    writer.Chunk(offset, wiroxwire::Crc32(data), data);
  }

  fs::path path_;
  Outcomes outcomes_;
};

TEST_F(UploadWriterTest, AResumedFileEndsWithTheMd5OfAllItHolds) {
  // 716,800 held bytes and 307,200 new ones. The different letters make an MD5 of the new part
  // alone, or of the parts swapped, come out wrong.
  const std::string held(700 * 1024, 'a'), rest(300 * 1024, 'b');
  auto writer = Writer(static_cast<int64_t>(held.size() + rest.size()), held);
  Chunk(*writer, static_cast<int64_t>(held.size()), rest);
  const UploadWriter::Outcome written = outcomes_.Next();
  EXPECT_EQ(written.result, 0);
  EXPECT_EQ(written.committed, static_cast<int64_t>(held.size() + rest.size()));
  writer->Finish();
  const UploadWriter::Outcome finished = outcomes_.Next();
  EXPECT_TRUE(finished.finished && finished.written);
  EXPECT_EQ(finished.md5, wiroxwire::Md5::Of(held + rest));
}

TEST_F(UploadWriterTest, NothingIsWrittenOnceTheFileIsClosed) {
  auto writer = Writer(8, "");
  Chunk(*writer, 0, "1234");
  EXPECT_EQ(outcomes_.Next().result, 0);
  writer->Finish();
  // Sent without waiting for the outcome of Finish. The chunk has a right checksum, continues at
  // offset 4 and fits the 8 bytes, so only the finished file is a reason to refuse it.
  Chunk(*writer, 4, "5678");
  EXPECT_TRUE(outcomes_.Next().finished);
  const UploadWriter::Outcome late = outcomes_.Next();
  EXPECT_EQ(late.result, qorvisim::kSimBadParameter);
  // Still the four bytes of the first chunk: the refused one does not move the count.
  EXPECT_EQ(late.committed, 4);
  EXPECT_EQ(fs::file_size(path_), 4u);
}

}  // namespace
