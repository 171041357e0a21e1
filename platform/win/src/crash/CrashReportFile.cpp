// The crash report file. Everything but PrepareCrashReportFiles may run inside
// a signal handler: no allocation, no locks, only open() and close().
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include "CrashSignals.h"
#include "qw/Paths.h"

namespace {

constexpr size_t kMaxNativePath = 4096;

char g_storageRoot[kMaxNativePath] = {};
char g_reportTag;
std::atomic<int> g_reportDescriptor{-1};

HANDLE ReportHandle() { return static_cast<HANDLE>(&g_reportTag); }

class PathBuilder {
 public:
  void Append(const char* text) {
    while (*text) Put(*text++);
  }

  void Put(char c) {
    if (length_ + 1 < sizeof(path_)) path_[length_++] = c;
    else overflow_ = true;
  }

  // One character as UTF-8, a backslash as a slash.
  void PutWide(wchar_t c) {
    const auto code = static_cast<uint32_t>(c);
    if (code == '\\') {
      Put('/');
    } else if (code < 0x80) {
      Put(static_cast<char>(code));
    } else if (code < 0x800) {
      Put(static_cast<char>(0xC0 | code >> 6));
      Put(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      Put(static_cast<char>(0xE0 | code >> 12));
      Put(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      Put(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      Put(static_cast<char>(0xF0 | code >> 18));
      Put(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      Put(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      Put(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }

  const char* Finish() {
    path_[length_] = 0;
    return overflow_ ? nullptr : path_;
  }

 private:
  char path_[kMaxNativePath] = {};
  size_t length_ = 0;
  bool overflow_ = false;
};

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// The native path the way qw::ToNativePath maps it, without the case-insensitive
// lookup: the report folder was made when the handler was installed.
void BuildNativePath(LPCWSTR path, PathBuilder& native) {
  if (IsAsciiLetter(path[0]) && path[1] == L':') {
    native.Append(g_storageRoot);
    native.Put('/');
    native.Put(static_cast<char>(path[0] | 0x20));
    path += 2;
    if (*path != L'\\' && *path != L'/') native.Put('/');
  }
  while (*path) native.PutWide(*path++);
}

}  // namespace

namespace qw {

void PrepareCrashReportFiles() {
  const std::string root = StorageRoot();
  if (root.size() < sizeof(g_storageRoot)) std::memcpy(g_storageRoot, root.c_str(), root.size() + 1);
}

HANDLE CreateCrashReportFile(LPCWSTR path) {
  PathBuilder native;
  BuildNativePath(path, native);
  const char* nativePath = native.Finish();
  const int fd = nativePath ? ::open(nativePath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666) : -1;
  if (fd < 0) return INVALID_HANDLE_VALUE;
  const int previous = g_reportDescriptor.exchange(fd);
  if (previous >= 0) ::close(previous);
  return ReportHandle();
}

int CrashReportDescriptor(HANDLE handle) { return handle == ReportHandle() ? g_reportDescriptor.load() : -1; }

bool CloseCrashReportFile(HANDLE handle) {
  if (handle != ReportHandle()) return false;
  const int fd = g_reportDescriptor.exchange(-1);
  if (fd >= 0) ::close(fd);
  return true;
}

}  // namespace qw
