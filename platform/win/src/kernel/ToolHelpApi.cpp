#include <cwchar>
#include <mutex>
#include <vector>

#include <tlhelp32.h>

#include "ProcessInfo.h"
#include "qw/KernelObject.h"
#include "qw/Paths.h"

namespace {

// The processes as they were when the snapshot was taken, and a cursor.
class ProcessSnapshot : public qw::KernelObject {
 public:
  explicit ProcessSnapshot(std::vector<PROCESSENTRY32W> entries) : entries_(std::move(entries)) {}

  BOOL Copy(size_t index, LPPROCESSENTRY32W entry) {
    std::lock_guard lock(mutex_);
    if (index == kNext) index = next_;
    if (index >= entries_.size()) {
      SetLastError(ERROR_NO_MORE_FILES);
      return FALSE;
    }
    *entry = entries_[index];
    next_ = index + 1;
    return TRUE;
  }

  static constexpr size_t kNext = static_cast<size_t>(-1);

 private:
  std::mutex mutex_;
  const std::vector<PROCESSENTRY32W> entries_;
  size_t next_ = 0;
};

PROCESSENTRY32W EntryOf(const qw::ProcessInfo& info) {
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  entry.th32ProcessID = static_cast<DWORD>(info.pid);
  entry.cntThreads = static_cast<DWORD>(info.threads);
  entry.th32ParentProcessID = static_cast<DWORD>(info.parentPid);
  entry.pcPriClassBase = 8;
  const std::wstring name = qw::Utf8ToWide(info.name);
  std::wcsncpy(entry.szExeFile, name.c_str(), MAX_PATH - 1);
  return entry;
}

BOOL CopyEntry(HANDLE snapshot, LPPROCESSENTRY32W entry, size_t index) {
  auto object = qw::LookupHandleAs<ProcessSnapshot>(snapshot);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!entry || entry->dwSize < sizeof(PROCESSENTRY32W)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  return object->Copy(index, entry);
}

}  // namespace

WIN_EXTERN_C_BEGIN

HANDLE WINAPI CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID) {
  if (!(dwFlags & TH32CS_SNAPPROCESS)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<PROCESSENTRY32W> entries;
  for (const auto& info : qw::ListOwnProcesses()) entries.push_back(EntryOf(info));
  return qw::RegisterHandle(std::make_shared<ProcessSnapshot>(std::move(entries)));
}

BOOL WINAPI Process32FirstW(HANDLE hSnapshot, LPPROCESSENTRY32W lppe) { return CopyEntry(hSnapshot, lppe, 0); }

BOOL WINAPI Process32NextW(HANDLE hSnapshot, LPPROCESSENTRY32W lppe) {
  return CopyEntry(hSnapshot, lppe, ProcessSnapshot::kNext);
}

WIN_EXTERN_C_END
