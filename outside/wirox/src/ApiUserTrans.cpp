// User-transparent data: the C calls.
#include "ChannelCalls.h"
#include "FamilyCalls.h"
#include "Session.h"

using namespace wirox;

namespace {

constexpr int kMaxUserTransBytes = 4 * 1024 * 1024;

}  // namespace

WIROX_API int WIROX_OpenUserTransparent(void** handle) {
  if (auto scripted = Enter("WIROX_OpenUserTransparent"); scripted && *scripted != 0) return *scripted;
  return OpenChannel(handle, Family::UserTrans);
}

WIROX_API int WIROX_RegUserTransparentCB(void* handle, void* user, FUNUserTransCB callback) {
  return Call(Enter("WIROX_RegUserTransparentCB"),
              [&] { return SetCallback(handle, Family::UserTrans, kMain, user, Any(callback)); });
}

WIROX_API int WIROX_SetUserTransData(void* handle, const void* data, int length) {
  return Call(Enter("WIROX_SetUserTransData", length), [&] {
    if (length < 0 || length > kMaxUserTransBytes || (data == nullptr && length > 0)) {
      return static_cast<int>(WIROX_ERR_ARGUMENT);
    }
    return EditChannel(handle, Family::UserTrans, [&](Channel& channel) {
      channel.data.assign(static_cast<const char*>(data), static_cast<size_t>(length));
      return WIROX_OK;
    });
  });
}

WIROX_API int WIROX_StartUserTransparent(void* handle) {
  return Call(Enter("WIROX_StartUserTransparent"), [&] {
    std::shared_ptr<Session> session;
    int result = EditChannel(handle, Family::UserTrans, [&](Channel& channel) {
      session = Library::Get().CurrentSession();
      if (!session) channel.started = true;
      return WIROX_OK;
    });
    if (result != WIROX_OK || !session) return result;
    return session->StartUserTrans(IdOf(handle));
  });
}

WIROX_API int WIROX_StopUserTransparent(void* handle) {
  return Call(Enter("WIROX_StopUserTransparent"), [&] { return StopChannel(handle, Family::UserTrans); });
}

WIROX_API int WIROX_CloseUserTransparent(void* handle) {
  return Call(Enter("WIROX_CloseUserTransparent"), [&] { return CloseChannel(handle, Family::UserTrans); });
}
