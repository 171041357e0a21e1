// The task families of the client network library: offline files and
// tasks, device fences and fuel tables, the WiFi download-task query, map
// objects and the device, FTP, map and traffic commands. Included by wirox.h.
//
// Sessions (OFL, USR, the download-task query) run Open, Set..., Start,
// Stop, Close; Start fails with WIROX_ERR_NOT_LOGGED without a session.
// Commands send one request and answer once. Requests of the WIROX_MC form
// answer with an MC message (release it with WIROX_MCReleaseMsg); requests
// of the code form answer through a FUNCmdMsgCB. Every request handle is
// released once with WIROX_MCReleaseHandle or WIROX_CMDReleaseHandle (the
// two are the same); a released request gets no answer.
#pragma once

#include <cstdint>

// Record sizes. Records are handed on and taken as the caller laid them out.
enum {
  WIROX_OFL_FILE_RECORD_SIZE = 256,      // OflFileRecord
  WIROX_OFL_TASK_RECORD_SIZE = 356,      // DevOflTaskInfo
  WIROX_DEV_FENCE_RECORD_SIZE = 604,     // DevFenceRecord
  WIROX_OIL_RECORD_SIZE = 1064,          // OilResistanceRecord
  WIROX_DLOAD_TASK_RECORD_SIZE = 688,    // DloadTaskRecord
  WIROX_FTP_TASK_RECORD_SIZE = 168,      // FtpTaskRecord1078
  WIROX_FTP_TASK_LIST_HEADER = 252,      // FtpTaskList1078 header; its last byte is the count
  WIROX_MAP_MARKER_RECORD_SIZE = 672,    // MapMarkerServerRecord
  WIROX_MAP_LINE_RECORD_SIZE = 220672,   // MapLineServerRecord
  WIROX_MAP_OBJECT_FIXED_SIZE = 208,     // _tagMyMapInfo without its points
  WIROX_USER_MAP_CONFIG_SIZE = 144,      // UsrMapConfigInfo
  WIROX_NET_FLOW_RECORD_SIZE = 108,      // NetFlowParam
  WIROX_MOTION_RECORD_SIZE = 44,         // MotionParam
  WIROX_DISPATCH_RECORD_SIZE = 308,      // DispatchCommand
  WIROX_DEV_CFG_BUFFER_SIZE = 1028,      // DevCfgBuffer: int32 length and 1024 bytes
  WIROX_IDNO_SLOT = 32,                  // one entry of an IDNO array
};

// Codes of FUNCmdMsgCB: 1 data (parameter: a new id, the address of a
// reply, or the reply text), 2 failed (parameter: the result code), 3 done.
enum { WIROX_CMD_DATA = 1, WIROX_CMD_FAILED = 2, WIROX_CMD_SUCCESS = 3 };
typedef void (*FUNCmdMsgCB)(int code, intptr_t parameter, void* user);

WIROX_API int WIROX_CMDReleaseHandle(void* request);

// ---------------------------------------------------------------------------
// Offline files: the server's files of one type for one device kind. The
// callback gets (1, OflFileRecord), then (3, null), or (2, null).
WIROX_API int WIROX_OFLOpenGetFileInfo(void** handle);
WIROX_API int WIROX_OFLSetGetFileInfo(void* handle, int fileType, int protocol, int factory, int devType,
                                      int devSubType);
// `tag`: UTF-8, at most 259 bytes, matched within the version; `begin` and
// `end`: SYSTEMTIME records (16 bytes) bounding the files' times.
WIROX_API int WIROX_OFLSetQueryInfo(void* handle, const char* tag, const void* begin, const void* end);
WIROX_API int WIROX_OFLSetGetFileInfoCB(void* handle, void* user, FUNTypedDataCB callback);
WIROX_API int WIROX_OFLStartGetOflFileInfo(void* handle);
WIROX_API int WIROX_OFLStopGetFileInfo(void* handle);
WIROX_API int WIROX_OFLCloseGetFileInfo(void* handle);

// The offline task of one device: (1, DevOflTaskInfo) when it has one, then
// (3, null); or (2, null).
WIROX_API int WIROX_OFLOpenGetDevOflTask(void** handle);
WIROX_API int WIROX_OFLSetGetDevTaskInfo(void* handle, const char* idno, int fileType);
WIROX_API int WIROX_OFLSetGetDevTaskCB(void* handle, void* user, FUNTypedDataCB callback);
WIROX_API int WIROX_OFLStartGetDevTask(void* handle);
WIROX_API int WIROX_OFLStopGetDevTask(void* handle);
WIROX_API int WIROX_OFLCloseGetDevTask(void* handle);

// ---------------------------------------------------------------------------
// User data: the device fences and fuel tables of the user's vehicles, one
// record per (1, record) call, then (3, null); or (2, null).
WIROX_API int WIROX_USROpenDevFence(void** handle);
WIROX_API int WIROX_USRSetDevFence(void* handle, void* user, FUNTypedDataCB callback);
WIROX_API int WIROX_USRStartDevFence(void* handle);
WIROX_API int WIROX_USRStopDevFence(void* handle);
WIROX_API int WIROX_USRCloseDevFence(void* handle);

WIROX_API int WIROX_USROpenDevOliResistance(void** handle);
WIROX_API int WIROX_USRSetDevOliResistanceCB(void* handle, void* user, FUNTypedDataCB callback);
WIROX_API int WIROX_USRStartDevOliResistance(void* handle);
WIROX_API int WIROX_USRStopDevOliResistance(void* handle);
WIROX_API int WIROX_USRCloseDevOliResistance(void* handle);

// ---------------------------------------------------------------------------
// WiFi download-task query, one page at a time: the count callback gets the
// number of matching tasks, the data callback one DloadTaskRecord per call
// (at most `pageSize`, from record `first`), the message callback 3 at the
// end or 1 with the result code.
WIROX_API int WIROX_OpenDloadTaskQuery(void** handle, int first, int pageSize);
WIROX_API int WIROX_SetDloadTaskQueryMsgCB(void* handle, void* user, FUNQueryMsgCB callback);
WIROX_API int WIROX_SetDloadTaskQueryCountCB(void* handle, void* user, FUNQueryCountCB callback);
WIROX_API int WIROX_SetDloadTaskQueryDataCB(void* handle, void* user, FUNRecordDataCB callback);
// `idno`: at most 31 bytes; `kind` 1; `state` -1 for all; `label`: UTF-8, at
// most 259 bytes, matched within the label; `begin`, `end`: SYSTEMTIME.
WIROX_API int WIROX_StartDloadTaskQuery(void* handle, const char* idno, int kind, int state, const char* label,
                                        const void* begin, const void* end);
WIROX_API int WIROX_StopDloadTaskQuery(void* handle);
WIROX_API int WIROX_CloseDloadTaskQuery(void* handle);

// ---------------------------------------------------------------------------
// Map objects. A bulk item points at an object's 208 fixed bytes and at its
// nPointCount points (8 bytes each; null when it has none).
#pragma pack(push, 1)
struct WIROX_MAP_MARKER_ITEM {
  const void* object;
  const void* points;
  int32_t reserved;
};
#pragma pack(pop)

// Answers (1, new id) per object, then (3, 0); or (2, result).
WIROX_API int WIROX_CMDAddMapMarkers(const WIROX_MAP_MARKER_ITEM* items, int count, void* user, FUNCmdMsgCB callback,
                                     void** request);
// `record`: a MapLineServerRecord. Answers (1, new id), then (3, 0); or (2, result).
WIROX_API int WIROX_CMDAddMapLine(const void* record, void* user, FUNCmdMsgCB callback, void** request);
// `record`: a MapMarkerServerRecord. The message's value 0 is the new id.
WIROX_API int WIROX_MCAddMapMarker(const void* record, void* user, FUNMCMsgCB callback, void** request);
WIROX_API int WIROX_MCDelMapMarker(int id, void* user, FUNMCMsgCB callback, void** request);
// `record`: a UsrMapConfigInfo.
WIROX_API int WIROX_MCSetUsrMapConfig(const void* record, void* user, FUNMCMsgCB callback, void** request);
// `types`: `count` alarm types (null when count is 0); count 0 clears the shield.
WIROX_API int WIROX_MCSetUsrAlarmShield(const int* types, int count, void* user, FUNMCMsgCB callback,
                                        void** request);

// ---------------------------------------------------------------------------
// Device fences, fuel tables, download tasks and offline tasks. Code-form
// answers: (3, 0) done or (2, result).
// `targets`: `count` IDNO slots of 32 bytes.
WIROX_API int WIROX_MCSetDevFence(const void* record, const char* targets, int count, void* user,
                                  FUNCmdMsgCB callback, void** request);
// `records`: `count` DevFenceRecords to delete (by their first int).
WIROX_API int WIROX_MCDelDevFence(const void* records, int count, void* user, FUNCmdMsgCB callback, void** request);
WIROX_API int WIROX_MCSetDevOliResistance(const void* records, int count, void* user, FUNCmdMsgCB callback,
                                          void** request);
WIROX_API int WIROX_MCAddDevDloadTask(const void* records, int count, void* user, FUNCmdMsgCB callback,
                                      void** request);
// `ids`: `count` int32 task ids.
WIROX_API int WIROX_MCDelDevDloadTask(const int* ids, int count, void* user, FUNCmdMsgCB callback, void** request);
// `record`: a DevOflTaskInfo naming the device and the file id.
WIROX_API int WIROX_MCSetDevOflTask(const void* record, void* user, FUNCmdMsgCB callback, void** request);
// Copies the task of device `fromIdno` to the `count` devices in `idnos`.
WIROX_API int WIROX_MCCopyDevOflTask(const char* idnos, int fileType, int count, const char* fromIdno, void* user,
                                     FUNCmdMsgCB callback, void** request);
WIROX_API int WIROX_MCDelDevOflTask(const char* idnos, int count, void* user, FUNCmdMsgCB callback, void** request);
// Gives the `count` devices in `idnos` a task for offline file `fileId`.
WIROX_API int WIROX_MCSetMulDevOflTask(const char* idnos, int count, int fileId, int fileType, void* user,
                                       FUNCmdMsgCB callback, void** request);
// `ids`: decimal file ids joined by ",". Answers (1, reply text): "0" when
// the files are deleted, else the result code as text; (2, result) when the
// request failed on the way.
WIROX_API int WIROX_MCDelDevOflFiles(const char* ids, void* user, FUNCmdMsgCB callback, void** request);

// ---------------------------------------------------------------------------
// FTP upload tasks (JT/T 1078). Add answers (3, new task id) or (2, result);
// the query (1, address of an FtpTaskList1078) or (2, result); delete and
// state change (3, 0) or (2, result).
WIROX_API int WIROX_MCAddFtpTask1078(const void* record, void* user, FUNCmdMsgCB callback, void** request,
                                     int reserved1, int reserved2);
WIROX_API int WIROX_MCGetFtpTask1078(const void* query, int length, void* user, FUNCmdMsgCB callback,
                                     void** request);
WIROX_API int WIROX_MCDelFtpTask1078(const void* control, int length, void* user, FUNCmdMsgCB callback,
                                     void** request);
WIROX_API int WIROX_MCUpdataFtpTask1078(const void* control, int length, void* user, FUNCmdMsgCB callback,
                                        void** request);

// ---------------------------------------------------------------------------
// Device commands answered with an MC message: result 0 or the device's
// refusal; the message's idno names the device.
// PTZ: returns 0 when the command was sent; value 0 of the answer is the command.
WIROX_API int WIROX_MCSendPtz(const char* idno, int channel, int command, int speed, int parameter, void* user,
                              FUNMCMsgCB callback);
// Texts: ANSI (at most 255 bytes), UTF-8 (at most 255 bytes), long ANSI (at
// most 1024 bytes). A refusal's text 0 is the device's reply text.
WIROX_API int WIROX_MCSendText(const char* idno, const char* text, void* user, FUNMCMsgCB callback);
WIROX_API int WIROX_MCSendTextEx(const char* idno, const char* text, void* user, FUNMCMsgCB callback);
WIROX_API int WIROX_MCSendTextMoreEx(const char* idno, const char* text, void* user, FUNMCMsgCB callback);
// SMS: 0 when taken; no answer is delivered.
WIROX_API int WIROX_MCSendSMS(const char* idno, int kind, const char* simNumber, const char* text);
WIROX_API int WIROX_MCSendSMSEx(const char* idno, int kind, const char* simNumber, const char* text);
// `record`: a DispatchCommand; the answer's text 0 is its command id.
WIROX_API int WIROX_MCSendDispatchCommand(const char* idno, const void* record, void* user, FUNMCMsgCB callback,
                                          void** request);
// Port data: the answer's data (and text 0) is what the device answered.
WIROX_API int WIROX_MCTransparentPortData(const char* idno, int port, const void* data, int length, void* user,
                                          FUNMCMsgCB callback, void** request);
// `buffer`: a DevCfgBuffer; the answer's data is the device's DevCfgBuffer.
WIROX_API int WIROX_MCTransparentConfig(const char* idno, int command, const void* buffer, void* user,
                                        FUNMCMsgCB callback, void** request);

// Traffic: the read answers with the NetFlowParam as its data.
WIROX_API int WIROX_MCReadNetFlowStatistics(const char* idno, void* user, FUNMCMsgCB callback, void** request);
WIROX_API int WIROX_MCSetNetFlowParam(const char* idno, const void* record, void* user, FUNMCMsgCB callback,
                                      void** request);
WIROX_API int WIROX_MCClearNetFlowStatistics(const char* idno, void* user, FUNMCMsgCB callback, void** request);
WIROX_API int WIROX_MCAdjustNetFlowStatistics(const char* idno, int monthUsedMb, void* user, FUNMCMsgCB callback,
                                              void** request);
// Motion detection of one channel: the read answers with the MotionParam.
WIROX_API int WIROX_MCReadMotionParam(const char* idno, int channel, void* user, FUNMCMsgCB callback, void** request);
WIROX_API int WIROX_MCSetMotionParam(const char* idno, int channel, const void* record, void* user,
                                     FUNMCMsgCB callback, void** request);
