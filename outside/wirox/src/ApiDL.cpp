// Configuration download: the C calls.
#include <cstring>

#include "FamilyCalls.h"
#include "TransferParams.h"

using namespace wirox;

namespace {
constexpr size_t kMaxIdno = 259;
}

WIROX_API int WIROX_DLOpenGetDevCfg(void** handle, const char* idno) {
  if (handle == nullptr || idno == nullptr || strnlen(idno, kMaxIdno + 1) > kMaxIdno) return WIROX_ERR_ARGUMENT;
  if (auto scripted = Enter("WIROX_DLOpenGetDevCfg", idno); scripted && *scripted != 0) return *scripted;
  return OpenChannel(handle, Family::GetDevCfg, [&](Channel& channel) {
    DeviceJobParams& params = ParamsOf<DeviceJobParams>(channel);
    params.job = "get-cfg";
    params.idno = idno;
  });
}

WIROX_API int WIROX_DLSetGetDCfgMsgCB(void* handle, void* user, FUNGetCfgMsgCB callback) {
  return Call(Enter("WIROX_DLSetGetDCfgMsgCB"),
              [&] { return SetCallback(handle, Family::GetDevCfg, kMain, user, Any(callback)); });
}

WIROX_API int WIROX_DLSetGetDCfgDataCB(void* handle, void* user, FUNGetCfgDataCB callback) {
  return Call(Enter("WIROX_DLSetGetDCfgDataCB"),
              [&] { return SetCallback(handle, Family::GetDevCfg, kSecond, user, Any(callback)); });
}

WIROX_API int WIROX_DLStartGetDevCfg(void* handle) {
  return Call(Enter("WIROX_DLStartGetDevCfg"), [&] { return StartWithSession(handle, Family::GetDevCfg); });
}

WIROX_API int WIROX_DLStopGetDevCfg(void* handle) {
  return Call(Enter("WIROX_DLStopGetDevCfg"), [&] { return StopAndWait(handle, Family::GetDevCfg); });
}

WIROX_API int WIROX_DLCloseGetDevCfg(void* handle) {
  return Call(Enter("WIROX_DLCloseGetDevCfg"), [&] { return CloseChannel(handle, Family::GetDevCfg); });
}
