// Library life, login and the session getters: the C calls.
#include <algorithm>
#include <cstring>

#include "ChannelCalls.h"
#include "Session.h"
#include "wirox_media.h"

using namespace wirox;

namespace {

constexpr size_t kMaxLoginText = 256;

int FillText(char* buffer, int size, const std::string& text) {
  if (buffer == nullptr || size <= 0) return WIROX_ERR_ARGUMENT;
  std::memset(buffer, 0, static_cast<size_t>(size));
  std::memcpy(buffer, text.data(), std::min(text.size(), static_cast<size_t>(size) - 1));
  return WIROX_OK;
}

std::shared_ptr<Session> TakeSession() {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  return std::move(lib.session);
}

std::shared_ptr<Session> LoggedInSession() {
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  return lib.session && lib.session->LoggedIn() ? lib.session : nullptr;
}

}  // namespace

WIROX_API int WIROX_Initialize(int reserved) {
  if (auto scripted = Enter("WIROX_Initialize", reserved)) return *scripted;
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  lib.initialized = true;
  return WIROX_OK;
}

WIROX_API int WIROX_UnInitialize() {
  if (auto scripted = Enter("WIROX_UnInitialize")) return *scripted;
  if (auto session = TakeSession()) session->End();
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  lib.initialized = false;
  return WIROX_OK;
}

WIROX_API int WIROX_RegLoginMsg(void* user, FUNLoginMsgCB callback) {
  if (auto scripted = Enter("WIROX_RegLoginMsg")) return *scripted;
  return Register(&Library::login, user, callback);
}

WIROX_API int WIROX_RegLoginMsgEx(void* user, FUNLoginMsgExCB callback) {
  if (auto scripted = Enter("WIROX_RegLoginMsgEx")) return *scripted;
  return Register(&Library::loginEx, user, callback);
}

WIROX_API int WIROX_LoginDirSvr(const char* server, unsigned short port, const char* extra, const char* user,
                                const char* password, int flag) {
  // The password is never recorded.
  if (auto scripted = Enter("WIROX_LoginDirSvr", server != nullptr ? server : "", port,
                            user != nullptr ? user : "", flag)) {
    return *scripted;
  }
  if (server == nullptr || user == nullptr || password == nullptr || strnlen(server, kMaxLoginText) == kMaxLoginText ||
      strnlen(user, kMaxLoginText) == kMaxLoginText || strnlen(password, kMaxLoginText) == kMaxLoginText) {
    return WIROX_ERR_ARGUMENT;
  }
  if (auto previous = TakeSession()) previous->End();
  auto session = std::make_shared<Session>(LoginParams{server, port, user, password});
  {
    Library& lib = Library::Get();
    std::lock_guard<std::mutex> lock(lib.mutex);
    lib.session = session;
  }
  session->Begin();
  return WIROX_OK;
}

WIROX_API int WIROX_LogoutDirSvr() {
  if (auto scripted = Enter("WIROX_LogoutDirSvr")) return *scripted;
  if (auto session = TakeSession()) session->End();
  return WIROX_OK;
}

WIROX_API int WIROX_GetSvrVersion() {
  if (auto scripted = Enter("WIROX_GetSvrVersion")) return *scripted;
  if (auto session = LoggedInSession()) return session->SvrVersion();
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  return lib.hookSvrVersion;
}

WIROX_API int WIROX_GetUserId() {
  if (auto scripted = Enter("WIROX_GetUserId")) return *scripted;
  if (auto session = LoggedInSession()) return session->UserId();
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  return lib.hookUserId;
}

WIROX_API int WIROX_GetAccountName(char* buffer, int size) {
  if (auto scripted = Enter("WIROX_GetAccountName", size)) return *scripted;
  if (auto session = LoggedInSession()) return FillText(buffer, size, session->Account());
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  return FillText(buffer, size, lib.hookAccount);
}

WIROX_API int WIROX_GetSession(char* buffer, int size) {
  if (auto scripted = Enter("WIROX_GetSession", size)) return *scripted;
  if (auto session = LoggedInSession()) return FillText(buffer, size, session->Token());
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  return FillText(buffer, size, lib.hookSession);
}

// Asked by the media library for every stream it opens: not a call of the
// program's, so it is not recorded.
WIROX_API int WIROX_GetMediaSvr(char* host, int size, int* port) {
  if (host == nullptr || size <= 0 || port == nullptr) return WIROX_ERR_ARGUMENT;
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  if (lib.mediaPort == 0) return WIROX_ERR_NOT_LOGGED;
  if (lib.mediaHost.size() >= static_cast<size_t>(size)) return WIROX_ERR_ARGUMENT;
  *port = lib.mediaPort;
  return FillText(host, size, lib.mediaHost);
}

WIROX_API int WIROX_GetMediaPass(char* token, int tokenSize, char* fingerprint, int fingerprintSize) {
  if (token == nullptr || tokenSize <= 0 || fingerprint == nullptr || fingerprintSize <= 0) return WIROX_ERR_ARGUMENT;
  auto session = LoggedInSession();
  if (!session) return WIROX_ERR_NOT_LOGGED;
  const std::string live = session->Token();
  Library& lib = Library::Get();
  std::lock_guard<std::mutex> lock(lib.mutex);
  if (live.empty() || lib.mediaFingerprint.empty()) return WIROX_ERR_NOT_LOGGED;
  if (live.size() >= static_cast<size_t>(tokenSize) || lib.mediaFingerprint.size() >= static_cast<size_t>(fingerprintSize)) {
    return WIROX_ERR_ARGUMENT;
  }
  FillText(token, tokenSize, live);
  return FillText(fingerprint, fingerprintSize, lib.mediaFingerprint);
}

WIROX_API int WIROX_DEVDeviceChangeCB(void* user, FUNDeviceChangeCB callback) {
  if (auto scripted = Enter("WIROX_DEVDeviceChangeCB")) return *scripted;
  return Register(&Library::deviceChange, user, callback);
}

namespace wirox {

void NotifyLogin(int code, const void* data, int length) {
  const auto plain = Registration(&Library::login);
  const auto ex = Registration(&Library::loginEx);
  if (plain.callback != nullptr && code != WIROX_LOGIN_SERVER_STATUS) plain.callback(code, plain.user);
  if (ex.callback != nullptr) ex.callback(code, data, length, ex.user);
}

}  // namespace wirox
