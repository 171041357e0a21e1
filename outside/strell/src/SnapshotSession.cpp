#include "SnapshotSession.h"

#include <pthread.h>

#include "AnswerLine.h"
#include "StreamAnswer.h"

namespace strell {
namespace {

constexpr int kConnectTimeoutMs = 3000;
constexpr int kAnswerTimeoutMs = 20000;
constexpr int kChunkBytes = 4096;
constexpr int kMaxPictureBytes = 16 << 20;
constexpr int kStarted = 0;
constexpr int kFinished = -12;
constexpr int kNewPicture = -17;
constexpr int kChannelFailed = -9;

int PictureSize(const std::string& line) {
  rapidjson::Document doc;
  if (!ParseAnswerLine(line, &doc) || !doc.HasMember("size") || !doc["size"].IsInt()) return -1;
  const int size = doc["size"].GetInt();
  return size >= 0 && size <= kMaxPictureBytes ? size : -1;
}

}  // namespace

SnapshotSession::SnapshotSession(std::string idno, int channel, int count, bool series)
    : idno_(std::move(idno)), channel_(channel), count_(count), series_(series) {}

SnapshotSession::~SnapshotSession() { Stop(); }

bool SnapshotSession::Start() {
  if (worker_.joinable() || connection_.Woken()) return false;
  worker_ = std::thread(&SnapshotSession::Run, this);
  return true;
}

void SnapshotSession::Stop() {
  connection_.Wake();
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

void SnapshotSession::Run() {
  pthread_setname_np(pthread_self(), "strell-snap");
  const int code = Fetch();
  connection_.Close();
  if (!connection_.Woken()) message_.Call(code);
}

// The pictures, each in pieces; the result is the closing code.
int SnapshotSession::Fetch() {
  if (!connection_.Connect(kConnectTimeoutMs)) return kChannelFailed;
  std::string line;
  StreamAnswer answer;
  if (!connection_.SendRequest(SnapshotRequest(idno_, channel_, count_)) || !connection_.ReadLine(&line, kAnswerTimeoutMs) ||
      !ParseStreamAnswer(line, &answer)) {
    return kChannelFailed;
  }
  if (answer.result != 0) return answer.result;
  message_.Call(kStarted);
  for (int picture = 0; picture < count_; ++picture) {
    line.clear();
    if (!connection_.ReadLine(&line, kAnswerTimeoutMs)) return kChannelFailed;
    const int size = PictureSize(line);
    if (size < 0) return kChannelFailed;
    if (series_) message_.Call(kNewPicture);
    std::string bytes;
    int offset = 0;
    while (offset < size) {
      if (!connection_.Read(&bytes, kAnswerTimeoutMs) || bytes.empty()) return kChannelFailed;
      // Bytes past this picture belong to the next one's line.
      const int take = std::min<int>(static_cast<int>(bytes.size()), size - offset);
      for (int at = 0; at < take; at += kChunkBytes) {
        const int piece = std::min(kChunkBytes, take - at);
        data_.Call(bytes.data() + at, piece, offset + at);
      }
      offset += take;
      connection_.Unread(bytes.substr(static_cast<size_t>(take)));
      bytes.clear();
    }
  }
  return kFinished;
}

}  // namespace strell
