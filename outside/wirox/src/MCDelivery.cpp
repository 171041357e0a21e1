#include "ChannelCalls.h"

namespace wirox {

namespace {

void Release(void* message) {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  lib.messages.erase(IdOf(message));
}

}  // namespace

bool DeliverMCReply(uint64_t requestId, void* message) {
  bool internal = false;
  {
    Library& lib = Library::Get();
    std::lock_guard<std::mutex> lock(lib.mutex);
    Channel* channel = lib.FindId(requestId);
    if (channel == nullptr || channel->family != Family::MCRequest || !channel->replyPending) {
      lib.messages.erase(IdOf(message));
      return false;
    }
    channel->replyPending = false;
    internal = channel->internal;
  }
  bool delivered = Deliver(requestId, kMain, false, [&](AnyFn callback, void* user) {
    reinterpret_cast<FUNMCMsgCB>(callback)(message, user);
  });
  if (!delivered) Release(message);
  if (internal) {
    Library& lib = Library::Get();
    std::lock_guard<std::mutex> lock(lib.mutex);
    lib.channels.erase(requestId);
  }
  return delivered;
}

bool DeliverMCMsg(void* message) {
  const auto mc = Registration(&Library::mc);
  if (mc.callback == nullptr) {
    Release(message);
    return false;
  }
  mc.callback(message, mc.user);
  return true;
}

}  // namespace wirox
