#include <sys/mman.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "FileMappingObject.h"
#include "NamedObjectTable.h"
#include "win/kernel.h"

namespace {

// Mapped views by address, with their lengths for munmap and msync.
struct ViewTable {
  std::mutex mutex;
  std::map<uintptr_t, size_t> views;
};

ViewTable& Views() {
  static ViewTable* table = new ViewTable;
  return *table;
}

// The view containing `address`; its start and length.
bool FindView(LPCVOID address, uintptr_t& start, size_t& length) {
  auto& table = Views();
  std::lock_guard lock(table.mutex);
  const auto value = reinterpret_cast<uintptr_t>(address);
  auto it = table.views.upper_bound(value);
  if (it == table.views.begin()) return false;
  --it;
  if (value >= it->first + it->second) return false;
  start = it->first;
  length = it->second;
  return true;
}

HANDLE Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace

WIN_EXTERN_C_BEGIN

// Sections backed by the paging file only; a mapping of a file handle is not
// supported here.
HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes, DWORD flProtect,
                                 DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCWSTR lpName) {
  if (hFile != INVALID_HANDLE_VALUE) return Fail(ERROR_NOT_SUPPORTED);
  const uint64_t size = (static_cast<uint64_t>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
  const std::wstring name = lpName ? lpName : L"";
  bool existed = false;
  DWORD error = ERROR_SUCCESS;
  std::shared_ptr<qw::KernelObject> object;
  if (name.empty()) {
    object = qw::FileMappingObject::OpenOrCreate(name, size, existed, error);
  } else {
    bool inProcess = false;
    object = qw::NamedObjectTable::Instance().FindOrAdd(
        name, [&] { return qw::FileMappingObject::OpenOrCreate(name, size, existed, error); }, inProcess);
    existed |= inProcess;
    if (object && !std::dynamic_pointer_cast<qw::FileMappingObject>(object)) return Fail(ERROR_INVALID_HANDLE);
  }
  if (!object) return Fail(error);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return qw::RegisterHandle(object);
}

HANDLE WINAPI OpenFileMappingW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName) {
  if (!lpName || !*lpName) return Fail(ERROR_INVALID_PARAMETER);
  bool inProcess = false;
  DWORD error = ERROR_FILE_NOT_FOUND;
  auto object = qw::NamedObjectTable::Instance().FindOrAdd(
      lpName, [&] { return qw::FileMappingObject::Open(lpName, error); }, inProcess);
  if (!object) return Fail(error);
  if (!std::dynamic_pointer_cast<qw::FileMappingObject>(object)) return Fail(ERROR_INVALID_HANDLE);
  return qw::RegisterHandle(object);
}

LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                            DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap) {
  auto mapping = qw::LookupHandleAs<qw::FileMappingObject>(hFileMappingObject);
  if (!mapping) return Fail(ERROR_INVALID_HANDLE);
  const uint64_t offset = (static_cast<uint64_t>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
  if (offset % 65536 != 0 || offset >= mapping->Size() ||
      dwNumberOfBytesToMap > mapping->Size() - offset) {
    return Fail(offset % 65536 != 0 ? ERROR_MAPPED_ALIGNMENT : ERROR_ACCESS_DENIED);
  }
  const size_t length = dwNumberOfBytesToMap ? dwNumberOfBytesToMap : mapping->Size() - offset;
  // FILE_MAP_COPY shares its bit with the query right inside FILE_MAP_ALL_ACCESS;
  // only FILE_MAP_COPY on its own asks for a private copy.
  const bool copyOnWrite = dwDesiredAccess == FILE_MAP_COPY;
  const bool writable = copyOnWrite || (dwDesiredAccess & FILE_MAP_WRITE) != 0;
  const int protection = PROT_READ | (writable ? PROT_WRITE : 0);
  const int flags = copyOnWrite ? MAP_PRIVATE : MAP_SHARED;
  void* view = ::mmap(nullptr, length, protection, flags, mapping->Descriptor(), static_cast<off_t>(offset));
  if (view == MAP_FAILED) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  auto& table = Views();
  std::lock_guard lock(table.mutex);
  table.views[reinterpret_cast<uintptr_t>(view)] = length;
  return view;
}

BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress) {
  auto& table = Views();
  size_t length;
  {
    std::lock_guard lock(table.mutex);
    auto it = table.views.find(reinterpret_cast<uintptr_t>(lpBaseAddress));
    if (it == table.views.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    length = it->second;
    table.views.erase(it);
  }
  ::munmap(const_cast<LPVOID>(lpBaseAddress), length);
  return TRUE;
}

BOOL WINAPI FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush) {
  uintptr_t start;
  size_t length;
  if (!FindView(lpBaseAddress, start, length)) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  const auto address = reinterpret_cast<uintptr_t>(lpBaseAddress);
  const size_t available = start + length - address;
  const size_t bytes = dwNumberOfBytesToFlush ? std::min<size_t>(dwNumberOfBytesToFlush, available) : available;
  const long page = ::sysconf(_SC_PAGESIZE);
  const uintptr_t aligned = address - address % static_cast<uintptr_t>(page);
  ::msync(reinterpret_cast<void*>(aligned), bytes + (address - aligned), MS_SYNC);
  return TRUE;
}

WIN_EXTERN_C_END
