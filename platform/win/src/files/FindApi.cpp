// FindFirstFileW, FindNextFileW and FindClose.
#include <cerrno>
#include <memory>
#include <string>

#include "files/FileError.h"
#include "files/FindSearch.h"
#include "qw/Paths.h"
#include "win/fileapi.h"

namespace {

HANDLE InvalidHandle(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

bool IsDriveRoot(const std::wstring& folder) {
  return folder.size() == 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/');
}

}  // namespace

HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  if (!lpFileName || !lpFindFileData) return InvalidHandle(ERROR_INVALID_PARAMETER);
  const std::wstring path = lpFileName;
  const size_t separator = path.find_last_of(L"\\/");
  const std::wstring folder = separator == std::wstring::npos ? L"" : path.substr(0, separator + 1);
  const std::wstring pattern = separator == std::wstring::npos ? path : path.substr(separator + 1);
  if (pattern.empty()) return InvalidHandle(ERROR_FILE_NOT_FOUND);
  const std::string nativeFolder = folder.empty() ? std::string(".") : qw::ToNativePath(folder);
  // A drive root has no "." and ".." entries, every other folder has.
  const bool withDotEntries = !IsDriveRoot(folder) && nativeFolder != "/";
  auto search = std::make_shared<qw::FindSearch>();
  if (!search->List(nativeFolder, pattern, withDotEntries)) {
    return InvalidHandle(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : qw::Win32ErrorFromErrno(errno));
  }
  if (!search->Next(*lpFindFileData)) return InvalidHandle(ERROR_FILE_NOT_FOUND);
  return qw::RegisterHandle(search);
}

BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
  const auto search = qw::LookupHandleAs<qw::FindSearch>(hFindFile);
  if (!search || !lpFindFileData) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (search->Next(*lpFindFileData)) return TRUE;
  SetLastError(ERROR_NO_MORE_FILES);
  return FALSE;
}

BOOL WINAPI FindClose(HANDLE hFindFile) {
  if (!qw::LookupHandleAs<qw::FindSearch>(hFindFile) || !qw::CloseHandleEntry(hFindFile)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
