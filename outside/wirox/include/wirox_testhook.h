// Test hook of the client network library: records every call, lets a test
// script any call's result and deliver pushes, records and messages to the
// callbacks of open handles on a library thread, with or without a server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#define WIROX_HOOK_API __attribute__((visibility("default")))

namespace wiroxhook {

// Each call as its name followed by its non-handle, non-pointer arguments,
// blank-separated, e.g. "WIROX_JsonOpenDown 2 96 97". Passwords are never
// recorded. The newest 10,000 calls are kept.
WIROX_HOOK_API std::vector<std::string> Calls();
WIROX_HOOK_API void ClearCalls();

// From now on the named call (e.g. "WIROX_StartUserTransparent") returns
// `result` and does nothing else, `times` times (-1: until cleared). A scripted
// open call returning 0 still opens its handle.
WIROX_HOOK_API void SetResult(const std::string& call, int result, int times = -1);
WIROX_HOOK_API void ClearResults();

// What the getters answer while no real session is logged in.
WIROX_HOOK_API void SetLoginInfo(int userId, int svrVersion, const std::string& session, const std::string& account);

// The devices last given to a handle (status, subscription, running-state,
// alarm channels), one IDNO per entry.
WIROX_HOOK_API std::vector<std::string> StatusDevices(void* handle);

// Open handles of one family, newest last. Families: "VS", "JsonDown",
// "AppInfo", "UserInfo", "DevDown", "ArmShield", "MapTab", "DevStatus",
// "DriveStatus", "Subscribe", "VR", "VA", "UserTrans", "AlarmQuery", "MCRequest",
// "TrackFence", "Track", "Upload", "SetDevCfg", "DevTransfer", "GetDevCfg".
WIROX_HOOK_API std::vector<void*> OpenHandles(const std::string& family);
WIROX_HOOK_API std::vector<void*> OpenStatusChannels();  // "VS"
WIROX_HOOK_API std::vector<void*> OpenJsonDowns();       // "JsonDown"
WIROX_HOOK_API int HandleCount();
// Login sessions still in memory; none once every login has been ended.
WIROX_HOOK_API int LiveSessions();

// The arguments a handle was opened or set with.
struct HandleInfo {
  std::string family;
  int kind = 0;         // JSON download kind, subscription kind, map-tab Ex flag
  int request = 0;      // JSON download request code
  int reply = 0;        // JSON download reply code
  int dataType = 0;     // subscription data type
  int partMask = 0;     // user-information parts
  int utf8 = 0;         // DEVSetCharEx
  bool started = false;
  std::string data;     // user-transparent data, MC request body
};
WIROX_HOOK_API bool GetHandleInfo(void* handle, HandleInfo* info);

// Delivery to the callbacks of an open handle, on a library thread; each
// returns when the callback has returned. False when the handle is not open,
// not started (where it has a start) or has no such callback.
WIROX_HOOK_API bool PushVehicleStatus(void* handle, const void* states, const uint8_t* online, int count);
WIROX_HOOK_API bool PushJsonDown(void* handle, int type, const std::string& json);
// Record callbacks: app information, device list, alarm shields, map tabs,
// record-form status, drive status, running state (type ignored).
WIROX_HOOK_API bool PushRecord(void* handle, int type, const void* record);
WIROX_HOOK_API bool PushUserInfo(void* handle, int type, unsigned part, const void* record);
WIROX_HOOK_API bool PushSubscribe(void* handle, const void* data, int length);
WIROX_HOOK_API bool PushStateEx(void* handle, const void* record);
// Vehicle-alarm channel and alarm-query data.
WIROX_HOOK_API bool PushAlarm(void* handle, const void* record, int length);
WIROX_HOOK_API bool PushUserTrans(void* handle, int type, const std::string& data);
// Query messages of the alarm query and the track-in-fence search.
WIROX_HOOK_API bool PushQueryMsg(void* handle, int code, int parameter);
// One 60-byte track-in-fence record.
WIROX_HOOK_API bool PushTrackFence(void* handle, const void* record);
WIROX_HOOK_API bool PushQueryCount(void* handle, int count);
// Both login callbacks (when registered).
WIROX_HOOK_API bool PushLoginMsg(int code, const std::string& data = std::string());
WIROX_HOOK_API bool PushDeviceChange(int code);

// MC messages: made here, owned by the library until released.
struct MCMessage {
  int type = 0;
  int result = 0;
  std::string idno;
  int value0 = 0;
  int value1 = 0;
  std::string text0;
  std::string text1;
  std::string data;
};
WIROX_HOOK_API void* MakeMCMessage(const MCMessage& message);
// To the reply callback of an open request (once; the request then has no
// reply pending) or to the WIROX_MCRegMsgCB callback.
WIROX_HOOK_API bool PushMCReply(void* request, void* message);
WIROX_HOOK_API bool PushMCMsg(void* message);
// Messages made or received and not yet released.
WIROX_HOOK_API int LiveMCMessages();

// Real sessions. The pin file (default "$XDG_CONFIG_HOME/qorvi/wirox-pins")
// and the wire capture: every decoded message the session sent or received,
// prefixed "> " or "< ".
WIROX_HOOK_API void SetPinFile(const std::string& path);
WIROX_HOOK_API void SetWireCapture(bool on);
WIROX_HOOK_API std::vector<std::string> WireMessages();
// Every line the library wrote to its log.
WIROX_HOOK_API std::vector<std::string> LogLines();
// Delay before reconnecting after a lost connection (default 2000 ms); it
// doubles after each failed try, up to 16 times.
WIROX_HOOK_API void SetReconnectDelay(int milliseconds);
// How long a login may take before it counts as failed (default 15000 ms).
WIROX_HOOK_API void SetLoginTimeout(int milliseconds);
// Drops the connection as a pulled cable would (the session reconnects).
WIROX_HOOK_API bool DropConnection();

}  // namespace wiroxhook
