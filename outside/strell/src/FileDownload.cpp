#include "FileDownload.h"

#include <pthread.h>
#include <cstring>

#include "Jt1078Reassembler.h"
#include "StreamAnswer.h"
#include "qw/Format.h"
#include "qw/Paths.h"

namespace strell {
namespace {

constexpr int kReadSliceMs = 1000;
constexpr int kStallMs = 20000;
constexpr int kConnectionFailed = -9;
constexpr int kWriteFailed = -1;
constexpr long long kProgressStep = 64 * 1024;

std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

FileDownload::FileDownload(const RecFileInfo& file, int channel, int beginMs, int endMs)
    : file_(file), channel_(channel), beginMs_(beginMs), endMs_(endMs) {}

FileDownload::~FileDownload() { Stop(); }

bool FileDownload::Start(const std::string& localPath) {
  if (worker_.joinable() || connection_.Woken() || localPath.empty()) return false;
  // The caller names the file as the system does (ANSI, "\" between folders).
  path_ = qw::ToNativePath(qw::AnsiToWideText(localPath.data(), localPath.size()));
  out_ = std::fopen(path_.c_str(), "wb");
  if (!out_) return false;
  worker_ = std::thread(&FileDownload::Run, this);
  return true;
}

void FileDownload::Stop() {
  connection_.Wake();
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

void FileDownload::Run() {
  pthread_setname_np(pthread_self(), "strell-download");
  int result = Receive();
  connection_.Close();
  if (std::fclose(out_) != 0 && result == 0) result = kWriteFailed;
  out_ = nullptr;
  if (result != 0 || connection_.Woken()) std::remove(path_.c_str());
  if (connection_.Woken()) return;
  if (result == 0) {
    message_.Call(STRELL_FILE_MSG_FINISHED, 0);
  } else {
    message_.Call(STRELL_FILE_MSG_FAILED, result);
  }
}

int FileDownload::Receive() {
  StreamAnswer answer;
  const std::string request = RequestLine({{"op", "download"},
                                           {"idno", Text(file_.devIdno, sizeof(file_.devIdno))},
                                           {"name", Text(file_.name, sizeof(file_.name))},
                                           {"channel", channel_},
                                           {"begin", beginMs_},
                                           {"end", endMs_}});
  const int result = AskMediaServer(connection_, request, &answer, kConnectionFailed);
  if (result != 0) return result;
  mediawire::Jt1078Reassembler reassembler;
  std::string bytes;
  int idleMs = 0;
  while (written_ < answer.size) {
    bytes.clear();
    if (!connection_.Read(&bytes, kReadSliceMs)) return kConnectionFailed;
    idleMs = bytes.empty() ? idleMs + kReadSliceMs : 0;
    if (idleMs >= kStallMs) return kConnectionFailed;
    flow_.Add(bytes.size());
    for (const auto& frame : reassembler.Feed(bytes.data(), bytes.size())) {
      if (!Write(frame.data)) return kWriteFailed;
      downTimeMs_ = static_cast<int>(frame.timestampMs & 0x7FFFFFFF);
    }
  }
  return written_ == answer.size ? 0 : kConnectionFailed;
}

bool FileDownload::Write(const std::string& bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) return false;
  written_ += static_cast<long long>(bytes.size());
  if (written_ - reported_ >= kProgressStep) {
    reported_ = written_;
    message_.Call(STRELL_FILE_MSG_PROGRESS, static_cast<int>(written_));
  }
  return true;
}

}  // namespace strell
