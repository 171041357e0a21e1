// The library's process-wide state: the handle table, login callbacks, MC
// messages, scripted results, the call record and the session. Handles are
// numbers handed out as opaque pointers and looked up, never dereferenced.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "wirox.h"

namespace wirox {

enum class Family {
  VS, JsonDown, AppInfo, UserInfo, DevDown, ArmShield, MapTab, DevStatus, DriveStatus,
  Subscribe, VR, VA, UserTrans, AlarmQuery, MCRequest,
  TrackFence,
  OflFile, OflTask, DevFence, OilTable, DloadQuery,
  Track, Upload, SetDevCfg, DevTransfer, GetDevCfg,
};
const char* FamilyName(Family family);

using AnyFn = void (*)();

// Callback slots of a channel.
enum Slot { kMain = 0, kSecond = 1, kThird = 2, kFourth = 3, kSlots = 4 };

// Parameters and results of a family that keeps its own, read and written
// under the library lock.
struct FamilyParams {
  virtual ~FamilyParams() = default;
};

struct Channel {
  Family family;
  uint64_t id = 0;
  AnyFn callback[kSlots] = {};
  void* user[kSlots] = {};
  bool started = false;
  bool replyPending = false;   // MC requests, user-transparent data
  bool pieces = false;         // JSON downloads: the text as it arrives
  int kind = 0, request = 0, reply = 0, dataType = 1, partMask = 0, utf8 = 0, elapse = 0;
  std::vector<std::string> devices;
  std::map<int, std::string> runDevices;      // running-state channel: applied list
  std::map<int, std::string> pendingDevices;  // running-state channel: list being edited
  std::string data;                           // user-transparent request, MC request body
  std::string op;                             // MC request operation
  std::string begin, end;                     // alarm query period
  int coordType = 0;                          // track-in-fence search: the area
  std::string longitudes, latitudes;
  bool internal = false;                      // an MC request without a caller's handle
  std::map<std::string, int64_t> numbers;     // task sessions: request parameters
  std::map<std::string, std::string> texts;
  std::shared_ptr<FamilyParams> params;
  std::shared_ptr<std::recursive_mutex> gate = std::make_shared<std::recursive_mutex>();
};

struct MCMessageData {
  int type = 0, result = 0, value0 = 0, value1 = 0;
  std::string idno, text0, text1, data;
};

class Session;

// A library-wide callback with its user pointer.
template <class Fn>
struct Registered {
  Fn callback = nullptr;
  void* user = nullptr;
};

class Library {
 public:
  static Library& Get();

  std::mutex mutex;  // guards everything below

  // Call record and scripted results. The record keeps the newest calls
  // only: a client that runs for days makes calls without end.
  static constexpr size_t kKeptCalls = 10000;
  std::deque<std::string> calls;
  struct Scripted { int result; int times; };
  std::map<std::string, Scripted> scripted;
  std::optional<int> TakeScripted(const std::string& call);

  // Channels.
  std::map<uint64_t, std::unique_ptr<Channel>> channels;
  uint64_t nextId = 0x10000;
  void* NewHandle(std::unique_ptr<Channel> channel);
  Channel* Find(void* handle, Family family);
  Channel* FindAny(void* handle);
  Channel* FindId(uint64_t id);

  // Login callbacks and what the getters answer without a session.
  Registered<FUNLoginMsgCB> login;
  Registered<FUNLoginMsgExCB> loginEx;
  Registered<FUNDeviceChangeCB> deviceChange;
  Registered<FUNMCMsgCB> mc;
  int hookUserId = 0, hookSvrVersion = 0;
  std::string hookSession, hookAccount;
  bool initialized = false;

  // The media server the platform named at the last login (port 0: none).
  std::string mediaHost;
  int mediaPort = 0;
  std::string mediaFingerprint;  // of the certificate that login's server showed

  // MC messages.
  std::map<uint64_t, std::unique_ptr<MCMessageData>> messages;
  void* NewMessage(MCMessageData data);
  MCMessageData* FindMessage(const void* message);

  // Settings of real sessions.
  std::string pinFile;
  bool wireCapture = false;
  std::vector<std::string> wire;
  std::vector<std::string> logLines;
  int reconnectDelayMs = 2000;
  int loginTimeoutMs = 15000;

  std::shared_ptr<Session> session;  // the current login, if any
  std::shared_ptr<Session> CurrentSession();
};

template <class... Args>
std::string CallLine(const char* name, const Args&... args) {
  std::ostringstream line;
  line << name;
  ((line << ' ' << args), ...);
  return line.str();
}

// Records the call; answers a scripted result when there is one.
template <class... Args>
std::optional<int> Enter(const char* name, const Args&... args) {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  lib.calls.push_back(CallLine(name, args...));
  if (lib.calls.size() > Library::kKeptCalls) lib.calls.pop_front();
  return lib.TakeScripted(name);
}

template <class Fn>
int Register(Registered<Fn> Library::*slot, void* user, Fn callback) {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  lib.*slot = {callback, user};
  return WIROX_OK;
}

// A copy of a library-wide callback, to call outside the lock.
template <class Fn>
Registered<Fn> Registration(Registered<Fn> Library::*slot) {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  return lib.*slot;
}

// Writes one line to the library's log (standard error, kept for tests).
void Log(const std::string& line);

// Calls a channel's callback in `slot` outside the library lock, unless the
// channel closes first; Close waits for a delivery in progress. `requireStarted`
// skips stopped channels. Returns false when nothing was called.
template <class Fn>
bool Deliver(uint64_t id, Slot slot, bool requireStarted, Fn&& call) {
  Library& lib = Library::Get();
  std::shared_ptr<std::recursive_mutex> gate;
  {
    std::lock_guard<std::mutex> lock(lib.mutex);
    Channel* channel = lib.FindId(id);
    if (channel == nullptr || channel->callback[slot] == nullptr || (requireStarted && !channel->started)) return false;
    gate = channel->gate;
  }
  std::lock_guard<std::recursive_mutex> inCallback(*gate);
  AnyFn callback;
  void* user;
  {
    std::lock_guard<std::mutex> lock(lib.mutex);
    Channel* channel = lib.FindId(id);
    if (channel == nullptr || channel->callback[slot] == nullptr || (requireStarted && !channel->started)) return false;
    callback = channel->callback[slot];
    user = channel->user[slot];
  }
  call(callback, user);
  return true;
}

inline uint64_t IdOf(void* handle) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)); }

}  // namespace wirox
