#include "ChannelCalls.h"

#include <cstring>

#include "Session.h"

namespace wirox {

constexpr int kMaxDevices = 1000000;

void TellSession(uint64_t id, ChannelEvent event) {
  std::shared_ptr<Session> session;
  {
    Library& lib = Library::Get();
    std::lock_guard<std::mutex> lock(lib.mutex);
    session = lib.CurrentSession();
  }
  if (session) session->ChannelChanged(id, event);
}

int OpenChannel(void** handle, Family family, const std::function<void(Channel&)>& init) {
  if (handle == nullptr) return WIROX_ERR_ARGUMENT;
  auto channel = std::make_unique<Channel>();
  channel->family = family;
  if (init) init(*channel);
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  *handle = lib.NewHandle(std::move(channel));
  return WIROX_OK;
}

int EditChannel(void* handle, Family family, const std::function<int(Channel&)>& edit) {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  Channel* channel = lib.Find(handle, family);
  if (channel == nullptr) return WIROX_ERR_HANDLE;
  return edit(*channel);
}

int SetCallback(void* handle, Family family, Slot slot, void* user, AnyFn callback) {
  return EditChannel(handle, family, [&](Channel& channel) {
    channel.user[slot] = user;
    channel.callback[slot] = callback;
    return WIROX_OK;
  });
}

int StartChannel(void* handle, Family family) {
  int result = EditChannel(handle, family, [](Channel& channel) {
    channel.started = true;
    return WIROX_OK;
  });
  if (result == WIROX_OK) TellSession(IdOf(handle), ChannelEvent::Start);
  return result;
}

int StopChannel(void* handle, Family family) {
  int result = EditChannel(handle, family, [](Channel& channel) {
    channel.started = false;
    return WIROX_OK;
  });
  if (result == WIROX_OK) TellSession(IdOf(handle), ChannelEvent::Stop);
  return result;
}

int CloseChannel(void* handle, Family family) {
  std::shared_ptr<std::recursive_mutex> gate;
  {
    Library& lib = Library::Get();
    std::lock_guard<std::mutex> lock(lib.mutex);
    Channel* channel = lib.Find(handle, family);
    if (channel == nullptr) return WIROX_ERR_HANDLE;
    gate = channel->gate;
    lib.channels.erase(IdOf(handle));
  }
  TellSession(IdOf(handle), ChannelEvent::Close);
  // Waits for a callback in progress on another thread to return.
  std::lock_guard<std::recursive_mutex> wait(*gate);
  return WIROX_OK;
}

int SetDevices(void* handle, Family family, const char* idnos, int count) {
  if (count < 0 || count > kMaxDevices || (idnos == nullptr && count > 0)) return WIROX_ERR_ARGUMENT;
  int result = EditChannel(handle, family, [&](Channel& channel) {
    channel.devices.clear();
    channel.devices.reserve(count);
    for (int i = 0; i < count; ++i) channel.devices.emplace_back(idnos + i * 32, strnlen(idnos + i * 32, 32));
    return WIROX_OK;
  });
  return result;
}

}  // namespace wirox
