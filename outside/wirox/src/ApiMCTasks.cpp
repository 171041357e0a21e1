// Code-form commands: device fences, fuel tables, WiFi download tasks,
// offline tasks and files, FTP upload tasks.
#include "ChannelCalls.h"
#include "TaskRequest.h"

using namespace wirox;
using wiroxwire::WireHeader;

namespace {

constexpr size_t kMaxIdno = 64;
constexpr int kMaxRecords = 10000;
constexpr int kMaxFtpBytes = 61 + 40 * 10000;
constexpr size_t kMaxFileIds = 64 * 1024;

std::string Bytes(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }

bool CountOk(const void* records, int count) { return records != nullptr && count >= 1 && count <= kMaxRecords; }

// `count` records of `size` bytes, sent with their count.
int SendRecords(const char* op, const void* records, int count, size_t size, void* user, FUNCmdMsgCB callback,
                void** request) {
  if (!CountOk(records, count) || request == nullptr) return WIROX_ERR_ARGUMENT;
  return SendCodeTask(op, TaskBody(WireHeader(op).Set("count", count), Bytes(records, size * count)), user, callback,
                      request);
}

// A control or query record whose length the caller gives.
int SendSized(const char* op, const void* record, int length, void* user, FUNCmdMsgCB callback, void** request) {
  if (record == nullptr || length < 1 || length > kMaxFtpBytes || request == nullptr) return WIROX_ERR_ARGUMENT;
  return SendCodeTask(op, TaskBody(WireHeader(op), Bytes(record, static_cast<size_t>(length))), user, callback,
                      request);
}

}  // namespace

WIROX_API int WIROX_MCSetDevFence(const void* record, const char* targets, int count, void* user,
                                  FUNCmdMsgCB callback, void** request) {
  return Scripted(Enter("WIROX_MCSetDevFence", count), [&] {
    std::string slots;
    if (record == nullptr || count < 1 || !CopySlots(targets, count, &slots) || request == nullptr) {
      return int{WIROX_ERR_ARGUMENT};
    }
    return SendCodeTask("set-dev-fence",
                        TaskBody(WireHeader("set-dev-fence").Set("count", count),
                                 Bytes(record, WIROX_DEV_FENCE_RECORD_SIZE) + slots),
                        user, callback, request);
  });
}

WIROX_API int WIROX_MCDelDevFence(const void* records, int count, void* user, FUNCmdMsgCB callback, void** request) {
  return Scripted(Enter("WIROX_MCDelDevFence", count), [&] {
    return SendRecords("del-dev-fence", records, count, WIROX_DEV_FENCE_RECORD_SIZE, user, callback, request);
  });
}

WIROX_API int WIROX_MCSetDevOliResistance(const void* records, int count, void* user, FUNCmdMsgCB callback,
                                          void** request) {
  return Scripted(Enter("WIROX_MCSetDevOliResistance", count), [&] {
    return SendRecords("set-oil-tables", records, count, WIROX_OIL_RECORD_SIZE, user, callback, request);
  });
}

WIROX_API int WIROX_MCAddDevDloadTask(const void* records, int count, void* user, FUNCmdMsgCB callback,
                                      void** request) {
  return Scripted(Enter("WIROX_MCAddDevDloadTask", count), [&] {
    return SendRecords("add-dload-tasks", records, count, WIROX_DLOAD_TASK_RECORD_SIZE, user, callback, request);
  });
}

WIROX_API int WIROX_MCDelDevDloadTask(const int* ids, int count, void* user, FUNCmdMsgCB callback, void** request) {
  return Scripted(Enter("WIROX_MCDelDevDloadTask", count), [&] {
    return SendRecords("del-dload-tasks", ids, count, sizeof(int32_t), user, callback, request);
  });
}

WIROX_API int WIROX_MCSetDevOflTask(const void* record, void* user, FUNCmdMsgCB callback, void** request) {
  return Scripted(Enter("WIROX_MCSetDevOflTask"), [&] {
    return SendRecords("set-ofl-task", record, 1, WIROX_OFL_TASK_RECORD_SIZE, user, callback, request);
  });
}

WIROX_API int WIROX_MCCopyDevOflTask(const char* idnos, int fileType, int count, const char* fromIdno, void* user,
                                     FUNCmdMsgCB callback, void** request) {
  return Scripted(Enter("WIROX_MCCopyDevOflTask", fileType, count), [&] {
    std::string slots;
    if (count < 1 || !CopySlots(idnos, count, &slots) || !TextFits(fromIdno, kMaxIdno) || request == nullptr) {
      return int{WIROX_ERR_ARGUMENT};
    }
    return SendCodeTask("copy-ofl-task",
                        TaskBody(WireHeader("copy-ofl-task").Set("count", count).Set("fileType", fileType)
                                     .Set("from", fromIdno),
                                 slots),
                        user, callback, request);
  });
}

WIROX_API int WIROX_MCDelDevOflTask(const char* idnos, int count, void* user, FUNCmdMsgCB callback, void** request) {
  return Scripted(Enter("WIROX_MCDelDevOflTask", count), [&] {
    std::string slots;
    if (count < 1 || !CopySlots(idnos, count, &slots) || request == nullptr) return int{WIROX_ERR_ARGUMENT};
    return SendCodeTask("del-ofl-task", TaskBody(WireHeader("del-ofl-task").Set("count", count), slots), user,
                        callback, request);
  });
}

WIROX_API int WIROX_MCSetMulDevOflTask(const char* idnos, int count, int fileId, int fileType, void* user,
                                       FUNCmdMsgCB callback, void** request) {
  return Scripted(Enter("WIROX_MCSetMulDevOflTask", count, fileId, fileType), [&] {
    std::string slots;
    if (count < 1 || !CopySlots(idnos, count, &slots) || request == nullptr) return int{WIROX_ERR_ARGUMENT};
    return SendCodeTask("set-mul-ofl-task",
                        TaskBody(WireHeader("set-mul-ofl-task").Set("count", count).Set("fileId", fileId)
                                     .Set("fileType", fileType),
                                 slots),
                        user, callback, request);
  });
}

WIROX_API int WIROX_MCDelDevOflFiles(const char* ids, void* user, FUNCmdMsgCB callback, void** request) {
  return Scripted(Enter("WIROX_MCDelDevOflFiles", ids != nullptr ? ids : ""), [&] {
    if (!TextFits(ids, kMaxFileIds) || request == nullptr) return int{WIROX_ERR_ARGUMENT};
    return SendCodeTask("del-ofl-files", TaskBody(WireHeader("del-ofl-files").Set("ids", ids)), user, callback,
                        request);
  });
}

WIROX_API int WIROX_MCAddFtpTask1078(const void* record, void* user, FUNCmdMsgCB callback, void** request,
                                     int reserved1, int reserved2) {
  return Scripted(Enter("WIROX_MCAddFtpTask1078", reserved1, reserved2), [&] {
    return SendSized("ftp-add", record, WIROX_FTP_TASK_RECORD_SIZE, user, callback, request);
  });
}

WIROX_API int WIROX_MCGetFtpTask1078(const void* query, int length, void* user, FUNCmdMsgCB callback,
                                     void** request) {
  return Scripted(Enter("WIROX_MCGetFtpTask1078", length),
                  [&] { return SendSized("ftp-query", query, length, user, callback, request); });
}

WIROX_API int WIROX_MCDelFtpTask1078(const void* control, int length, void* user, FUNCmdMsgCB callback,
                                     void** request) {
  return Scripted(Enter("WIROX_MCDelFtpTask1078", length),
                  [&] { return SendSized("ftp-del", control, length, user, callback, request); });
}

WIROX_API int WIROX_MCUpdataFtpTask1078(const void* control, int length, void* user, FUNCmdMsgCB callback,
                                        void** request) {
  return Scripted(Enter("WIROX_MCUpdataFtpTask1078", length),
                  [&] { return SendSized("ftp-state", control, length, user, callback, request); });
}
