// The command (MC) channel: requests, replies and message accessors.
#include <cstring>

#include "ChannelCalls.h"
#include "Session.h"

using namespace wirox;

namespace {

constexpr size_t kMaxIdno = 64;
constexpr size_t kMaxPassword = 256;

bool TextOk(const char* text, size_t limit) { return text != nullptr && strnlen(text, limit) < limit; }

// Opens a request and sends it when a session is there. `request` may be
// null: the request is then released by the library after its reply.
int Request(const std::string& op, std::string body, void* user, FUNMCMsgCB callback, void** request) {
  void* handle = nullptr;
  OpenChannel(&handle, Family::MCRequest, [&](Channel& channel) {
    channel.op = op;
    channel.data = std::move(body);
    channel.user[kMain] = user;
    channel.callback[kMain] = Any(callback);
    channel.started = true;
    channel.replyPending = callback != nullptr;
    channel.internal = request == nullptr;
  });
  if (request != nullptr) *request = handle;
  std::shared_ptr<Session> session;
  {
    Library& lib = Library::Get();
    std::lock_guard<std::mutex> lock(lib.mutex);
    session = lib.CurrentSession();
  }
  if (session) session->SendMC(IdOf(handle));
  return WIROX_OK;
}

std::string Field(const char* name, const std::string& value) { return std::string(name) + "=" + value + "\n"; }

}  // namespace

WIROX_API int WIROX_MCStartWork() {
  if (auto scripted = Enter("WIROX_MCStartWork")) return *scripted;
  return WIROX_OK;
}

WIROX_API int WIROX_MCStopWork() {
  if (auto scripted = Enter("WIROX_MCStopWork")) return *scripted;
  return WIROX_OK;
}

WIROX_API int WIROX_MCRegMsgCB(void* user, FUNMCMsgCB callback) {
  if (auto scripted = Enter("WIROX_MCRegMsgCB")) return *scripted;
  return Register(&Library::mc, user, callback);
}

WIROX_API int WIROX_MCReleaseHandle(void* request) {
  if (auto scripted = Enter("WIROX_MCReleaseHandle")) return *scripted;
  return CloseChannel(request, Family::MCRequest);
}

WIROX_API int WIROX_MCReleaseMsg(void* message) {
  if (auto scripted = Enter("WIROX_MCReleaseMsg")) return *scripted;
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  return lib.messages.erase(IdOf(message)) == 1 ? WIROX_OK : WIROX_ERR_HANDLE;
}

WIROX_API int WIROX_MCChangeUsrPwd(const char* oldPassword, const char* newPassword, void* user, FUNMCMsgCB callback,
                                   void** request) {
  if (auto scripted = Enter("WIROX_MCChangeUsrPwd")) return *scripted;
  if (!TextOk(oldPassword, kMaxPassword) || !TextOk(newPassword, kMaxPassword) || request == nullptr) {
    return WIROX_ERR_ARGUMENT;
  }
  // The passwords stay in the request until the session has turned them
  // into a proof and a verifier; they never go to the server.
  return Request("change-pwd", std::string(oldPassword) + '\0' + newPassword, user, callback, request);
}

WIROX_API int WIROX_MCJT809Business(const void* record, void* user, FUNMCMsgCB callback, void** request) {
  if (auto scripted = Enter("WIROX_MCJT809Business")) return *scripted;
  if (record == nullptr || request == nullptr) return WIROX_ERR_ARGUMENT;
  return Request("jt809", std::string(static_cast<const char*>(record), 580), user, callback, request);
}

WIROX_API int WIROX_MCSendCtrl(const char* idno, int code, const char* parameter, const char* password) {
  if (auto scripted = Enter("WIROX_MCSendCtrl", idno != nullptr ? idno : "", code)) return *scripted;
  if (!TextOk(idno, kMaxIdno) || !TextOk(parameter, 4096) || !TextOk(password, kMaxPassword)) {
    return WIROX_ERR_ARGUMENT;
  }
  return Request("ctrl",
                 Field("idno", idno) + Field("code", std::to_string(code)) + Field("parameter", parameter) +
                     Field("password", password),
                 nullptr, nullptr, nullptr);
}

WIROX_API int WIROX_MCSetGpsInterval(const char* idno, int enable, int reserved, int seconds, int mode) {
  if (auto scripted = Enter("WIROX_MCSetGpsInterval", idno != nullptr ? idno : "", enable, reserved, seconds, mode)) {
    return *scripted;
  }
  if (!TextOk(idno, kMaxIdno)) return WIROX_ERR_ARGUMENT;
  return Request("gps-interval",
                 Field("idno", idno) + Field("enable", std::to_string(enable)) +
                     Field("reserved", std::to_string(reserved)) + Field("seconds", std::to_string(seconds)) +
                     Field("mode", std::to_string(mode)),
                 nullptr, nullptr, nullptr);
}

WIROX_API int WIROX_MCReadDevStatus(const char* idno, void* user, FUNMCMsgCB callback) {
  if (auto scripted = Enter("WIROX_MCReadDevStatus", idno != nullptr ? idno : "")) return *scripted;
  if (!TextOk(idno, kMaxIdno)) return WIROX_ERR_ARGUMENT;
  return Request("dev-status", Field("idno", idno), user, callback, nullptr);
}

WIROX_API int WIROX_MCSetDevFixGPS(const void* record, void* user, FUNMCMsgCB callback, void** request) {
  if (auto scripted = Enter("WIROX_MCSetDevFixGPS")) return *scripted;
  if (record == nullptr || request == nullptr) return WIROX_ERR_ARGUMENT;
  return Request("fix-gps", std::string(static_cast<const char*>(record), 44), user, callback, request);
}

namespace {

template <class T, class Read>
T ReadMessage(const void* message, T fallback, Read&& read) {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  MCMessageData* data = lib.FindMessage(message);
  return data != nullptr ? read(*data) : fallback;
}

}  // namespace

WIROX_API int WIROX_MCMsgGetType(const void* message) {
  return ReadMessage(message, 0, [](MCMessageData& data) { return data.type; });
}

WIROX_API int WIROX_MCMsgGetResult(const void* message) {
  return ReadMessage(message, 0, [](MCMessageData& data) { return data.result; });
}

WIROX_API const char* WIROX_MCMsgGetIdno(const void* message) {
  return ReadMessage<const char*>(message, nullptr, [](MCMessageData& data) { return data.idno.c_str(); });
}

WIROX_API int WIROX_MCMsgGetValue(const void* message, int index) {
  return ReadMessage(message, 0, [&](MCMessageData& data) { return index == 0 ? data.value0 : index == 1 ? data.value1 : 0; });
}

WIROX_API const char* WIROX_MCMsgGetText(const void* message, int index) {
  return ReadMessage<const char*>(message, nullptr, [&](MCMessageData& data) -> const char* {
    return index == 0 ? data.text0.c_str() : index == 1 ? data.text1.c_str() : nullptr;
  });
}

WIROX_API const void* WIROX_MCMsgGetData(const void* message, int* length) {
  return ReadMessage<const void*>(message, nullptr, [&](MCMessageData& data) -> const void* {
    if (length != nullptr) *length = static_cast<int>(data.data.size());
    return data.data.empty() ? nullptr : data.data.data();
  });
}
