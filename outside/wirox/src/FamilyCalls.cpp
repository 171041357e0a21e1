#include "FamilyCalls.h"

#include <windows.h>

#include "qw/Paths.h"

namespace wirox {

int StartWithSession(void* handle, Family family) {
  {
    Library& lib = Library::Get();
    std::lock_guard<std::mutex> lock(lib.mutex);
    if (lib.Find(handle, family) == nullptr) return WIROX_ERR_HANDLE;
    if (!lib.CurrentSession()) return WIROX_ERR_NOT_LOGGED;
  }
  return StartChannel(handle, family);
}

int StopAndWait(void* handle, Family family) {
  std::shared_ptr<std::recursive_mutex> gate;
  {
    Library& lib = Library::Get();
    std::lock_guard<std::mutex> lock(lib.mutex);
    Channel* channel = lib.Find(handle, family);
    if (channel == nullptr) return WIROX_ERR_HANDLE;
    gate = channel->gate;
  }
  const int result = StopChannel(handle, family);
  std::lock_guard<std::recursive_mutex> wait(*gate);
  return result;
}

std::string NativePath(const wchar_t* path) { return qw::ToNativePath(std::wstring(path)); }

std::string NativePathAnsi(const char* path) {
  const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (length <= 0) return std::string();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), length);
  wide.resize(static_cast<size_t>(length - 1));
  return qw::ToNativePath(wide);
}

}  // namespace wirox
