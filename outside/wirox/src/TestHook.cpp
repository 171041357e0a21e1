// The test hook: call record, scripted results and delivery to callbacks.
#include <functional>
#include <thread>

#include "ChannelCalls.h"
#include "Session.h"
#include "wirox_testhook.h"

using namespace wirox;

namespace {

// The join makes the push synchronous: callbacks run on another thread, but have returned when
// this does, so `body` may capture the caller's locals by reference. A caller must not hold a lock
// that the callback needs, or both wait forever.
void RunOnLibraryThread(const std::function<void()>& body) {
  std::thread worker(body);
  worker.join();
}

// The answer is a snapshot, since the lock is released on return and the channel may be closed
// right after. An unknown handle counts as no match.
bool IsFamily(void* handle, std::initializer_list<Family> families) {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  Channel* channel = lib.FindAny(handle);
  if (channel == nullptr) return false;
  for (Family family : families) {
    if (channel->family == family) return true;
  }
  return false;
}

// Delivers on a library thread to a started channel of one of `families`.
template <class Fn>
bool Push(void* handle, std::initializer_list<Family> families, Slot slot, bool requireStarted, Fn&& call) {
  // The callers cast the stored callback to the type of their family. This check keeps a handle of
  // another family from being called through the wrong signature.
  if (!IsFamily(handle, families)) return false;
  bool delivered = false;
  RunOnLibraryThread([&] { delivered = Deliver(IdOf(handle), slot, requireStarted, call); });
  return delivered;
}

}  // namespace

namespace wiroxhook {

std::vector<std::string> Calls() {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  // Copied while the lock is held, so the caller gets a list that later calls do not change.
  return {lib.calls.begin(), lib.calls.end()};
}

void ClearCalls() {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  lib.calls.clear();
}

// Setting a call again replaces its earlier entry, result and remaining times together. A `times`
// of 0 removes the entry, which differs from scripting the result 0.
void SetResult(const std::string& call, int result, int times) {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  if (times == 0) {
    lib.scripted.erase(call);
    return;
  }
  lib.scripted[call] = {result, times};
}

void ClearResults() {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  lib.scripted.clear();
}

void SetLoginInfo(int userId, int svrVersion, const std::string& session, const std::string& account) {
  Library& lib = Library::Get();
  // All four values change under one lock, so a reader that takes it does not see the user id of
  // one login with the account of another.
  std::lock_guard<std::mutex> lock(lib.mutex);
  lib.hookUserId = userId;
  lib.hookSvrVersion = svrVersion;
  lib.hookSession = session;
  lib.hookAccount = account;
}

// An unknown handle and a channel without devices both give an empty list, so the result does not
// tell them apart.
std::vector<std::string> StatusDevices(void* handle) {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  Channel* channel = lib.FindAny(handle);
  return channel != nullptr ? channel->devices : std::vector<std::string>();
}

std::vector<void*> OpenHandles(const std::string& family) {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  std::vector<void*> open;
  for (const auto& [id, channel] : lib.channels) {
    // Internal channels are the ones the library opened for itself, such as a task request sent
    // without a place for its handle. Leaving them out keeps the list to handles that a caller was
    // given.
    if (family == FamilyName(channel->family) && !channel->internal) {
      open.push_back(reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
    }
  }
  return open;  // ids grow, so the map order is the opening order
}

std::vector<void*> OpenStatusChannels() { return OpenHandles("VS"); }
std::vector<void*> OpenJsonDowns() { return OpenHandles("JsonDown"); }

int HandleCount() {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  // Internal channels count here, unlike in OpenHandles, so a session's request in flight raises
  // the number by one until it is released.
  return static_cast<int>(lib.channels.size());
}

int LiveSessions() { return wirox::LiveSessionCount(); }

// On false, `info` is left as it was. The fields are copied under the lock and do not follow later
// changes of the channel.
bool GetHandleInfo(void* handle, HandleInfo* info) {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  Channel* channel = lib.FindAny(handle);
  if (channel == nullptr || info == nullptr) return false;
  info->family = FamilyName(channel->family);
  info->kind = channel->kind;
  info->request = channel->request;
  info->reply = channel->reply;
  info->dataType = channel->dataType;
  info->partMask = channel->partMask;
  info->utf8 = channel->utf8;
  info->started = channel->started;
  info->data = channel->data;
  return true;
}

// The pointers and the count go to the callback unchecked, so both arrays must hold `count`
// entries.
bool PushVehicleStatus(void* handle, const void* states, const uint8_t* online, int count) {
  return Push(handle, {Family::VS}, kMain, true, [&](AnyFn callback, void* user) {
    reinterpret_cast<FUNVehiStatusCB>(callback)(states, online, count, user);
  });
}

bool PushJsonDown(void* handle, int type, const std::string& json) {
  return Push(handle, {Family::JsonDown}, kMain, true, [&](AnyFn callback, void* user) {
    // The length leaves out the terminating zero: the text "{}" is passed with 2. The pointer
    // belongs to `json`, which the callback must not rely on after it returns.
    reinterpret_cast<FUNJsonDownExCB>(callback)(type, json.c_str(), static_cast<int>(json.size()), user);
  });
}

// A VR callback has no type argument, so `type` is ignored for that family. The other families
// share one callback type that takes it first.
bool PushRecord(void* handle, int type, const void* record) {
  if (IsFamily(handle, {Family::VR})) {
    return Push(handle, {Family::VR}, kMain, true, [&](AnyFn callback, void* user) {
      reinterpret_cast<FUNRecordDataCB>(callback)(record, user);
    });
  }
  return Push(handle,
              {Family::AppInfo, Family::DevDown, Family::ArmShield, Family::MapTab, Family::DevStatus,
               Family::DriveStatus},
              kMain, true, [&](AnyFn callback, void* user) {
                reinterpret_cast<FUNTypedDataCB>(callback)(type, record, user);
              });
}

bool PushUserInfo(void* handle, int type, unsigned part, const void* record) {
  return Push(handle, {Family::UserInfo}, kMain, true, [&](AnyFn callback, void* user) {
    reinterpret_cast<FUNUserInfoDownCB>(callback)(type, part, record, user);
  });
}

bool PushSubscribe(void* handle, const void* data, int length) {
  return Push(handle, {Family::Subscribe}, kMain, true, [&](AnyFn callback, void* user) {
    reinterpret_cast<FUNJsonSubscribeCB>(callback)(static_cast<const char*>(data), length, user);
  });
}

// Uses the second slot of a VR channel, while PushRecord reaches the first, so one channel can
// have both callbacks registered and be pushed to separately.
bool PushStateEx(void* handle, const void* record) {
  return Push(handle, {Family::VR}, kSecond, true, [&](AnyFn callback, void* user) {
    reinterpret_cast<FUNRecordDataCB>(callback)(record, user);
  });
}

// The slot depends on the family: an AlarmQuery channel has its query messages in the main slot
// and its records in the second, while a VA channel takes alarms in the main slot.
bool PushAlarm(void* handle, const void* record, int length) {
  if (IsFamily(handle, {Family::AlarmQuery})) {
    return Push(handle, {Family::AlarmQuery}, kSecond, true, [&](AnyFn callback, void* user) {
      reinterpret_cast<FUNAlarmQueryDataCB>(callback)(record, length, user);
    });
  }
  return Push(handle, {Family::VA}, kMain, true, [&](AnyFn callback, void* user) {
    reinterpret_cast<FUNAlarmInfoCB>(callback)(record, length, user);
  });
}

bool PushUserTrans(void* handle, int type, const std::string& data) {
  return Push(handle, {Family::UserTrans}, kMain, true, [&](AnyFn callback, void* user) {
    // The data may contain zero bytes, so the callback has to go by the length and not look for a
    // terminator.
    reinterpret_cast<FUNUserTransCB>(callback)(type, data.data(), static_cast<int>(data.size()), user);
  });
}

// Completes the query set for tests: PushQueryCount fills the third slot, PushAlarm or
// PushTrackFence the second, and this one sends the message code to the main slot.
bool PushQueryMsg(void* handle, int code, int parameter) {
  return Push(handle, {Family::AlarmQuery, Family::TrackFence}, kMain, true, [&](AnyFn callback, void* user) {
    reinterpret_cast<FUNQueryMsgCB>(callback)(code, parameter, user);
  });
}

bool PushTrackFence(void* handle, const void* record) {
  return Push(handle, {Family::TrackFence}, kSecond, true, [&](AnyFn callback, void* user) {
    reinterpret_cast<FUNTrackFenceDataCB>(callback)(record, user);
  });
}

bool PushQueryCount(void* handle, int count) {
  return Push(handle, {Family::AlarmQuery}, kThird, true, [&](AnyFn callback, void* user) {
    reinterpret_cast<FUNQueryCountCB>(callback)(count, user);
  });
}

bool PushLoginMsg(int code, const std::string& data) {
  // False means that neither login callback is registered. With at least one of them, NotifyLogin
  // runs and the push counts as delivered.
  if (Registration(&Library::login).callback == nullptr && Registration(&Library::loginEx).callback == nullptr) {
    return false;
  }
  RunOnLibraryThread([&] { NotifyLogin(code, data.data(), static_cast<int>(data.size())); });
  return true;
}

bool PushDeviceChange(int code) {
  // The registration is copied first, so the callback and its user pointer stay a pair even if
  // another one is registered before the thread runs.
  const auto deviceChange = Registration(&Library::deviceChange);
  if (deviceChange.callback == nullptr) return false;
  RunOnLibraryThread([&] { deviceChange.callback(code, deviceChange.user); });
  return true;
}

// The message is filled before the lock is taken and then moved into the library's table. It
// counts in LiveMCMessages until it is released, so a test that makes one has to push or release
// it.
void* MakeMCMessage(const MCMessage& message) {
  MCMessageData data;
  data.type = message.type;
  data.result = message.result;
  data.idno = message.idno;
  data.value0 = message.value0;
  data.value1 = message.value1;
  data.text0 = message.text0;
  data.text1 = message.text1;
  data.data = message.data;
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  return lib.NewMessage(std::move(data));
}

// There is no family check as in Push; the result is what DeliverMCReply makes of the request's
// id.
bool PushMCReply(void* request, void* message) {
  bool delivered = false;
  RunOnLibraryThread([&] { delivered = DeliverMCReply(IdOf(request), message); });
  return delivered;
}

bool PushMCMsg(void* message) {
  bool delivered = false;
  RunOnLibraryThread([&] { delivered = DeliverMCMsg(message); });
  return delivered;
}

int LiveMCMessages() {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  return static_cast<int>(lib.messages.size());
}

void SetPinFile(const std::string& path) {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  lib.pinFile = path;
}

void SetWireCapture(bool on) {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  lib.wireCapture = on;
  // The capture is emptied on switching off as well as on, so WireMessages has to be read before
  // the capture is turned off.
  lib.wire.clear();
}

std::vector<std::string> WireMessages() {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  return lib.wire;
}

std::vector<std::string> LogLines() {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  return lib.logLines;
}

void SetReconnectDelay(int milliseconds) {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  lib.reconnectDelayMs = milliseconds;
}

void SetLoginTimeout(int milliseconds) {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  lib.loginTimeoutMs = milliseconds;
}

bool DropConnection() {
  // The session is fetched under the lock but dropped after its release, so Drop and whatever it
  // triggers can take the library lock themselves. Without a session the result is false.
  std::shared_ptr<Session> session;
  {
    Library& lib = Library::Get();
    std::lock_guard<std::mutex> lock(lib.mutex);
    session = lib.CurrentSession();
  }
  return session && session->Drop();
}

}  // namespace wiroxhook
