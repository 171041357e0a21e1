// Device transfers and upgrades: the C calls. An upgrade and a file transfer
// are one kind of handle, so that either name's Stop and Close end either.
#include <cstring>

#include "FamilyCalls.h"
#include "TransferParams.h"

using namespace wirox;

namespace {

constexpr size_t kMaxText = 259;

int OpenTransfer(const char* name, void** handle, const char* idno, const char* job, int fileKind, int fileId,
                 const char* fileName, std::string info) {
  if (handle == nullptr || idno == nullptr || fileName == nullptr || strnlen(idno, kMaxText + 1) > kMaxText ||
      strnlen(fileName, kMaxText + 1) > kMaxText) {
    return WIROX_ERR_ARGUMENT;
  }
  if (auto scripted = Enter(name, idno, fileKind, fileId, fileName); scripted && *scripted != 0) return *scripted;
  return OpenChannel(handle, Family::DevTransfer, [&](Channel& channel) {
    DeviceJobParams& params = ParamsOf<DeviceJobParams>(channel);
    params.job = job;
    params.idno = idno;
    params.fileKind = fileKind;
    params.fileId = fileId;
    params.fileName = fileName;
    params.info = std::move(info);
  });
}

std::string Record(const void* record, size_t size) {
  return record != nullptr ? std::string(static_cast<const char*>(record), size) : std::string();
}

}  // namespace

WIROX_API int WIROX_DUOpenDevUpgrade(void** handle, const char* idno, const void* info, int fileId,
                                     const char* fileName) {
  if (info == nullptr) return WIROX_ERR_ARGUMENT;
  return OpenTransfer("WIROX_DUOpenDevUpgrade", handle, idno, "upgrade", 0, fileId, fileName,
                      Record(info, WIROX_UPGRADE_INFO_SIZE));
}

WIROX_API int WIROX_DUOpenDevUpgradeEx(void** handle, const char* idno, const void* infoEx, int fileId,
                                       const char* fileName) {
  if (infoEx == nullptr) return WIROX_ERR_ARGUMENT;
  return OpenTransfer("WIROX_DUOpenDevUpgradeEx", handle, idno, "upgrade", 1, fileId, fileName,
                      Record(infoEx, WIROX_UPGRADE_INFO_EX_SIZE));
}

WIROX_API int WIROX_DUOpenDevUploadFile(void** handle, const char* idno, int fileKind, int, int fileId,
                                        const char* fileName) {
  return OpenTransfer("WIROX_DUOpenDevUploadFile", handle, idno, "upload-file", fileKind, fileId, fileName, {});
}

WIROX_API int WIROX_DUSetDevUpMsgCB(void* handle, void* user, FUNTransferMsgCB callback) {
  return Call(Enter("WIROX_DUSetDevUpMsgCB"),
              [&] { return SetCallback(handle, Family::DevTransfer, kMain, user, Any(callback)); });
}

WIROX_API int WIROX_DUSetDevUploadFileMsgCB(void* handle, void* user, FUNTransferMsgCB callback) {
  return Call(Enter("WIROX_DUSetDevUploadFileMsgCB"),
              [&] { return SetCallback(handle, Family::DevTransfer, kMain, user, Any(callback)); });
}

WIROX_API int WIROX_DUStartDevUpgrade(void* handle) {
  return Call(Enter("WIROX_DUStartDevUpgrade"), [&] { return StartWithSession(handle, Family::DevTransfer); });
}

WIROX_API int WIROX_DUStartDevUploadFile(void* handle) {
  return Call(Enter("WIROX_DUStartDevUploadFile"), [&] { return StartWithSession(handle, Family::DevTransfer); });
}

WIROX_API int WIROX_DUStopDevUgprade(void* handle) {
  return Call(Enter("WIROX_DUStopDevUgprade"), [&] { return StopAndWait(handle, Family::DevTransfer); });
}

WIROX_API int WIROX_DUStopDevUploadFile(void* handle) {
  return Call(Enter("WIROX_DUStopDevUploadFile"), [&] { return StopAndWait(handle, Family::DevTransfer); });
}

WIROX_API int WIROX_DUCloseDevUpgrade(void* handle) {
  return Call(Enter("WIROX_DUCloseDevUpgrade"), [&] { return CloseChannel(handle, Family::DevTransfer); });
}

WIROX_API int WIROX_DUCloseDevUploadFile(void* handle) {
  return Call(Enter("WIROX_DUCloseDevUploadFile"), [&] { return CloseChannel(handle, Family::DevTransfer); });
}
