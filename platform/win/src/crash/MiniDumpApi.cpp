// The crash report written in place of a minidump. Everything here may run
// inside a signal handler: no allocation, only write() on a descriptor that
// is already open, and backtrace(), whose unwinder the handler loaded in advance.
#include <errno.h>
#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "CrashSignals.h"
#include "dbghelp.h"
#include "files/FileObject.h"

namespace {

constexpr int kMaxFrames = 64;

class ReportWriter {
 public:
  explicit ReportWriter(int fd) : fd_(fd) {}

  void Text(const char* text) { Write(text, std::strlen(text)); }

  void Decimal(uint64_t value) {
    char digits[24];
    size_t at = sizeof(digits);
    do {
      digits[--at] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value);
    Write(digits + at, sizeof(digits) - at);
  }

  void Hex(uint64_t value, int width) {
    char digits[2 + 16];
    digits[0] = '0';
    digits[1] = 'x';
    for (int i = 0; i < width; ++i) digits[2 + i] = "0123456789ABCDEF"[(value >> (4 * (width - 1 - i))) & 0xF];
    Write(digits, 2 + static_cast<size_t>(width));
  }

  void Pointer(uint64_t value) { Hex(value, 16); }

  bool Ok() const { return ok_; }

 private:
  void Write(const char* data, size_t length) {
    while (ok_ && length > 0) {
      const ssize_t written = ::write(fd_, data, length);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        ok_ = false;
        return;
      }
      data += written;
      length -= static_cast<size_t>(written);
    }
  }

  int fd_;
  bool ok_ = true;
};

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGILL:
      return "SIGILL";
    case SIGFPE:
      return "SIGFPE";
    case SIGABRT:
      return "SIGABRT";
    default:
      return "signal";
  }
}

void WriteException(ReportWriter& out, const EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  if (const int signal = qw::CrashSignalOf(pointers)) {
    out.Text("Signal: ");
    out.Decimal(static_cast<uint64_t>(signal));
    out.Text(" (");
    out.Text(SignalName(signal));
    out.Text(")\n");
  }
  if (!record) return;
  out.Text("Exception code: ");
  out.Hex(record->ExceptionCode, 8);
  out.Text("\nException address: ");
  out.Pointer(reinterpret_cast<uintptr_t>(record->ExceptionAddress));
  out.Text("\n");
  if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
    out.Text(record->ExceptionInformation[0] ? "Fault address (write): " : "Fault address (read): ");
    out.Pointer(record->ExceptionInformation[1]);
    out.Text("\n");
  }
}

void WriteBacktrace(ReportWriter& out, int fd) {
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  out.Text("Backtrace:\n");
  if (out.Ok()) ::backtrace_symbols_fd(frames, count, fd);
}

bool WriteReport(int fd, PMINIDUMP_EXCEPTION_INFORMATION exception) {
  ReportWriter out(fd);
  out.Text("Crash report\nProcess: ");
  out.Decimal(GetCurrentProcessId());
  out.Text("\nThread: ");
  out.Decimal(exception ? exception->ThreadId : GetCurrentThreadId());
  out.Text("\n");
  if (exception && exception->ExceptionPointers) WriteException(out, exception->ExceptionPointers);
  WriteBacktrace(out, fd);
  return out.Ok();
}

}  // namespace

WIN_EXTERN_C_BEGIN

BOOL WINAPI MiniDumpWriteDump(HANDLE hProcess, DWORD ProcessId, HANDLE hFile, MINIDUMP_TYPE DumpType,
                              PMINIDUMP_EXCEPTION_INFORMATION ExceptionParam,
                              PMINIDUMP_USER_STREAM_INFORMATION UserStreamParam,
                              PMINIDUMP_CALLBACK_INFORMATION CallbackParam) {
  if (ProcessId != GetCurrentProcessId()) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  const int fd = qw::FileDescriptorOf(hFile);
  if (fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!WriteReport(fd, ExceptionParam)) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

WIN_EXTERN_C_END
