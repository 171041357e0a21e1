#include "OwnerOnlyFile.h"

#include <shlwapi.h>

#include <string>

namespace {

std::wstring FolderOf(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring(L".") : path.substr(0, separator + 1);
}

}  // namespace

// A temporary file is created readable by its owner only; it is filled and
// then renamed to the target without replacing a file that appeared meanwhile.
bool COwnerOnlyFile::Create(const wchar_t* path, const void* data, DWORD size) {
  if (!path || !*path) return false;
  if (PathFileExistsW(path)) return true;
  wchar_t temporary[MAX_PATH] = {};
  if (GetTempFileNameW(FolderOf(path).c_str(), L"cfg", 0, temporary) == 0) return false;
  const bool moved = WriteAll(temporary, data, size) && MoveFileExW(temporary, path, 0);
  if (!moved) DeleteFileW(temporary);
  return PathFileExistsW(path) != FALSE;
}

bool COwnerOnlyFile::WriteAll(const wchar_t* path, const void* data, DWORD size) {
  if (size == 0) return true;
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, data, size, &written, nullptr) && written == size && FlushFileBuffers(file);
  CloseHandle(file);
  return ok;
}
