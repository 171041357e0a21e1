// Win32 error codes for failed file system calls.
#pragma once

#include <string>

#include "win/base.h"

namespace qw {

DWORD Win32ErrorFromErrno(int error);
// ENOENT is ERROR_PATH_NOT_FOUND when the folder of `nativePath` is missing too.
DWORD Win32ErrorForPath(int error, const std::string& nativePath);
// Sets the last error for `error` on `nativePath` and returns FALSE.
BOOL FailWithErrno(int error, const std::string& nativePath = std::string());

}  // namespace qw
