// Uploads to the server and configuration writes: the C calls.
#include <algorithm>
#include <cstring>

#include "FamilyCalls.h"
#include "TransferParams.h"

using namespace wirox;

namespace {

constexpr size_t kMaxName = 259;

int OpenUpload(const char* name, void** handle, std::string path, const char* kind, int fileKind,
               std::string info = std::string()) {
  if (auto scripted = Enter(name, kind, fileKind); scripted && *scripted != 0) return *scripted;
  return OpenChannel(handle, Family::Upload, [&](Channel& channel) {
    UploadParams& params = ParamsOf<UploadParams>(channel);
    params.path = std::move(path);
    params.kind = kind;
    params.fileKind = fileKind;
    params.info = std::move(info);
  });
}

int ReadUpload(void* handle, const std::function<int(const UploadParams&)>& read) {
  return EditChannel(handle, Family::Upload, [&](Channel& channel) {
    const UploadParams& params = ParamsOf<UploadParams>(channel);
    if (!params.finished) return static_cast<int>(WIROX_ERR_STATE);
    return read(params);
  });
}

}  // namespace

WIROX_API int WIROX_ULOpenDevParamFile(void** handle, const char* path) {
  if (handle == nullptr || path == nullptr) return WIROX_ERR_ARGUMENT;
  return OpenUpload("WIROX_ULOpenDevParamFile", handle, NativePathAnsi(path), "param", 0);
}

WIROX_API int WIROX_ULOpenDevParamFileW(void** handle, const wchar_t* path) {
  if (handle == nullptr || path == nullptr) return WIROX_ERR_ARGUMENT;
  return OpenUpload("WIROX_ULOpenDevParamFileW", handle, NativePath(path), "param", 0);
}

WIROX_API int WIROX_ULOpenDevUpgradeFileW(void** handle, const void* info, const wchar_t* path) {
  if (handle == nullptr || info == nullptr || path == nullptr) return WIROX_ERR_ARGUMENT;
  return OpenUpload("WIROX_ULOpenDevUpgradeFileW", handle, NativePath(path), "upgrade", 0,
                    std::string(static_cast<const char*>(info), WIROX_UPGRADE_INFO_SIZE));
}

WIROX_API int WIROX_ULOpenDevUpgradeFileExW(void** handle, const void* infoEx, const wchar_t* path) {
  if (handle == nullptr || infoEx == nullptr || path == nullptr) return WIROX_ERR_ARGUMENT;
  return OpenUpload("WIROX_ULOpenDevUpgradeFileExW", handle, NativePath(path), "upgrade", 1,
                    std::string(static_cast<const char*>(infoEx), WIROX_UPGRADE_INFO_EX_SIZE));
}

WIROX_API int WIROX_ULOpenFile2SvrMD5W(void** handle, const wchar_t* path, int fileKind) {
  if (handle == nullptr || path == nullptr) return WIROX_ERR_ARGUMENT;
  return OpenUpload("WIROX_ULOpenFile2SvrMD5W", handle, NativePath(path), "file", fileKind);
}

WIROX_API int WIROX_ULOpenFile2SvrMD5Ex(void** handle) {
  if (handle == nullptr) return WIROX_ERR_ARGUMENT;
  return OpenUpload("WIROX_ULOpenFile2SvrMD5Ex", handle, std::string(), "offline", 0);
}

WIROX_API int WIROX_ULSetFileInfoMD5ExW(void* handle, const wchar_t* path, const void* info) {
  return Call(Enter("WIROX_ULSetFileInfoMD5ExW"), [&] {
    if (path == nullptr || info == nullptr) return static_cast<int>(WIROX_ERR_ARGUMENT);
    std::string native = NativePath(path);
    return EditChannel(handle, Family::Upload, [&](Channel& channel) {
      UploadParams& params = ParamsOf<UploadParams>(channel);
      params.path = std::move(native);
      params.info.assign(static_cast<const char*>(info), WIROX_OFL_FILE_INFO_SIZE);
      return WIROX_OK;
    });
  });
}

WIROX_API int WIROX_ULSetUploadMsgCB(void* handle, void* user, FUNTransferMsgCB callback) {
  return Call(Enter("WIROX_ULSetUploadMsgCB"),
              [&] { return SetCallback(handle, Family::Upload, kMain, user, Any(callback)); });
}

WIROX_API int WIROX_ULStartUpload(void* handle) {
  return Call(Enter("WIROX_ULStartUpload"), [&] {
    int result = EditChannel(handle, Family::Upload, [&](Channel& channel) {
      UploadParams& params = ParamsOf<UploadParams>(channel);
      if (params.path.empty()) return static_cast<int>(WIROX_ERR_STATE);
      params.finished = false;
      return static_cast<int>(WIROX_OK);
    });
    return result == WIROX_OK ? StartWithSession(handle, Family::Upload) : result;
  });
}

WIROX_API int WIROX_ULStopUpload(void* handle) {
  return Call(Enter("WIROX_ULStopUpload"), [&] { return StopAndWait(handle, Family::Upload); });
}

WIROX_API int WIROX_ULCloseUpload(void* handle) {
  return Call(Enter("WIROX_ULCloseUpload"), [&] { return CloseChannel(handle, Family::Upload); });
}

WIROX_API int WIROX_ULGetDestFileID(void* handle, int* fileId) {
  return Call(Enter("WIROX_ULGetDestFileID"), [&] {
    if (fileId == nullptr) return static_cast<int>(WIROX_ERR_ARGUMENT);
    return ReadUpload(handle, [&](const UploadParams& params) {
      *fileId = params.fileId;
      return WIROX_OK;
    });
  });
}

WIROX_API int WIROX_ULGetDestFileName(void* handle, int* fileId, char* name) {
  return Call(Enter("WIROX_ULGetDestFileName"), [&] {
    if (fileId == nullptr || name == nullptr) return static_cast<int>(WIROX_ERR_ARGUMENT);
    return ReadUpload(handle, [&](const UploadParams& params) {
      *fileId = params.fileId;
      const size_t length = std::min(params.fileName.size(), kMaxName);
      std::memcpy(name, params.fileName.data(), length);
      name[length] = '\0';
      return WIROX_OK;
    });
  });
}

// ---- configuration written to a device ----

WIROX_API int WIROX_ULOpenSetDevCfg(void** handle, const char* idno, int fileId, const char* fileName) {
  if (handle == nullptr || idno == nullptr || fileName == nullptr || strnlen(idno, kMaxName + 1) > kMaxName ||
      strnlen(fileName, kMaxName + 1) > kMaxName) {
    return WIROX_ERR_ARGUMENT;
  }
  if (auto scripted = Enter("WIROX_ULOpenSetDevCfg", idno, fileId, fileName); scripted && *scripted != 0) {
    return *scripted;
  }
  return OpenChannel(handle, Family::SetDevCfg, [&](Channel& channel) {
    DeviceJobParams& params = ParamsOf<DeviceJobParams>(channel);
    params.job = "set-cfg";
    params.idno = idno;
    params.fileId = fileId;
    params.fileName = fileName;
  });
}

WIROX_API int WIROX_ULSetSetDCfgMsgCB(void* handle, void* user, FUNTransferMsgCB callback) {
  return Call(Enter("WIROX_ULSetSetDCfgMsgCB"),
              [&] { return SetCallback(handle, Family::SetDevCfg, kMain, user, Any(callback)); });
}

WIROX_API int WIROX_ULStartSetDevCfg(void* handle) {
  return Call(Enter("WIROX_ULStartSetDevCfg"), [&] { return StartWithSession(handle, Family::SetDevCfg); });
}

WIROX_API int WIROX_ULStopSetDevCfg(void* handle) {
  return Call(Enter("WIROX_ULStopSetDevCfg"), [&] { return StopAndWait(handle, Family::SetDevCfg); });
}

WIROX_API int WIROX_ULCloseSetDevCfg(void* handle) {
  return Call(Enter("WIROX_ULCloseSetDevCfg"), [&] { return CloseChannel(handle, Family::SetDevCfg); });
}
