// What the fatal-signal handler knows about the crash it is reporting, and
// what the filter it calls may use there without allocating or locking.
#pragma once

#include <signal.h>

#include "win/exceptions.h"

namespace qw {

// The signal behind exception pointers that the handler made, or 0.
int CrashSignalOf(const EXCEPTION_POINTERS* pointers);

// True on the crashing thread while the fatal-signal handler runs the filter.
bool IsReportingCrash();

// The one file a filter creates while the process crashes: opened with open()
// on a path converted in place, under a handle value outside the handle table.
HANDLE CreateCrashReportFile(LPCWSTR path);
// The report file's descriptor, or -1 when the handle is not the report file.
int CrashReportDescriptor(HANDLE handle);
bool CloseCrashReportFile(HANDLE handle);
// Notes, while allocating is still allowed, what converting the report path needs.
void PrepareCrashReportFiles();

// Gives the calling thread a stack of its own for signal handlers while the
// object lives, so a stack overflow on that thread is reported too. The stack
// the thread had before is put back after, so a runtime that gave the thread
// one (a sanitizer's) still finds and frees its own when the thread ends.
class ThreadSignalStack {
 public:
  ThreadSignalStack();
  ~ThreadSignalStack();
  ThreadSignalStack(const ThreadSignalStack&) = delete;
  ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

 private:
  void* memory_ = nullptr;
  stack_t previous_ = {};
};

}  // namespace qw
