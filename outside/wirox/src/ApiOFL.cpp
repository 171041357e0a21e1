// Offline files and device offline tasks: the query sessions.
#include "ChannelCalls.h"
#include "TaskReply.h"
#include "TaskRequest.h"

using namespace wirox;

namespace {

constexpr size_t kMaxIdno = 64;
constexpr size_t kMaxTag = 260;

}  // namespace

WX_TASK_OPEN(WIROX_OFLOpenGetFileInfo, Family::OflFile)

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

WX_TASK_REG(WIROX_OFLSetGetFileInfoCB, Family::OflFile, kMain, FUNTypedDataCB)
WX_TASK_START(WIROX_OFLStartGetOflFileInfo, Family::OflFile, "ofl-files")
WX_TASK_STOP(WIROX_OFLStopGetFileInfo, Family::OflFile)
WX_TASK_CLOSE(WIROX_OFLCloseGetFileInfo, Family::OflFile)

WX_TASK_OPEN(WIROX_OFLOpenGetDevOflTask, Family::OflTask)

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

WX_TASK_REG(WIROX_OFLSetGetDevTaskCB, Family::OflTask, kMain, FUNTypedDataCB)
WX_TASK_START(WIROX_OFLStartGetDevTask, Family::OflTask, "ofl-task")
WX_TASK_STOP(WIROX_OFLStopGetDevTask, Family::OflTask)
WX_TASK_CLOSE(WIROX_OFLCloseGetDevTask, Family::OflTask)
