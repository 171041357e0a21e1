// The steps every channel call shares: open, register a callback, start,
// stop, close, set devices. Each takes the library lock itself and tells the
// session what changed.
#pragma once

#include <functional>

#include "Library.h"
#include "Session.h"

namespace wirox {

int OpenChannel(void** handle, Family family, const std::function<void(Channel&)>& init = {});
int SetCallback(void* handle, Family family, Slot slot, void* user, AnyFn callback);
int StartChannel(void* handle, Family family);
int StopChannel(void* handle, Family family);
int CloseChannel(void* handle, Family family);
int SetDevices(void* handle, Family family, const char* idnos, int count);
// Changes a channel under the lock; WIROX_ERR_HANDLE when it is not open.
int EditChannel(void* handle, Family family, const std::function<int(Channel&)>& edit);
void TellSession(uint64_t id, ChannelEvent event);

template <class F>
AnyFn Any(F callback) {
  return reinterpret_cast<AnyFn>(callback);
}

}  // namespace wirox

namespace wirox {

// Hands a message to the reply callback of a request that awaits one (once)
// or to the WIROX_MCRegMsgCB callback. A message nobody takes is released.
bool DeliverMCReply(uint64_t requestId, void* message);
bool DeliverMCMsg(void* message);

}  // namespace wirox
