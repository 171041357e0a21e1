// The client network library: vehicle-status channel and JSON downloads.
// Every call returns 0 on success. Callbacks run on the library's threads.
#pragma once

#include <cstdint>

#define WIROX_API extern "C" __attribute__((visibility("default")))

// One push of the vehicle-status channel: `count` 104-byte GPS state records
// and one online flag byte per record.
typedef void (*FUNVehiStatusCB)(const void* states, const uint8_t* online, int count, void* user);

// A JSON download result. Type 1 carries the JSON text of `length` bytes.
typedef void (*FUNJsonDownExCB)(int type, const char* json, int length, void* user);

enum { WIROX_JSON_DOWN_DATA = 1 };

WIROX_API int WIROX_VSOpenVehiStatus(void** handle);
WIROX_API int WIROX_VSSetStatusCB(void* handle, void* user, FUNVehiStatusCB callback);
WIROX_API int WIROX_VSSetUpdateVehiStatusElapse(void* handle, int milliseconds);
// `idnos` holds `count` entries of 32 bytes, each a zero-terminated device IDNO.
WIROX_API int WIROX_VSSetStatusDevice(void* handle, const char* idnos, int count);
WIROX_API int WIROX_VSStartVSChan(void* handle);
WIROX_API int WIROX_VSStopVSChan(void* handle);
WIROX_API int WIROX_VSCloseVehiStatus(void* handle);

WIROX_API int WIROX_JsonOpenDown(void** handle, int kind, int request, int reply);
WIROX_API int WIROX_JsonRegDownExCB(void* handle, void* user, FUNJsonDownExCB callback);
WIROX_API int WIROX_JsonStartDown(void* handle);
WIROX_API int WIROX_JsonStopDown(void* handle);
WIROX_API int WIROX_JsonCloseDown(void* handle);
