// The client network library: one session with the platform's directory
// server, the after-login downloads, the status channels and subscriptions,
// user-transparent data, the command (MC) channel and the alarm queries.
//
// Every call returns 0 on success and a negative WIROX_ERR_ code otherwise.
// Handles are opaque: a call on a closed or foreign handle (0 included)
// returns WIROX_ERR_HANDLE and touches nothing. Callbacks run on the
// library's threads, never on the caller's; a record handed to a callback is
// valid during the call only.
#pragma once

#include <cstdint>

#define WIROX_API extern "C" __attribute__((visibility("default")))

enum {
  WIROX_OK = 0,
  WIROX_ERR_HANDLE = -1,      // closed, foreign or null handle
  WIROX_ERR_ARGUMENT = -2,    // null pointer, negative count, over-long text
  WIROX_ERR_NOT_LOGGED = -3,  // the call needs a session
  WIROX_ERR_STATE = -4,       // not initialised, already started, ...
  WIROX_ERR_REFUSED = -5,     // the server refused the request
};

// ---------------------------------------------------------------------------
// Library and login

// Login results and session events, delivered through the login callbacks.
enum {
  WIROX_LOGIN_SUCCESS = 0,           // logged in; after login: connected again
  WIROX_LOGIN_NET_FAILED = 1,        // server unreachable, TLS failed, pin refused
  WIROX_LOGIN_CONNECTING = 2,        // before login: still connecting; after login: disconnected
  WIROX_LOGIN_USER_ERROR = 3,        // unknown user or wrong password
  WIROX_LOGIN_PASSWORD_ERROR = 4,
  WIROX_LOGIN_EXPIRED = 5,           // account expired; after login: session ended for that reason
  WIROX_LOGIN_USER_UNKNOWN = 6,
  WIROX_LOGIN_SERVER_ERROR = 7,
  WIROX_LOGIN_DISABLED = 8,
  WIROX_LOGIN_ELSEWHERE = 9,         // logged in elsewhere
  WIROX_LOGIN_DELETED = 10,
  WIROX_LOGIN_PROTOCOL = 11,         // the server speaks another protocol version
  WIROX_LOGIN_TIMEOUT = 12,
  WIROX_LOGIN_NET_13 = 13,
  WIROX_LOGIN_NET_14 = 14,
  WIROX_LOGIN_CLIENT_TOO_OLD = 15,
  WIROX_LOGIN_SERVER_STATUS = 16,    // periodic server status; data = WIROX_SERVER_STATUS
};

#pragma pack(push, 1)
// The data of login code 16.
struct WIROX_SERVER_STATUS {
  char szName[40];
  int32_t nMemory1Mb;
  int32_t nMemory2Mb;
  uint16_t usLoadPermille;
  uint8_t ucState;
  uint8_t ucReserve;
};
#pragma pack(pop)
static_assert(sizeof(WIROX_SERVER_STATUS) == 52);

typedef void (*FUNLoginMsgCB)(int code, void* user);
typedef void (*FUNLoginMsgExCB)(int code, const void* data, int length, void* user);

WIROX_API int WIROX_Initialize(int reserved);
WIROX_API int WIROX_UnInitialize();
// A null callback detaches. Both callbacks receive every session state code;
// the server status report (code 16) carries data and goes to the Ex callback only.
WIROX_API int WIROX_RegLoginMsg(void* user, FUNLoginMsgCB callback);
WIROX_API int WIROX_RegLoginMsgEx(void* user, FUNLoginMsgExCB callback);
// Starts a login; its outcome arrives through the login callbacks. Texts are
// narrow; `extra` is unused; `flag` is 1.
WIROX_API int WIROX_LoginDirSvr(const char* server, unsigned short port, const char* extra,
                                const char* user, const char* password, int flag);
WIROX_API int WIROX_LogoutDirSvr();
// Server version kind (2 = version-2 server), 0 before login.
WIROX_API int WIROX_GetSvrVersion();
WIROX_API int WIROX_GetUserId();
// Fill a zeroed buffer with a NUL-terminated text (cut to size - 1 bytes).
WIROX_API int WIROX_GetAccountName(char* buffer, int size);
WIROX_API int WIROX_GetSession(char* buffer, int size);

// ---------------------------------------------------------------------------
// Downloads after login. Record callbacks: type 1 carries one record (the
// device list also types 0, 1 and 4), 2 failed, 3 ended.

enum {
  WIROX_DOWN_DATA = 1,
  WIROX_DOWN_FAILED = 2,
  WIROX_DOWN_FINISHED = 3,
};
enum { WIROX_JSON_DOWN_DATA = 1, WIROX_JSON_DOWN_PIECE = 4 };
// The longest text one JSON download delivers.
enum : unsigned { WIROX_JSON_TEXT_MAX = 512u * 1024 * 1024 };

// Device-list record types.
enum {
  WIROX_DEV_VEHICLE = 0,   // _GPSVehicleInfo, 856 bytes
  WIROX_DEV_GROUP = 1,     // _GPSGroupInfo, 104 bytes
  WIROX_DEV_DEVICE = 4,    // _GPSDeviceInfo, 960 bytes (version-2 servers)
};

// Map-tab record types.
enum {
  WIROX_MAPTAB_SHORT = 4,  // 672 bytes
  WIROX_MAPTAB_LONG = 5,   // 220672 bytes
  WIROX_MAPTAB_OBJECT = 7, // 208 bytes and float pairs
};

// User-information parts.
enum {
  WIROX_USER_CAPABILITY = 0,  // int32 capability word
  WIROX_USER_RIGHTS = 1,      // int32 restricted flag, then a NUL-terminated right list "1,2,3"
  WIROX_USER_MAP_CONFIG = 2,  // 144 bytes
  WIROX_USER_COMPANY = 3,     // int32 company id (not read by the client)
  WIROX_USER_ACCOUNT = 4,     // int32 account type
  WIROX_USER_FUNC_FLAGS = 5,  // 28 bytes
};

typedef void (*FUNTypedDataCB)(int type, const void* record, void* user);
typedef void (*FUNUserInfoDownCB)(int type, unsigned part, const void* record, void* user);
// A JSON download result. Type 1 carries the JSON text of `length` bytes
// (not NUL-terminated); 2 failed; 3 ended.
typedef void (*FUNJsonDownExCB)(int type, const char* json, int length, void* user);
typedef void (*FUNDeviceChangeCB)(int code, void* user);

// Application information: one _GPSAppInfo (324 bytes), then the end.
WIROX_API int WIROX_DOWNOpenAppInfo(void** handle);
WIROX_API int WIROX_DOWNRegAppInfoCB(void* handle, void* user, FUNTypedDataCB callback);
WIROX_API int WIROX_DOWNStartAppInfo(void* handle);
WIROX_API int WIROX_DOWNStopAppInfo(void* handle);
WIROX_API int WIROX_DOWNCloseAppInfo(void* handle);

// User information: the parts selected by the mask (bit n = part n).
WIROX_API int WIROX_DEVOpenUserInfoDown(void** handle);
WIROX_API int WIROX_DEVRegUserInfoDownCB(void* handle, void* user, FUNUserInfoDownCB callback);
WIROX_API int WIROX_DEVSetUserInfoConfigDown(void* handle, int partMask);
WIROX_API int WIROX_DEVStartUserInfoDown(void* handle);
WIROX_API int WIROX_DEVStopUserInfoDown(void* handle);
WIROX_API int WIROX_DEVCloseUserInfoDown(void* handle);

// Device list in record form: groups, vehicles, and on version-2 servers devices.
WIROX_API int WIROX_DEVOpenDevDownEx(void** handle);
// Non-zero: texts are handed on as the server's UTF-8; otherwise in the ANSI code page.
WIROX_API int WIROX_DEVSetCharEx(void* handle, int utf8);
WIROX_API int WIROX_DEVRegDevDownCBEx(void* handle, void* user, FUNTypedDataCB callback);
WIROX_API int WIROX_DEVStartDevDownEx(void* handle, int reserved1, int reserved2);
WIROX_API int WIROX_DEVStopDevDownEx(void* handle);
WIROX_API int WIROX_DEVCloseDevDownEx(void* handle);

// Alarm shields: records whose first int32 is a shielded alarm type.
WIROX_API int WIROX_DEVOpenArmShieldDown(void** handle);
WIROX_API int WIROX_DEVRegArmShieldDownCB(void* handle, void* user, FUNTypedDataCB callback);
WIROX_API int WIROX_DEVStartArmShieldDown(void* handle);
WIROX_API int WIROX_DEVStopArmShieldDown(void* handle);
WIROX_API int WIROX_DEVCloseArmShieldDown(void* handle);

// Map tabs: short or long records (older form) or object records (Ex form).
WIROX_API int WIROX_DEVOpenMapTabDown(void** handle);
WIROX_API int WIROX_DEVOpenMapTabDownEx(void** handle);
WIROX_API int WIROX_DEVRegMapTabDownCB(void* handle, void* user, FUNTypedDataCB callback);
WIROX_API int WIROX_DEVStartMapTabDown(void* handle);
WIROX_API int WIROX_DEVStopMapTabDown(void* handle);
WIROX_API int WIROX_DEVCloseMapTabDown(void* handle);

// Status in record form: one _GPSVehicleState per listed device.
WIROX_API int WIROX_DEVOpenDevStatusDown(void** handle);
WIROX_API int WIROX_DEVRegDevStatusCB(void* handle, void* user, FUNTypedDataCB callback);
// `idnos` holds `count` entries of 32 bytes, each a zero-terminated device IDNO.
WIROX_API int WIROX_DEVSetStatusDevice(void* handle, const char* idnos, int count);
WIROX_API int WIROX_DEVStartDevStatusDown(void* handle);
WIROX_API int WIROX_DEVStopDevStatusDown(void* handle);
WIROX_API int WIROX_DEVCloseDevStatusDown(void* handle);

// Drive status (version-2 servers): DriveStatusRecord, 708 bytes.
WIROX_API int WIROX_USROpenVehiDirveStatus(void** handle);
WIROX_API int WIROX_USRSetVehiDirveStatus(void* handle, void* user, FUNTypedDataCB callback);
WIROX_API int WIROX_USRStartVehiDirveStatus(void* handle);
WIROX_API int WIROX_USRStopVehiDirveStatus(void* handle);
WIROX_API int WIROX_USRCloseVehiDirveStatus(void* handle);

// The server's notice that the device list changed (code = what changed).
WIROX_API int WIROX_DEVDeviceChangeCB(void* user, FUNDeviceChangeCB callback);

// JSON downloads by kind and request/reply codes: (2, 86, 87) device list,
// (2, 82, 83) device attributes, (2, 96, 97) status. The server's JSON text
// is handed on unchanged.
WIROX_API int WIROX_JsonOpenDown(void** handle, int kind, int request, int reply);
WIROX_API int WIROX_JsonRegDownExCB(void* handle, void* user, FUNJsonDownExCB callback);
// With pieces on (before the start), the text comes as it arrives: type 4
// pieces of `length` bytes each, which in order make the whole text, and no
// type 1; type 3 follows the last piece, and a download that fails after some
// pieces ends with type 2.
WIROX_API int WIROX_JsonSetDownPieces(void* handle, int pieces);
WIROX_API int WIROX_JsonStartDown(void* handle);
WIROX_API int WIROX_JsonStopDown(void* handle);
WIROX_API int WIROX_JsonCloseDown(void* handle);

// ---------------------------------------------------------------------------
// Status channels

// One push of the vehicle-status channel: `count` 104-byte GPS state records
// and one online flag byte per record.
typedef void (*FUNVehiStatusCB)(const void* states, const uint8_t* online, int count, void* user);

WIROX_API int WIROX_VSOpenVehiStatus(void** handle);
WIROX_API int WIROX_VSSetStatusCB(void* handle, void* user, FUNVehiStatusCB callback);
// Above 0: the latest state of each device is delivered once per interval, in
// one call; 0: each state as it comes.
WIROX_API int WIROX_VSSetUpdateVehiStatusElapse(void* handle, int milliseconds);
// `idnos` holds `count` entries of 32 bytes, each a zero-terminated device IDNO.
WIROX_API int WIROX_VSSetStatusDevice(void* handle, const char* idnos, int count);
WIROX_API int WIROX_VSStartVSChan(void* handle);
WIROX_API int WIROX_VSStopVSChan(void* handle);
WIROX_API int WIROX_VSCloseVehiStatus(void* handle);

// JSON subscriptions. Kinds: 4 every push, 8 notices ("gps-extra",
// "alarm-confirm", "tbox", "device-info-changed"), 9 GPS, 10 alarms. Data
// type 1 hands on the server's JSON text unchanged; data type 2 hands kind 9
// 1252-byte VehicleStateEx records and kind 10 748-byte _GPSVehicleAlarm records.
enum {
  WIROX_SUBSCRIBE_ALL = 4,
  WIROX_SUBSCRIBE_NOTIFY = 8,
  WIROX_SUBSCRIBE_GPS = 9,
  WIROX_SUBSCRIBE_ALARM = 10,
};
enum { WIROX_SUBSCRIBE_JSON = 1, WIROX_SUBSCRIBE_RECORD = 2 };

typedef void (*FUNJsonSubscribeCB)(const char* data, int length, void* user);

WIROX_API int WIROX_JsonOpenSubscribeEx(void** handle, int kind);
WIROX_API int WIROX_JsonRegSubscribeCB(void* handle, void* user, FUNJsonSubscribeCB callback);
WIROX_API int WIROX_JsonSetDataType(void* handle, int dataType);
// `idnos`: `count` entries of 32 bytes. Applied by UpdateSubscribeDeviceList
// (or by the start).
WIROX_API int WIROX_JsonSetSubscribeDevices(void* handle, const char* idnos, int count);
WIROX_API int WIROX_JsonStartSubscribe(void* handle);
WIROX_API int WIROX_JsonStopSubscribe(void* handle);
WIROX_API int WIROX_JsonCloseSubscribe(void* handle);
WIROX_API int WIROX_JsonUpdateSubscribeDeviceList(void* handle);

// Running-state channel: one 104-byte _GPSVehicleState per call; extended
// state: ExtStateRecord (IDNO, 4 bytes, int32 type, payload; 552 bytes).
typedef void (*FUNRecordDataCB)(const void* record, void* user);

WIROX_API int WIROX_VROpenVehiRun(void** handle);
WIROX_API int WIROX_VRSetRunningCB(void* handle, void* user, FUNRecordDataCB callback);
WIROX_API int WIROX_VRSetStateExDataCB(void* handle, void* user, FUNRecordDataCB callback);
WIROX_API int WIROX_VRStartVRChan(void* handle);
WIROX_API int WIROX_VRStopVRChan(void* handle);
// Added and removed devices take effect with UpdateDeviceList.
WIROX_API int WIROX_VRAddDevice(void* handle, int devId, const char* idno);
WIROX_API int WIROX_VRDelDevice(void* handle, int devId);
WIROX_API int WIROX_VRUpdateDeviceList(void* handle);
WIROX_API int WIROX_VRCloseVehiRun(void* handle);

// Vehicle-alarm channel: one _GPSVehicleAlarm (748 bytes, longer for types
// 131 and 132) per call.
typedef void (*FUNAlarmInfoCB)(const void* record, int length, void* user);

WIROX_API int WIROX_VAOpenVehiAlarm(void** handle);
WIROX_API int WIROX_VASetAlarmInfoCB(void* handle, void* user, FUNAlarmInfoCB callback);
WIROX_API int WIROX_VASetAlarmDevice(void* handle, const char* idnos, int count);
WIROX_API int WIROX_VAStartVAChan(void* handle);
WIROX_API int WIROX_VAStopVAChan(void* handle);
WIROX_API int WIROX_VACloseVehiAlarm(void* handle);

// ---------------------------------------------------------------------------
// User-transparent data: one request, one reply. Callback types: 1 part of
// the reply, 2 failed, 3 the (last part of the) reply.
enum {
  WIROX_USERTRANS_DATA = 1,
  WIROX_USERTRANS_FAILED = 2,
  WIROX_USERTRANS_FINISHED = 3,
};
typedef void (*FUNUserTransCB)(int type, const char* data, int length, void* user);

WIROX_API int WIROX_OpenUserTransparent(void** handle);
WIROX_API int WIROX_RegUserTransparentCB(void* handle, void* user, FUNUserTransCB callback);
WIROX_API int WIROX_SetUserTransData(void* handle, const void* data, int length);
// Non-zero when the server refuses to take the request now (try again later).
WIROX_API int WIROX_StartUserTransparent(void* handle);
WIROX_API int WIROX_StopUserTransparent(void* handle);
WIROX_API int WIROX_CloseUserTransparent(void* handle);

// ---------------------------------------------------------------------------
// Command (MC) channel. A request takes its data, a user value, a reply
// callback and (mostly) a place for the request handle; the reply arrives
// once as a message handle. Every message handle is released exactly once
// with WIROX_MCReleaseMsg; every request handle with WIROX_MCReleaseHandle.
// Releasing a request before its reply drops the reply.

// Message types.
enum {
  WIROX_MC_COMMAND_FAILED = 1,   // device command failed: idno, text 0, text 1
  WIROX_MC_REPLY_FAILED = 2,     // reply to a request that failed
  WIROX_MC_REPLY_SUCCESS = 3,    // reply to a request that succeeded; unsolicited: server result for a vehicle
  WIROX_MC_DEV_CONTROL = 4,      // device control result: idno, value 0 = command word
  WIROX_MC_SERVER_RESULT = 6,
  WIROX_MC_NOTICE = 7,           // device notice: idno, value 1 = number
};

typedef void (*FUNMCMsgCB)(void* message, void* user);

WIROX_API int WIROX_MCStartWork();
WIROX_API int WIROX_MCStopWork();
// Messages that answer no request of the caller.
WIROX_API int WIROX_MCRegMsgCB(void* user, FUNMCMsgCB callback);
WIROX_API int WIROX_MCReleaseHandle(void* request);
WIROX_API int WIROX_MCReleaseMsg(void* message);

WIROX_API int WIROX_MCChangeUsrPwd(const char* oldPassword, const char* newPassword, void* user,
                                   FUNMCMsgCB callback, void** request);
// `record`: the 580-byte JT/T 809 request (kind, IDNO, start, end, zero).
WIROX_API int WIROX_MCJT809Business(const void* record, void* user, FUNMCMsgCB callback, void** request);
// No reply is delivered.
WIROX_API int WIROX_MCSendCtrl(const char* idno, int code, const char* parameter, const char* password);
WIROX_API int WIROX_MCSetGpsInterval(const char* idno, int enable, int reserved, int seconds, int mode);
// The reply's data is the device's 380-byte status record.
WIROX_API int WIROX_MCReadDevStatus(const char* idno, void* user, FUNMCMsgCB callback);
// `record`: 44 bytes, the device IDNO in the first 32; the rest (flag,
// position, final 1) goes to the server as the caller laid it out.
WIROX_API int WIROX_MCSetDevFixGPS(const void* record, void* user, FUNMCMsgCB callback, void** request);

// Message accessors. All answer 0 / null for a released or foreign message.
WIROX_API int WIROX_MCMsgGetType(const void* message);
WIROX_API int WIROX_MCMsgGetResult(const void* message);
WIROX_API const char* WIROX_MCMsgGetIdno(const void* message);
// index 0: command word (type 4) or returned id; index 1: number (type 7).
WIROX_API int WIROX_MCMsgGetValue(const void* message, int index);
// index 0 and 1: the texts of a failed device command (type 1).
WIROX_API const char* WIROX_MCMsgGetText(const void* message, int index);
// The reply's data block (a status record, ...); length receives its size.
WIROX_API const void* WIROX_MCMsgGetData(const void* message, int* length);

// ---------------------------------------------------------------------------
// Urgent-alarm query: alarms of the user's devices in a period. Message
// callback codes: 1 failed (parameter = result code), 3 ended. The data
// callback receives one 748-byte _GPSVehicleAlarm per call; the count
// callback the number of records before them.
enum { WIROX_QUERY_FAILED = 1, WIROX_QUERY_FINISHED = 3 };

typedef void (*FUNQueryMsgCB)(int code, int parameter, void* user);
typedef void (*FUNAlarmQueryDataCB)(const void* record, int length, void* user);
typedef void (*FUNQueryCountCB)(int count, void* user);

WIROX_API int WIROX_OpenAlarmQuery(void** handle, int reserved1, int reserved2);
WIROX_API int WIROX_SetAlarmQueryMsgCB(void* handle, void* user, FUNQueryMsgCB callback);
WIROX_API int WIROX_SetAlarmQueryDataCB(void* handle, void* user, FUNAlarmQueryDataCB callback);
WIROX_API int WIROX_SetAlarmQueryCountCB(void* handle, void* user, FUNQueryCountCB callback);
// `begin` and `end` are SYSTEMTIME records (16 bytes) in local time.
WIROX_API int WIROX_StartAlarmUrgencyQuery(void* handle, int reserved1, int reserved2, const void* begin,
                                           const void* end);
WIROX_API int WIROX_StopAlarmQuery(void* handle);
WIROX_API int WIROX_CloseAlarmQuery(void* handle);

// ---------------------------------------------------------------------------
// Track-in-fence search: when the given devices were inside an area during a
// period. Message callback codes as the urgent-alarm query's (1 failed with
// the result code, 3 ended); the data callback receives one 60-byte record
// per call: device id, packed entry and exit times, entry and exit longitude
// and latitude in millionths of a degree, 32 further bytes.
enum { WIROX_TRACK_FENCE_RECORD_SIZE = 60 };
typedef void (*FUNTrackFenceMsgCB)(int code, int parameter, void* user);
typedef void (*FUNTrackFenceDataCB)(const void* record, void* user);

WIROX_API int WIROX_VTOpenVehiTrackInFence(void** handle);
WIROX_API int WIROX_VTSetVTrackInFenceMsgCB(void* handle, void* user, FUNTrackFenceMsgCB callback);
WIROX_API int WIROX_VTSetVTrackInFenceDataCB(void* handle, void* user, FUNTrackFenceDataCB callback);
// `begin` and `end` are SYSTEMTIME records (16 bytes) in local time; the
// area's points as comma-separated longitudes and latitudes in degrees.
WIROX_API int WIROX_VTStartVehiTrackInFence(void* handle, const int* devIds, int count, const void* begin,
                                            const void* end, int coordType, int areaKind, const char* longitudes,
                                            const char* latitudes, int reserved);
WIROX_API int WIROX_VTStopVehiTrackInFence(void* handle);
WIROX_API int WIROX_VTCloseVehiTrackInFence(void* handle);

// ---------------------------------------------------------------------------
// Results that the track query, uploads, device transfers and configuration
// downloads report with their failure messages (code 1).
enum {
  WIROX_RESULT_NETWORK = 2,          // no session, or the connection was lost
  WIROX_RESULT_BAD_PARAMETER = 4,
  WIROX_RESULT_NO_DEVICE = 21,
  WIROX_RESULT_DEVICE_OFFLINE = 22,
  WIROX_RESULT_DEVICE_REFUSED = 23,
  WIROX_RESULT_NO_FILE = 24,         // the server has no such file
  WIROX_RESULT_LOCAL_FILE = 25,      // the local file cannot be read
  WIROX_RESULT_CHECKSUM = 29,        // a chunk or the whole file did not match its MD5
  WIROX_RESULT_STORAGE = 30,         // the server could not store the file
};

// ---------------------------------------------------------------------------
// Track query: the points of one vehicle in a period. Message callback codes
// 1 failed (parameter = result code) and 3 ended; the data callback gets one
// 752-byte point record per call (vehicle IDNO at 4, device IDNO at 36, the
// 72-byte GPS part at 72, the packed time again at 144); the count callback
// a 12-byte record (total, 0, 0) before the points; on version-2 servers the
// device-count callback a record of n followed by n 48-byte entries (device
// IDNO, selected flag, point count, 8 zero bytes).
enum { WIROX_TRACK_RECORD_SIZE = 752, WIROX_TRACK_DEV_ENTRY_SIZE = 48 };
typedef void (*FUNTrackMsgCB)(int code, int parameter, void* user);
typedef void (*FUNTrackRecordCB)(const void* record, void* user);

WIROX_API int WIROX_VTOpenVehiTrack(void** handle);
WIROX_API int WIROX_VTSetVTrackMsgCB(void* handle, void* user, FUNTrackMsgCB callback);
WIROX_API int WIROX_VTSetVTrackDataCB(void* handle, void* user, FUNTrackRecordCB callback);
WIROX_API int WIROX_VTSetVTrackCountCB(void* handle, void* user, FUNTrackRecordCB callback);
WIROX_API int WIROX_VTSetVTrackDevCountCB(void* handle, void* user, FUNTrackRecordCB callback);
// `begin` and `end` are SYSTEMTIME records in local time; distance in metres
// between points delivered (0: every point), parking in seconds between points
// of a parked vehicle (0: every point).
WIROX_API int WIROX_VTStartVehiTrack(void* handle, const char* idno, const void* begin, const void* end, int kind,
                                     int distance, int parking);
WIROX_API int WIROX_VTStopVehiTrack(void* handle);
WIROX_API int WIROX_VTCloseVehiTrack(void* handle);

// ---------------------------------------------------------------------------
// Uploads to the server, in chunks that resume after a lost connection and a
// whole-file MD5 check at the end. Message callback codes (also of the device
// transfers and the configuration write): 1 failed (parameter = result code),
// 2 finished, 3 progress in percent.
enum { WIROX_TRANSFER_FAILED = 1, WIROX_TRANSFER_FINISHED = 2, WIROX_TRANSFER_PROGRESS = 3 };
typedef void (*FUNTransferMsgCB)(int code, int parameter, void* user);

// 56 and 136 bytes: the header of a device upgrade file.
enum { WIROX_UPGRADE_INFO_SIZE = 56, WIROX_UPGRADE_INFO_EX_SIZE = 136, WIROX_OFL_FILE_INFO_SIZE = 232 };
enum { WIROX_ERR_NOT_UPGRADE_FILE = -6 };

WIROX_API int WIROX_ULOpenDevParamFile(void** handle, const char* path);
WIROX_API int WIROX_ULOpenDevParamFileW(void** handle, const wchar_t* path);
WIROX_API int WIROX_ULOpenDevUpgradeFileW(void** handle, const void* info, const wchar_t* path);
WIROX_API int WIROX_ULOpenDevUpgradeFileExW(void** handle, const void* infoEx, const wchar_t* path);
WIROX_API int WIROX_ULOpenFile2SvrMD5W(void** handle, const wchar_t* path, int fileKind);
WIROX_API int WIROX_ULOpenFile2SvrMD5Ex(void** handle);
// The file and its 232-byte OflFileInfo description, for an Ex handle.
WIROX_API int WIROX_ULSetFileInfoMD5ExW(void* handle, const wchar_t* path, const void* info);
WIROX_API int WIROX_ULSetUploadMsgCB(void* handle, void* user, FUNTransferMsgCB callback);
WIROX_API int WIROX_ULStartUpload(void* handle);
WIROX_API int WIROX_ULStopUpload(void* handle);
WIROX_API int WIROX_ULCloseUpload(void* handle);
// After code 2: the server's id of the file and its name there (at most 259 bytes).
WIROX_API int WIROX_ULGetDestFileID(void* handle, int* fileId);
WIROX_API int WIROX_ULGetDestFileName(void* handle, int* fileId, char* name);

// Writing an uploaded configuration file to a device.
WIROX_API int WIROX_ULOpenSetDevCfg(void** handle, const char* idno, int fileId, const char* fileName);
WIROX_API int WIROX_ULSetSetDCfgMsgCB(void* handle, void* user, FUNTransferMsgCB callback);
WIROX_API int WIROX_ULStartSetDevCfg(void* handle);
WIROX_API int WIROX_ULStopSetDevCfg(void* handle);
WIROX_API int WIROX_ULCloseSetDevCfg(void* handle);

// The header of a device upgrade file: 0 and the record filled, or
// WIROX_ERR_NOT_UPGRADE_FILE.
WIROX_API int WIROX_GetDevUpgradeFileInfoW(const wchar_t* path, void* info);
WIROX_API int WIROX_GetDevUpgradeFileInfoExW(const wchar_t* path, void* infoEx);

// ---------------------------------------------------------------------------
// Device transfers: an uploaded file sent on to a device, as an upgrade or as
// a file of a kind. Upgrade and file-transfer handles are one kind: either
// Stop and Close call ends either.
WIROX_API int WIROX_DUOpenDevUpgrade(void** handle, const char* idno, const void* info, int fileId,
                                     const char* fileName);
WIROX_API int WIROX_DUOpenDevUpgradeEx(void** handle, const char* idno, const void* infoEx, int fileId,
                                       const char* fileName);
WIROX_API int WIROX_DUOpenDevUploadFile(void** handle, const char* idno, int fileKind, int reserved, int fileId,
                                        const char* fileName);
WIROX_API int WIROX_DUSetDevUpMsgCB(void* handle, void* user, FUNTransferMsgCB callback);
WIROX_API int WIROX_DUSetDevUploadFileMsgCB(void* handle, void* user, FUNTransferMsgCB callback);
WIROX_API int WIROX_DUStartDevUpgrade(void* handle);
WIROX_API int WIROX_DUStartDevUploadFile(void* handle);
WIROX_API int WIROX_DUStopDevUgprade(void* handle);
WIROX_API int WIROX_DUStopDevUploadFile(void* handle);
WIROX_API int WIROX_DUCloseDevUpgrade(void* handle);
WIROX_API int WIROX_DUCloseDevUploadFile(void* handle);

// ---------------------------------------------------------------------------
// Configuration download: a device's parameter file. Message callback codes
// 1 failed (parameter = result code), 2 running, 3 finished; the data callback
// gets the file in pieces with their offsets.
enum { WIROX_GETCFG_FAILED = 1, WIROX_GETCFG_RUNNING = 2, WIROX_GETCFG_FINISHED = 3 };
typedef void (*FUNGetCfgMsgCB)(int code, int parameter, void* user);
typedef void (*FUNGetCfgDataCB)(const char* data, int length, int offset, void* user);

WIROX_API int WIROX_DLOpenGetDevCfg(void** handle, const char* idno);
WIROX_API int WIROX_DLSetGetDCfgMsgCB(void* handle, void* user, FUNGetCfgMsgCB callback);
WIROX_API int WIROX_DLSetGetDCfgDataCB(void* handle, void* user, FUNGetCfgDataCB callback);
WIROX_API int WIROX_DLStartGetDevCfg(void* handle);
WIROX_API int WIROX_DLStopGetDevCfg(void* handle);
WIROX_API int WIROX_DLCloseGetDevCfg(void* handle);

#include "wirox_tasks.h"
