// Device commands answered with an MC message: PTZ, texts, SMS, dispatch
// commands, port data, transparent configuration, traffic and motion.
#include "ChannelCalls.h"
#include "TaskRequest.h"

using namespace wirox;
using wiroxwire::WireHeader;

namespace {

constexpr size_t kMaxIdno = 260;
constexpr size_t kMaxSim = 64;
constexpr size_t kMaxSms = 4096;
constexpr int kMaxPortData = 64 * 1024;

std::string Bytes(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }

WireHeader Device(const char* op, const char* idno) { return std::move(WireHeader(op).Set("idno", idno)); }

// A text of at most `limit` bytes to one device; `mode` tells its encoding.
int SendText(const char* name, const char* idno, const char* text, size_t limit, int mode, void* user,
             FUNMCMsgCB callback) {
  return Scripted(Enter(name, idno != nullptr ? idno : ""), [&] {
    if (!TextFits(idno, kMaxIdno) || !TextFits(text, limit + 1)) return int{WIROX_ERR_ARGUMENT};
    return SendMessageTask("text", TaskBody(Device("text", idno).Set("mode", mode), text), user, callback, nullptr);
  });
}

int SendSms(const char* name, const char* idno, int kind, const char* simNumber, const char* text, int ex) {
  return Scripted(Enter(name, idno != nullptr ? idno : "", kind), [&] {
    if (!TextFits(idno, kMaxIdno) || !TextFits(simNumber, kMaxSim) || !TextFits(text, kMaxSms)) {
      return int{WIROX_ERR_ARGUMENT};
    }
    return SendMessageTask("sms", TaskBody(Device("sms", idno).Set("kind", kind).Set("sim", simNumber).Set("ex", ex),
                                           text),
                           nullptr, nullptr, nullptr);
  });
}

// A request for one device whose parameters `params` adds.
template <class Params>
int SendDevice(const char* name, const char* op, const char* idno, std::string_view record, void* user,
               FUNMCMsgCB callback, void** request, Params&& params) {
  return Scripted(Enter(name, idno != nullptr ? idno : ""), [&] {
    if (!TextFits(idno, kMaxIdno) || request == nullptr) return int{WIROX_ERR_ARGUMENT};
    WireHeader header = Device(op, idno);
    params(header);
    return SendMessageTask(op, TaskBody(header, record), user, callback, request);
  });
}

void NoParams(WireHeader&) {}

}  // namespace

WIROX_API int WIROX_MCSendPtz(const char* idno, int channel, int command, int speed, int parameter, void* user,
                              FUNMCMsgCB callback) {
  return Scripted(Enter("WIROX_MCSendPtz", idno != nullptr ? idno : "", channel, command, speed, parameter), [&] {
    if (!TextFits(idno, kMaxIdno)) return int{WIROX_ERR_ARGUMENT};
    return SendMessageTask("ptz",
                           TaskBody(Device("ptz", idno).Set("channel", channel).Set("command", command)
                                        .Set("speed", speed).Set("param", parameter)),
                           user, callback, nullptr);
  });
}

WIROX_API int WIROX_MCSendText(const char* idno, const char* text, void* user, FUNMCMsgCB callback) {
  return SendText("WIROX_MCSendText", idno, text, 255, 0, user, callback);
}

WIROX_API int WIROX_MCSendTextEx(const char* idno, const char* text, void* user, FUNMCMsgCB callback) {
  return SendText("WIROX_MCSendTextEx", idno, text, 255, 1, user, callback);
}

WIROX_API int WIROX_MCSendTextMoreEx(const char* idno, const char* text, void* user, FUNMCMsgCB callback) {
  return SendText("WIROX_MCSendTextMoreEx", idno, text, 1024, 2, user, callback);
}

WIROX_API int WIROX_MCSendSMS(const char* idno, int kind, const char* simNumber, const char* text) {
  return SendSms("WIROX_MCSendSMS", idno, kind, simNumber, text, 0);
}

WIROX_API int WIROX_MCSendSMSEx(const char* idno, int kind, const char* simNumber, const char* text) {
  return SendSms("WIROX_MCSendSMSEx", idno, kind, simNumber, text, 1);
}

WIROX_API int WIROX_MCSendDispatchCommand(const char* idno, const void* record, void* user, FUNMCMsgCB callback,
                                          void** request) {
  if (record == nullptr) return WIROX_ERR_ARGUMENT;
  return SendDevice("WIROX_MCSendDispatchCommand", "dispatch", idno, Bytes(record, WIROX_DISPATCH_RECORD_SIZE), user,
                    callback, request, NoParams);
}

WIROX_API int WIROX_MCTransparentPortData(const char* idno, int port, const void* data, int length, void* user,
                                          FUNMCMsgCB callback, void** request) {
  if (length < 0 || length > kMaxPortData || (data == nullptr && length > 0)) return WIROX_ERR_ARGUMENT;
  return SendDevice("WIROX_MCTransparentPortData", "port-data", idno,
                    length > 0 ? Bytes(data, static_cast<size_t>(length)) : std::string(), user, callback, request,
                    [&](WireHeader& header) { header.Set("port", port); });
}

WIROX_API int WIROX_MCTransparentConfig(const char* idno, int command, const void* buffer, void* user,
                                        FUNMCMsgCB callback, void** request) {
  if (buffer == nullptr) return WIROX_ERR_ARGUMENT;
  return SendDevice("WIROX_MCTransparentConfig", "transparent-config", idno,
                    Bytes(buffer, WIROX_DEV_CFG_BUFFER_SIZE), user, callback, request,
                    [&](WireHeader& header) { header.Set("command", command); });
}

WIROX_API int WIROX_MCReadNetFlowStatistics(const char* idno, void* user, FUNMCMsgCB callback, void** request) {
  return SendDevice("WIROX_MCReadNetFlowStatistics", "net-flow-read", idno, {}, user, callback, request, NoParams);
}

WIROX_API int WIROX_MCSetNetFlowParam(const char* idno, const void* record, void* user, FUNMCMsgCB callback,
                                      void** request) {
  if (record == nullptr) return WIROX_ERR_ARGUMENT;
  return SendDevice("WIROX_MCSetNetFlowParam", "net-flow-set", idno, Bytes(record, WIROX_NET_FLOW_RECORD_SIZE), user,
                    callback, request, NoParams);
}

WIROX_API int WIROX_MCClearNetFlowStatistics(const char* idno, void* user, FUNMCMsgCB callback, void** request) {
  return SendDevice("WIROX_MCClearNetFlowStatistics", "net-flow-clear", idno, {}, user, callback, request, NoParams);
}

WIROX_API int WIROX_MCAdjustNetFlowStatistics(const char* idno, int monthUsedMb, void* user, FUNMCMsgCB callback,
                                              void** request) {
  return SendDevice("WIROX_MCAdjustNetFlowStatistics", "net-flow-adjust", idno, {}, user, callback, request,
                    [&](WireHeader& header) { header.Set("month", monthUsedMb); });
}

WIROX_API int WIROX_MCReadMotionParam(const char* idno, int channel, void* user, FUNMCMsgCB callback, void** request) {
  return SendDevice("WIROX_MCReadMotionParam", "motion-read", idno, {}, user, callback, request,
                    [&](WireHeader& header) { header.Set("channel", channel); });
}

WIROX_API int WIROX_MCSetMotionParam(const char* idno, int channel, const void* record, void* user,
                                     FUNMCMsgCB callback, void** request) {
  if (record == nullptr) return WIROX_ERR_ARGUMENT;
  return SendDevice("WIROX_MCSetMotionParam", "motion-set", idno, Bytes(record, WIROX_MOTION_RECORD_SIZE), user,
                    callback, request, [&](WireHeader& header) { header.Set("channel", channel); });
}
