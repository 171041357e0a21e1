// Offline files and device offline tasks: the query sessions.
#include "ChannelCalls.h"
#include "TaskReply.h"
#include "TaskRequest.h"

using namespace wirox;

namespace {

constexpr size_t kMaxIdno = 64;
constexpr size_t kMaxTag = 260;

}  // namespace

WIROX_API int WIROX_OFLOpenGetFileInfo(void** handle) {
  return Scripted(Enter("WIROX_OFLOpenGetFileInfo"), [&] { return OpenChannel(handle, Family::OflFile); });
}

WIROX_API int WIROX_OFLSetGetFileInfo(void* handle, int fileType, int protocol, int factory, int devType,
                                      int devSubType) {
  return Scripted(Enter("WIROX_OFLSetGetFileInfo", fileType, protocol, factory, devType, devSubType), [&] {
    return EditChannel(handle, Family::OflFile, [&](Channel& channel) {
      channel.numbers["fileType"] = fileType;
      channel.numbers["protocol"] = protocol;
      channel.numbers["factory"] = factory;
      channel.numbers["devType"] = devType;
      channel.numbers["devSubType"] = devSubType;
      return WIROX_OK;
    });
  });
}

WIROX_API int WIROX_OFLSetQueryInfo(void* handle, const char* tag, const void* begin, const void* end) {
  return Scripted(Enter("WIROX_OFLSetQueryInfo"), [&] {
    if (!TextFits(tag, kMaxTag) || begin == nullptr || end == nullptr) return int{WIROX_ERR_ARGUMENT};
    return EditChannel(handle, Family::OflFile, [&](Channel& channel) {
      channel.texts["tag"] = tag;
      channel.texts["begin"] = TaskReply::TimeText(begin);
      channel.texts["end"] = TaskReply::TimeText(end);
      return WIROX_OK;
    });
  });
}

WIROX_API int WIROX_OFLSetGetFileInfoCB(void* handle, void* user, FUNTypedDataCB callback) {
  return Scripted(Enter("WIROX_OFLSetGetFileInfoCB"),
                  [&] { return SetCallback(handle, Family::OflFile, kMain, user, Any(callback)); });
}

WIROX_API int WIROX_OFLStartGetOflFileInfo(void* handle) {
  return Scripted(Enter("WIROX_OFLStartGetOflFileInfo"),
                  [&] { return StartTaskSession(handle, Family::OflFile, "ofl-files"); });
}

WIROX_API int WIROX_OFLStopGetFileInfo(void* handle) {
  return Scripted(Enter("WIROX_OFLStopGetFileInfo"), [&] { return StopTaskSession(handle, Family::OflFile); });
}

WIROX_API int WIROX_OFLCloseGetFileInfo(void* handle) {
  return Scripted(Enter("WIROX_OFLCloseGetFileInfo"), [&] { return CloseTaskSession(handle, Family::OflFile); });
}

WIROX_API int WIROX_OFLOpenGetDevOflTask(void** handle) {
  return Scripted(Enter("WIROX_OFLOpenGetDevOflTask"), [&] { return OpenChannel(handle, Family::OflTask); });
}

WIROX_API int WIROX_OFLSetGetDevTaskInfo(void* handle, const char* idno, int fileType) {
  return Scripted(Enter("WIROX_OFLSetGetDevTaskInfo", idno != nullptr ? idno : "", fileType), [&] {
    if (!TextFits(idno, kMaxIdno)) return int{WIROX_ERR_ARGUMENT};
    return EditChannel(handle, Family::OflTask, [&](Channel& channel) {
      channel.texts["idno"] = idno;
      channel.numbers["fileType"] = fileType;
      return WIROX_OK;
    });
  });
}

WIROX_API int WIROX_OFLSetGetDevTaskCB(void* handle, void* user, FUNTypedDataCB callback) {
  return Scripted(Enter("WIROX_OFLSetGetDevTaskCB"),
                  [&] { return SetCallback(handle, Family::OflTask, kMain, user, Any(callback)); });
}

WIROX_API int WIROX_OFLStartGetDevTask(void* handle) {
  return Scripted(Enter("WIROX_OFLStartGetDevTask"),
                  [&] { return StartTaskSession(handle, Family::OflTask, "ofl-task"); });
}

WIROX_API int WIROX_OFLStopGetDevTask(void* handle) {
  return Scripted(Enter("WIROX_OFLStopGetDevTask"), [&] { return StopTaskSession(handle, Family::OflTask); });
}

WIROX_API int WIROX_OFLCloseGetDevTask(void* handle) {
  return Scripted(Enter("WIROX_OFLCloseGetDevTask"), [&] { return CloseTaskSession(handle, Family::OflTask); });
}
