#include "TransparentChannel.h"

#include <pthread.h>

#include "Jt1078Packet.h"
#include "Jt1078Reassembler.h"
#include "StreamAnswer.h"

namespace strell {
namespace {

constexpr int kReadSliceMs = 1000;
constexpr int kConnected = 0;
constexpr int kFailed = -9;
constexpr size_t kMaxWaiting = 64 * 1024;

}  // namespace

TransparentChannel::TransparentChannel(std::string idno) : idno_(std::move(idno)) {
  worker_ = std::thread(&TransparentChannel::Run, this);
}

TransparentChannel::~TransparentChannel() { Stop(); }

void TransparentChannel::Stop() {
  connection_.Wake();
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

bool TransparentChannel::Send(const std::string& text) {
  mediawire::Frame frame;
  frame.type = mediawire::DataType::Transparent;
  frame.data = text;
  std::lock_guard lock(lock_);
  std::string bytes;
  mediawire::AppendPackets(frame, sequence_, bytes);
  if (connected_) return connection_.Send(bytes);
  if (waiting_.size() + bytes.size() > kMaxWaiting) return false;
  waiting_ += bytes;
  return true;
}

int TransparentChannel::Connect() {
  StreamAnswer answer;
  const int result = AskMediaServer(connection_, RequestLine({{"op", "transparent"}, {"idno", idno_}}), &answer, kFailed);
  if (result != 0) return result;
  std::lock_guard lock(lock_);
  connected_ = true;
  if (!waiting_.empty() && !connection_.Send(waiting_)) return kFailed;
  waiting_.clear();
  return 0;
}

void TransparentChannel::Run() {
  pthread_setname_np(pthread_self(), "strell-transp");
  const int result = Connect();
  message_.Call(result == 0 ? kConnected : result);
  if (result != 0) return;
  mediawire::Jt1078Reassembler reassembler;
  std::string bytes;
  while (connection_.Read(&bytes, kReadSliceMs)) {
    for (const auto& frame : reassembler.Feed(bytes.data(), bytes.size())) {
      if (frame.type == mediawire::DataType::Transparent) {
        data_.Call(frame.data.data(), static_cast<int>(frame.data.size()));
      }
    }
    bytes.clear();
  }
  if (!connection_.Woken()) message_.Call(kFailed);
}

}  // namespace strell
