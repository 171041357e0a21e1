#include "LiveStream.h"

#include <pthread.h>
#include <algorithm>
#include <chrono>

#include "Jt1078Reassembler.h"
#include "StreamAnswer.h"
#include "StreamHeader.h"

namespace strell {
namespace {

constexpr int kConnectTimeoutMs = 3000;
constexpr int kAnswerTimeoutMs = 10000;
constexpr int kReadSliceMs = 1000;
constexpr int kFirstRetryMs = 1000;
constexpr int kLastRetryMs = 30000;
constexpr size_t kMaxHeldControls = 4096;

int NetworkFrameType(mediawire::DataType type) {
  switch (type) {
    case mediawire::DataType::VideoI: return STRELL_FRAME_VIDEO_I;
    case mediawire::DataType::Audio: return STRELL_FRAME_AUDIO;
    default: return STRELL_FRAME_VIDEO_P;
  }
}

// The server's refusal codes as the library reports them.
int RefusalMessage(int result) {
  switch (result) {
    case STRELL_REAL_MSG_USR_NORIGHT:
    case STRELL_REAL_MSG_DEV_OFFLINE:
    case STRELL_REAL_MSG_CHAN_FAILED: return result;
    default: return STRELL_REAL_MSG_REFUSED;
  }
}

}  // namespace

LiveStream::LiveStream(std::string idno, int channel, int streamType)
    : idno_(std::move(idno)), channel_(channel), streamType_(streamType) {}

LiveStream::~LiveStream() { Stop(); }

bool LiveStream::Start() {
  if (worker_.joinable() || connection_.Woken()) return false;
  worker_ = std::thread(&LiveStream::Run, this);
  return true;
}

void LiveStream::Stop() {
  connection_.Wake();
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

bool LiveStream::Control(int code) {
  if (code < 0 || code > 7) return false;
  if (code == 0) {
    std::lock_guard lock(controlLock_);
    closeAsked_ = true;
  }
  return SendControl("{\"op\":\"ctrl\",\"code\":" + std::to_string(code) + "}\n");
}

bool LiveStream::SetSound(bool on) {
  return SendControl(std::string("{\"op\":\"sound\",\"on\":") + (on ? "1" : "0") + "}\n");
}

bool LiveStream::SendControl(const std::string& line) {
  std::lock_guard lock(controlLock_);
  if (requestSent_) return connection_.Send(line);
  if (heldControls_.size() + line.size() > kMaxHeldControls) return false;
  heldControls_ += line;
  return true;
}

bool LiveStream::SendRequest() {
  std::lock_guard lock(controlLock_);
  requestSent_ = connection_.SendRequest(LiveRequest(idno_, channel_, streamType_) + heldControls_);
  heldControls_.clear();
  return requestSent_;
}

void LiveStream::ForgetRequest() {
  std::lock_guard lock(controlLock_);
  requestSent_ = false;
}

bool LiveStream::CloseAsked() {
  std::lock_guard lock(controlLock_);
  return closeAsked_;
}

void LiveStream::Run() {
  pthread_setname_np(pthread_self(), "strell-live");
  int retryMs = kFirstRetryMs;
  for (;;) {
    bool ran = false;
    const int code = Session(&ran);
    ForgetRequest();
    connection_.Close();
    if (connection_.Woken()) return;
    message_.Call(code);
    if (code != STRELL_REAL_MSG_LOST) return;
    // Without a session nothing is tried: it is asked again soon.
    if (ran || !MediaServerAddress()) retryMs = kFirstRetryMs;
    if (!connection_.Sleep(retryMs)) return;
    retryMs = std::min(retryMs * 2, kLastRetryMs);
  }
}

int LiveStream::Session(bool* ran) {
  if (!connection_.Connect(kConnectTimeoutMs)) return STRELL_REAL_MSG_LOST;
  StreamAnswer answer;
  std::string line;
  if (!SendRequest() || !connection_.ReadLine(&line, kAnswerTimeoutMs) || !ParseStreamAnswer(line, &answer)) {
    return STRELL_REAL_MSG_LOST;
  }
  if (answer.result != 0) return RefusalMessage(answer.result);
  *ran = true;
  message_.Call(STRELL_REAL_MSG_RUNNING);
  const mediawire::StreamHeader header = answer.Header();
  data_.Call(reinterpret_cast<const char*>(&header), static_cast<int>(sizeof(header)), STRELL_FRAME_HEADER, 0, 0);
  mediawire::Jt1078Reassembler reassembler;
  std::string bytes;
  auto vouchedAt = std::chrono::steady_clock::now();
  while (connection_.Read(&bytes, kReadSliceMs)) {
    if (std::chrono::steady_clock::now() - vouchedAt >= std::chrono::milliseconds(kReadSliceMs)) {
      if (!connection_.StillVouched()) break;
      vouchedAt = std::chrono::steady_clock::now();
    }
    flow_.Add(bytes.size());
    for (const auto& frame : reassembler.Feed(bytes.data(), bytes.size())) {
      if (frame.type == mediawire::DataType::Transparent) continue;
      ++delivered_;
      data_.Call(frame.data.data(), static_cast<int>(frame.data.size()), NetworkFrameType(frame.type),
                 static_cast<int>(frame.timestampMs & 0x7FFFFFFF), static_cast<int>(frame.payloadType));
    }
    bytes.clear();
  }
  return CloseAsked() ? STRELL_REAL_MSG_CLOSED : STRELL_REAL_MSG_LOST;
}

}  // namespace strell
