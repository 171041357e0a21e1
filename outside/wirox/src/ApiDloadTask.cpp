// The WiFi download-task query, one page per start.
#include "ChannelCalls.h"
#include "TaskReply.h"
#include "TaskRequest.h"

using namespace wirox;

namespace {

constexpr size_t kMaxIdno = 32;
constexpr size_t kMaxLabel = 260;
constexpr int kMaxPage = 1000;

}  // namespace

WIROX_API int WIROX_OpenDloadTaskQuery(void** handle, int first, int pageSize) {
  return Scripted(Enter("WIROX_OpenDloadTaskQuery", first, pageSize), [&] {
    if (first < 0 || pageSize < 1 || pageSize > kMaxPage) return int{WIROX_ERR_ARGUMENT};
    return OpenChannel(handle, Family::DloadQuery, [&](Channel& channel) {
      channel.numbers["first"] = first;
      channel.numbers["count"] = pageSize;
    });
  });
}

WX_TASK_REG(WIROX_SetDloadTaskQueryMsgCB, Family::DloadQuery, kMain, FUNQueryMsgCB)
WX_TASK_REG(WIROX_SetDloadTaskQueryDataCB, Family::DloadQuery, kSecond, FUNRecordDataCB)
WX_TASK_REG(WIROX_SetDloadTaskQueryCountCB, Family::DloadQuery, kThird, FUNQueryCountCB)

WIROX_API int WIROX_StartDloadTaskQuery(void* handle, const char* idno, int kind, int state, const char* label,
                                        const void* begin, const void* end) {
  return Scripted(Enter("WIROX_StartDloadTaskQuery", idno != nullptr ? idno : "", kind, state), [&] {
    if (!TextFits(idno, kMaxIdno) || !TextFits(label, kMaxLabel) || begin == nullptr || end == nullptr) {
      return int{WIROX_ERR_ARGUMENT};
    }
    int result = EditChannel(handle, Family::DloadQuery, [&](Channel& channel) {
      channel.texts["idno"] = idno;
      channel.texts["label"] = label;
      channel.texts["begin"] = TaskReply::TimeText(begin);
      channel.texts["end"] = TaskReply::TimeText(end);
      channel.numbers["kind"] = kind;
      channel.numbers["state"] = state;
      return WIROX_OK;
    });
    return result != WIROX_OK ? result : StartTaskSession(handle, Family::DloadQuery, "dload-tasks");
  });
}

WX_TASK_STOP(WIROX_StopDloadTaskQuery, Family::DloadQuery)
WX_TASK_CLOSE(WIROX_CloseDloadTaskQuery, Family::DloadQuery)
