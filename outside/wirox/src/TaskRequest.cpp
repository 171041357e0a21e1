/*
 * Sends task requests to the server and turns their replies into the callbacks that callers
 * registered. SendTask opens an MCRequest channel whose main callback is a trampoline and whose
 * second slot holds the caller's callback and user pointer. When the reply arrives, the trampoline
 * copies what it needs through TakeAnswer under the library lock and calls out after releasing it.
 * Sessions add one step: PendingSessions ties a session channel to its request, and an answer that
 * no longer matches that entry is dropped, which is how a stop or restart silences an earlier
 * request.
 */
#include "TaskRequest.h"

#include <cstring>
#include <functional>
#include <vector>

#include "ChannelCalls.h"
#include "Session.h"
#include "TaskReply.h"
#include "WireFrame.h"

namespace wirox {

namespace {

// Session channel to its request in flight; guarded by the library lock.
std::map<uint64_t, uint64_t>& PendingSessions() {
  // Allocated once and not destroyed, so the map stays usable for a thread that still runs while
  // static objects are torn down.
  static auto* pending = new std::map<uint64_t, uint64_t>();
  return *pending;
}

// What a trampoline reads of a reply, taken under the lock.
struct Answer {
  int type = 0, result = 0, value0 = 0;
  std::string data;
  std::string op;
  AnyFn callback = nullptr;
  void* user = nullptr;
};

bool RepliesWithText(const std::string& op) { return op == "text" || op == "dispatch" || op == "port-data"; }

// `self` is the request channel's own handle, which SendTask stores as the trampoline's user
// pointer. If that channel has been closed, the callback stays null and the op empty. With
// `release` the message leaves the library's table here, so the caller must work from the copy and
// not touch `message` again.
Answer TakeAnswer(void* message, void* self, bool release) {
  Answer answer;
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  if (Channel* channel = lib.FindId(IdOf(self))) {
    answer.op = channel->op;
    answer.callback = channel->callback[kSecond];
    answer.user = channel->user[kSecond];
  }
  if (MCMessageData* data = lib.FindMessage(message)) {
    answer.type = data->type;
    // A reply that is not a success never yields 0: a failure type that carries result 0 becomes
    // -1, so the trampolines can test the result alone.
    answer.result = data->type == WIROX_MC_REPLY_SUCCESS ? 0 : (data->result != 0 ? data->result : -1);
    answer.value0 = data->value0;
    answer.data = data->data;
    // A device's reply text travels as the body; callers read it as text 0.
    if (RepliesWithText(answer.op) && data->text0.empty()) data->text0 = TaskReply::Text(data->data);
  }
  if (release) lib.messages.erase(IdOf(message));
  return answer;
}

// The message stays in the table while the callback runs and afterwards, because the callback
// receives the handle itself. With no callback nobody would take it over, so it is released here.
void MessageTrampoline(void* message, void* self) {
  Answer answer = TakeAnswer(message, self, false);
  if (answer.callback == nullptr) {
    WIROX_MCReleaseMsg(message);
    return;
  }
  reinterpret_cast<FUNMCMsgCB>(answer.callback)(message, answer.user);
}

// The message is already released when the callback runs. Pointers passed as the parameter lead
// into locals of this function, so a callback must copy what it wants to keep.
void CodeTrampoline(void* message, void* self) {
  const Answer answer = TakeAnswer(message, self, true);
  if (answer.callback == nullptr) return;
  auto call = [&](int code, intptr_t parameter) {
    reinterpret_cast<FUNCmdMsgCB>(answer.callback)(code, parameter, answer.user);
  };
  if (answer.op == "del-ofl-files") {
    // The server's outcome as text; a request lost on the way fails.
    if (answer.result < 0) return call(WIROX_CMD_FAILED, answer.result);
    // A positive result is data here, not an error: a reply of a failure type with result 3
    // reaches the callback as WIROX_CMD_DATA with the text "3", and a success as "0".
    const std::string text = std::to_string(answer.result);
    return call(WIROX_CMD_DATA, reinterpret_cast<intptr_t>(text.c_str()));
  }
  if (answer.result != 0) return call(WIROX_CMD_FAILED, answer.result);
  if (answer.op == "ftp-query") {
    if (!TaskReply::FtpList(answer.data)) {
      Log("an FTP task list could not be read");
      return call(WIROX_CMD_FAILED, -1);
    }
    return call(WIROX_CMD_DATA, reinterpret_cast<intptr_t>(answer.data.data()));
  }
  if (answer.op == "ftp-add") return call(WIROX_CMD_SUCCESS, answer.value0);
  // There is no return here: the value goes out as WIROX_CMD_DATA and the shared WIROX_CMD_SUCCESS
  // at the end follows it.
  if (answer.op == "map-line") call(WIROX_CMD_DATA, answer.value0);
  if (answer.op == "map-markers") {
    std::vector<int32_t> ids;
    // The expected count comes from the body itself, so the check refuses a size that is no
    // multiple of 4: 10 bytes give 2 ids, which need 8. An empty body passes that check and is
    // caught by ids.empty().
    if (!TaskReply::Ids(answer.data, answer.data.size() / 4, &ids) || ids.empty()) {
      Log("the ids of a map request could not be read");
      return call(WIROX_CMD_FAILED, -1);
    }
    for (int32_t id : ids) call(WIROX_CMD_DATA, id);
  }
  call(WIROX_CMD_SUCCESS, 0);
}

// The 0 for other families makes TaskReply::Records refuse the reply, so a family without an entry
// here ends in FailSession.
size_t RecordSize(Family family) {
  switch (family) {
    case Family::OflFile: return WIROX_OFL_FILE_RECORD_SIZE;
    case Family::OflTask: return WIROX_OFL_TASK_RECORD_SIZE;
    case Family::DevFence: return WIROX_DEV_FENCE_RECORD_SIZE;
    case Family::OilTable: return WIROX_OIL_RECORD_SIZE;
    case Family::DloadQuery: return WIROX_DLOAD_TASK_RECORD_SIZE;
    default: return 0;
  }
}

// The DloadQuery callback takes the result code; the typed-data callback has no argument for it,
// so the code is lost for the other families.
void FailSession(uint64_t id, Family family, int result) {
  if (family == Family::DloadQuery) {
    Deliver(id, kMain, true, [&](AnyFn cb, void* user) {
      reinterpret_cast<FUNQueryMsgCB>(cb)(WIROX_QUERY_FAILED, result, user);
    });
    return;
  }
  Deliver(id, kMain, true, [](AnyFn cb, void* user) {
    reinterpret_cast<FUNTypedDataCB>(cb)(WIROX_DOWN_FAILED, nullptr, user);
  });
}

// The whole reply is checked before the first callback, so a session gets either a failure alone
// or its records followed by the finish code. DloadQuery spreads this over three slots: the count
// first, then the records, then the closing message.
void DeliverSession(uint64_t id, Family family, const Answer& answer) {
  std::vector<std::string_view> records;
  if (answer.result != 0) return FailSession(id, family, answer.result);
  if (!TaskReply::Records(answer.data, RecordSize(family), &records)) {
    Log(std::string("a ") + FamilyName(family) + " reply could not be read");
    return FailSession(id, family, -1);
  }
  if (family == Family::DloadQuery) {
    // This count is the reply's value0, not the number of records in the body.
    Deliver(id, kThird, true, [&](AnyFn cb, void* user) { reinterpret_cast<FUNQueryCountCB>(cb)(answer.value0, user); });
    for (std::string_view record : records) {
      Deliver(id, kSecond, true, [&](AnyFn cb, void* user) { reinterpret_cast<FUNRecordDataCB>(cb)(record.data(), user); });
    }
    Deliver(id, kMain, true, [](AnyFn cb, void* user) {
      reinterpret_cast<FUNQueryMsgCB>(cb)(WIROX_QUERY_FINISHED, 0, user);
    });
    return;
  }
  for (std::string_view record : records) {
    Deliver(id, kMain, true, [&](AnyFn cb, void* user) {
      reinterpret_cast<FUNTypedDataCB>(cb)(WIROX_DOWN_DATA, record.data(), user);
    });
  }
  Deliver(id, kMain, true, [](AnyFn cb, void* user) {
    reinterpret_cast<FUNTypedDataCB>(cb)(WIROX_DOWN_FINISHED, nullptr, user);
  });
}

// SendTask was given the session's handle as user pointer, so answer.user names the session this
// reply belongs to.
void SessionTrampoline(void* message, void* self) {
  Answer answer = TakeAnswer(message, self, true);
  const uint64_t session = IdOf(answer.user);
  Family family;
  {
    Library& lib = Library::Get();
    std::lock_guard<std::mutex> lock(lib.mutex);
    auto pending = PendingSessions().find(session);
    Channel* channel = lib.FindId(session);
    // After a restart the entry names the newer request, so a late answer of the older one fails
    // the comparison with `self` and is dropped. The entry is erased before delivery, since this
    // request is no longer in flight when the callbacks run.
    if (pending == PendingSessions().end() || pending->second != IdOf(self) || channel == nullptr) return;
    PendingSessions().erase(pending);
    family = channel->family;
  }
  DeliverSession(session, family, answer);
}

std::shared_ptr<Session> CurrentSession() {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  return lib.CurrentSession();
}

// Opens the request channel; its own callback is the trampoline, the
// caller's sits in the second slot.
int SendTask(const char* op, std::string body, FUNMCMsgCB trampoline, void* user, AnyFn callback, void** request,
             const std::function<void(void*)>& beforeSend = {}) {
  // The shared pointer keeps the session alive until SendMC returns, even if the library switches
  // to another one meanwhile.
  std::shared_ptr<Session> session = CurrentSession();
  if (!session) {
    if (request != nullptr) *request = nullptr;
    return WIROX_ERR_NOT_LOGGED;
  }
  void* handle = nullptr;
  OpenChannel(&handle, Family::MCRequest, [&](Channel& channel) {
    channel.op = op;
    channel.data = std::move(body);
    channel.callback[kMain] = Any(trampoline);
    channel.callback[kSecond] = callback;
    channel.user[kSecond] = user;
    channel.started = true;
    channel.replyPending = true;
    channel.internal = request == nullptr;
  });
  // The handle exists once OpenChannel has returned, so it is stored in a second step. This must
  // happen before the send, because the trampoline finds its channel through it.
  EditChannel(handle, Family::MCRequest, [&](Channel& channel) {
    channel.user[kMain] = handle;
    return WIROX_OK;
  });
  // Both the caller's handle and the beforeSend work come before SendMC: a reply can arrive on
  // another thread at once, and SessionTrampoline would discard it if the pending entry were not
  // there yet.
  if (request != nullptr) *request = handle;
  if (beforeSend) beforeSend(handle);
  session->SendMC(IdOf(handle));
  return WIROX_OK;
}

// Drops the session's request in flight, if any.
void DropPending(uint64_t session) {
  uint64_t request = 0;
  {
    Library& lib = Library::Get();
    std::lock_guard<std::mutex> lock(lib.mutex);
    auto pending = PendingSessions().find(session);
    if (pending == PendingSessions().end()) return;
    request = pending->second;
    // Removing the entry before the request is closed means that an answer already on its way
    // finds no match in SessionTrampoline.
    PendingSessions().erase(pending);
  }
  CloseChannel(reinterpret_cast<void*>(static_cast<uintptr_t>(request)), Family::MCRequest);
}

}  // namespace

// strnlen looks at no more than `limit` bytes, so an unterminated text is refused without reading
// on. With a limit of 32, 31 characters pass and 32 do not.
bool TextFits(const char* text, size_t limit) { return text != nullptr && strnlen(text, limit) < limit; }

bool CopySlots(const char* idnos, int count, std::string* slots) {
  if (count < 0 || count > 100000 || (idnos == nullptr && count > 0)) return false;
  // The slots are copied as raw bytes, zeros included: 2 slots make 64 bytes. A null pointer gets
  // this far with count 0 and gives an empty string.
  slots->assign(idnos != nullptr ? idnos : "", static_cast<size_t>(count) * WIROX_IDNO_SLOT);
  return true;
}

std::string TaskBody(const wiroxwire::WireHeader& params, std::string_view records) {
  return wiroxwire::WireFrame::Encode(params.Value(), records);
}

int SendMessageTask(const char* op, std::string body, void* user, FUNMCMsgCB callback, void** request) {
  return SendTask(op, std::move(body), MessageTrampoline, user, Any(callback), request);
}

int SendCodeTask(const char* op, std::string body, void* user, FUNCmdMsgCB callback, void** request) {
  return SendTask(op, std::move(body), CodeTrampoline, user, Any(callback), request);
}

// The order matters: the channel's parameters are copied while it is being edited, then the
// earlier request is dropped, and then the new one is sent. A handle that EditChannel refuses
// returns early and leaves the pending requests alone.
int StartTaskSession(void* handle, Family family, const char* op) {
  wiroxwire::WireHeader params(op);
  int result = EditChannel(handle, family, [&](Channel& channel) {
    channel.started = true;
    for (const auto& [name, value] : channel.numbers) params.Set(name.c_str(), value);
    for (const auto& [name, value] : channel.texts) params.Set(name.c_str(), value);
    return WIROX_OK;
  });
  if (result != WIROX_OK) return result;
  const uint64_t session = IdOf(handle);
  DropPending(session);
  // The request is the library's: released after its answer, or on a stop.
  result = SendTask(op, TaskBody(params), SessionTrampoline, handle, nullptr, nullptr, [&](void* request) {
    Library& lib = Library::Get();
    std::lock_guard<std::mutex> lock(lib.mutex);
    PendingSessions()[session] = IdOf(request);
  });
  if (result != WIROX_OK) {
    // Nothing was sent, so the started mark set above is taken back.
    EditChannel(handle, family, [](Channel& channel) {
      channel.started = false;
      return WIROX_OK;
    });
  }
  return result;
}

// Returns once a callback in progress on the library's thread has returned,
// so nothing arrives after the stop.
int StopTaskSession(void* handle, Family family) {
  std::shared_ptr<std::recursive_mutex> gate;
  int result = EditChannel(handle, family, [&](Channel& channel) {
    channel.started = false;
    // Holding a share of the gate keeps the mutex alive for the wait below even if the channel is
    // closed in between.
    gate = channel.gate;
    return WIROX_OK;
  });
  if (result != WIROX_OK) return result;
  DropPending(IdOf(handle));
  // The wait comes last, after the started mark and the pending entry are gone, so what it waits
  // for is the final delivery. The mutex is recursive, so a callback that stops its own session on
  // the delivering thread does not block itself.
  std::lock_guard<std::recursive_mutex> wait(*gate);
  return WIROX_OK;
}

int CloseTaskSession(void* handle, Family family) {
  // Any failure of the stop is reported as a bad handle, and the channel is then not closed.
  if (StopTaskSession(handle, family) != WIROX_OK) return WIROX_ERR_HANDLE;
  return CloseChannel(handle, family);
}

}  // namespace wirox
