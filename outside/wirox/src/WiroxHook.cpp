// The stand-in's channels: handles, call record and hook-driven delivery.
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <cstring>
#include <functional>

#include "wirox.h"
#include "wirox_testhook.h"

namespace {

enum class Kind { VehicleStatus, JsonDown };

// One opened handle. `kind` is set once by Open and decides which of the two callback fields gets
// used; both callbacks share the one `user` pointer.
struct Channel {
  Kind kind;
  void* user = nullptr;
  FUNVehiStatusCB statusCallback = nullptr;
  FUNJsonDownExCB jsonCallback = nullptr;
  bool started = false;
  std::vector<std::string> devices;
};

struct Library {
  std::mutex mutex;
  // Owns the channels. The key is the channel's own address, which is also the handle given to the
  // caller.
  std::map<void*, std::unique_ptr<Channel>> channels;
  // The map sorts by address, so the order of opening is kept here; Open and Close must change
  // both together, or OpenOf's at() throws.
  std::vector<void*> openOrder;
  std::vector<std::string> calls;
};

// Built at the first call, which the language makes thread-safe.
Library& Lib() {
  static Library library;
  return library;
}

// Joins the name and arguments with spaces: a count of 3 gives "WIROX_VSSetStatusDevice 3". It
// locks the mutex itself and lets go on return, so callers must not hold it yet: the mutex is not
// recursive.
template <class... Args>
void Record(const char* name, const Args&... args) {
  std::ostringstream line;
  line << name;
  ((line << ' ' << args), ...);
  std::lock_guard<std::mutex> lock(Lib().mutex);
  Lib().calls.push_back(line.str());
}

// The caller holds the library mutex.
Channel* Find(void* handle, Kind kind) {
  // A handle is only looked up, not dereferenced, so one that is closed or of the other kind gives
  // null.
  auto found = Lib().channels.find(handle);
  if (found == Lib().channels.end() || found->second->kind != kind) return nullptr;
  return found->second.get();
}

int Open(void** handle, Kind kind) {
  if (handle == nullptr) return -1;
  auto channel = std::make_unique<Channel>();
  channel->kind = kind;
  std::lock_guard<std::mutex> lock(Lib().mutex);
  *handle = channel.get();
  Lib().openOrder.push_back(channel.get());
  // std::move is only a cast here; the pointer is moved inside emplace, after get() has supplied
  // the key.
  Lib().channels.emplace(channel.get(), std::move(channel));
  return 0;
}

// Erasing the map entry frees the channel, so the kind is checked first and a second Close of the
// handle returns -1.
int Close(void* handle, Kind kind) {
  std::lock_guard<std::mutex> lock(Lib().mutex);
  if (Find(handle, kind) == nullptr) return -1;
  Lib().channels.erase(handle);
  std::erase(Lib().openOrder, handle);
  return 0;
}

int SetStarted(void* handle, Kind kind, bool started) {
  std::lock_guard<std::mutex> lock(Lib().mutex);
  Channel* channel = Find(handle, kind);
  if (channel == nullptr) return -1;
  channel->started = started;
  return 0;
}

// Walks the order of opening, so the oldest open channel of the kind comes first.
std::vector<void*> OpenOf(Kind kind) {
  std::lock_guard<std::mutex> lock(Lib().mutex);
  std::vector<void*> open;
  for (void* handle : Lib().openOrder) {
    if (Lib().channels.at(handle)->kind == kind) open.push_back(handle);
  }
  return open;
}

// The callback sees a thread other than its caller's, as a library callback would. The join keeps
// everything `body` captured by reference alive until it has ended.
void RunOnLibraryThread(const std::function<void()>& body) {
  std::thread worker(body);
  worker.join();
}

}  // namespace

WIROX_API int WIROX_VSOpenVehiStatus(void** handle) {
  Record("WIROX_VSOpenVehiStatus");
  return Open(handle, Kind::VehicleStatus);
}

WIROX_API int WIROX_VSSetStatusCB(void* handle, void* user, FUNVehiStatusCB callback) {
  Record("WIROX_VSSetStatusCB");
  std::lock_guard<std::mutex> lock(Lib().mutex);
  Channel* channel = Find(handle, Kind::VehicleStatus);
  if (channel == nullptr) return -1;
  channel->user = user;
  channel->statusCallback = callback;
  return 0;
}

WIROX_API int WIROX_VSSetUpdateVehiStatusElapse(void* handle, int milliseconds) {
  Record("WIROX_VSSetUpdateVehiStatusElapse", milliseconds);
  std::lock_guard<std::mutex> lock(Lib().mutex);
  // The interval is only recorded as a call; no channel keeps it.
  return Find(handle, Kind::VehicleStatus) != nullptr ? 0 : -1;
}

WIROX_API int WIROX_VSSetStatusDevice(void* handle, const char* idnos, int count) {
  Record("WIROX_VSSetStatusDevice", count);
  std::lock_guard<std::mutex> lock(Lib().mutex);
  Channel* channel = Find(handle, Kind::VehicleStatus);
  // A null list is accepted with a count of 0, which empties the device list.
  if (channel == nullptr || (idnos == nullptr && count > 0)) return -1;
  channel->devices.clear();
  // Ids lie in slots of 32 bytes, so the third starts at byte 64. strnlen stops at the slot's end
  // when an id fills it without a terminator.
  for (int i = 0; i < count; ++i) channel->devices.emplace_back(idnos + i * 32, strnlen(idnos + i * 32, 32));
  return 0;
}

WIROX_API int WIROX_VSStartVSChan(void* handle) {
  Record("WIROX_VSStartVSChan");
  return SetStarted(handle, Kind::VehicleStatus, true);
}

WIROX_API int WIROX_VSStopVSChan(void* handle) {
  Record("WIROX_VSStopVSChan");
  return SetStarted(handle, Kind::VehicleStatus, false);
}

WIROX_API int WIROX_VSCloseVehiStatus(void* handle) {
  Record("WIROX_VSCloseVehiStatus");
  return Close(handle, Kind::VehicleStatus);
}

WIROX_API int WIROX_JsonOpenDown(void** handle, int kind, int request, int reply) {
  Record("WIROX_JsonOpenDown", kind, request, reply);
  return Open(handle, Kind::JsonDown);
}

WIROX_API int WIROX_JsonRegDownExCB(void* handle, void* user, FUNJsonDownExCB callback) {
  Record("WIROX_JsonRegDownExCB");
  std::lock_guard<std::mutex> lock(Lib().mutex);
  Channel* channel = Find(handle, Kind::JsonDown);
  if (channel == nullptr) return -1;
  channel->user = user;
  channel->jsonCallback = callback;
  return 0;
}

WIROX_API int WIROX_JsonStartDown(void* handle) {
  Record("WIROX_JsonStartDown");
  return SetStarted(handle, Kind::JsonDown, true);
}

WIROX_API int WIROX_JsonStopDown(void* handle) {
  Record("WIROX_JsonStopDown");
  return SetStarted(handle, Kind::JsonDown, false);
}

WIROX_API int WIROX_JsonCloseDown(void* handle) {
  Record("WIROX_JsonCloseDown");
  return Close(handle, Kind::JsonDown);
}

namespace wiroxhook {

std::vector<std::string> Calls() {
  std::lock_guard<std::mutex> lock(Lib().mutex);
  return Lib().calls;
}

void ClearCalls() {
  std::lock_guard<std::mutex> lock(Lib().mutex);
  Lib().calls.clear();
}

std::vector<std::string> StatusDevices(void* handle) {
  std::lock_guard<std::mutex> lock(Lib().mutex);
  Channel* channel = Find(handle, Kind::VehicleStatus);
  // An unknown handle gives the same empty list as a channel without devices.
  return channel != nullptr ? channel->devices : std::vector<std::string>();
}

std::vector<void*> OpenStatusChannels() { return OpenOf(Kind::VehicleStatus); }
std::vector<void*> OpenJsonDowns() { return OpenOf(Kind::JsonDown); }

// Delivers only to a started channel with a callback, else returns false. Callback and user are
// copied under the lock and called after it is released, so the callback may itself call the API
// without a deadlock.
bool PushVehicleStatus(void* handle, const void* states, const uint8_t* online, int count) {
  FUNVehiStatusCB callback = nullptr;
  void* user = nullptr;
  {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Channel* channel = Find(handle, Kind::VehicleStatus);
    if (channel == nullptr || !channel->started || channel->statusCallback == nullptr) return false;
    callback = channel->statusCallback;
    user = channel->user;
  }
  RunOnLibraryThread([&] { callback(states, online, count, user); });
  return true;
}

// Works as PushVehicleStatus does. The text is passed as a pointer and a byte length, and the join
// keeps `json` valid for the whole callback.
bool PushJsonDown(void* handle, int type, const std::string& json) {
  FUNJsonDownExCB callback = nullptr;
  void* user = nullptr;
  {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Channel* channel = Find(handle, Kind::JsonDown);
    if (channel == nullptr || !channel->started || channel->jsonCallback == nullptr) return false;
    callback = channel->jsonCallback;
    user = channel->user;
  }
  RunOnLibraryThread([&] { callback(type, json.c_str(), static_cast<int>(json.size()), user); });
  return true;
}

}  // namespace wiroxhook
