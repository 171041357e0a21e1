// Test hook of the client network library: records every call and lets a
// test push status records and JSON texts, delivered on a library thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#define WIROX_HOOK_API __attribute__((visibility("default")))

namespace wiroxhook {

// Each call as its name followed by its non-handle arguments, blank-separated,
// e.g. "WIROX_JsonOpenDown 2 96 97".
WIROX_HOOK_API std::vector<std::string> Calls();
WIROX_HOOK_API void ClearCalls();

// The status devices last given to a channel, one IDNO per entry.
WIROX_HOOK_API std::vector<std::string> StatusDevices(void* handle);

// The handles that are open now, newest last.
WIROX_HOOK_API std::vector<void*> OpenStatusChannels();
WIROX_HOOK_API std::vector<void*> OpenJsonDowns();

// Delivers a push to the channel's callback on a library thread and returns
// when the callback has returned. False when the handle is not open, not
// started or has no callback.
WIROX_HOOK_API bool PushVehicleStatus(void* handle, const void* states, const uint8_t* online, int count);
WIROX_HOOK_API bool PushJsonDown(void* handle, int type, const std::string& json);

}  // namespace wiroxhook
