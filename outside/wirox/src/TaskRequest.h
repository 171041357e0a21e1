// Requests of the task families. Each travels as a command-channel request
// (`mc` with an op; body: a parameter object, then the request's records)
// whose reply a trampoline turns into what the caller registered: the MC
// message itself, a FUNCmdMsgCB code, or a session's records.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Library.h"
#include "WireHeader.h"

namespace wirox {

// A zero-terminated text shorter than `limit` bytes.
bool TextFits(const char* text, size_t limit);
// `count` IDNO slots of 32 bytes, copied; false for a bad count or null.
bool CopySlots(const char* idnos, int count, std::string* slots);
// Runs `work` unless the test hook scripted a result for the call.
template <class Work>
int Scripted(std::optional<int> scripted, Work&& work) {
  return scripted ? *scripted : work();
}

// A task request's body: `params` on one line, then `records`.
std::string TaskBody(const wiroxwire::WireHeader& params, std::string_view records = {});

// Both fail with WIROX_ERR_NOT_LOGGED without a session and then write a
// null handle. `request` may be null: the library releases the request
// after its answer.
int SendMessageTask(const char* op, std::string body, void* user, FUNMCMsgCB callback, void** request);
int SendCodeTask(const char* op, std::string body, void* user, FUNCmdMsgCB callback, void** request);

// A session's request carries its channel's numbers and texts; a new start
// or a stop drops the answer of the request before it.
int StartTaskSession(void* handle, Family family, const char* op);
int StopTaskSession(void* handle, Family family);
int CloseTaskSession(void* handle, Family family);

}  // namespace wirox

// The C calls of a task session, one line each.
#define WX_TASK_OPEN(fn, family) \
  WIROX_API int fn(void** handle) { return Scripted(Enter(#fn), [&] { return OpenChannel(handle, family); }); }
#define WX_TASK_REG(fn, family, slot, Type) \
  WIROX_API int fn(void* handle, void* user, Type callback) { \
    return Scripted(Enter(#fn), [&] { return SetCallback(handle, family, slot, user, Any(callback)); }); \
  }
#define WX_TASK_START(fn, family, op) \
  WIROX_API int fn(void* handle) { return Scripted(Enter(#fn), [&] { return StartTaskSession(handle, family, op); }); }
#define WX_TASK_STOP(fn, family) \
  WIROX_API int fn(void* handle) { return Scripted(Enter(#fn), [&] { return StopTaskSession(handle, family); }); }
#define WX_TASK_CLOSE(fn, family) \
  WIROX_API int fn(void* handle) { return Scripted(Enter(#fn), [&] { return CloseTaskSession(handle, family); }); }
