// Writes a crash dump into "Mdump\" beside the executable when an exception
// reaches the top of a thread unhandled; the process then ends as it would have.
#pragma once

#include <windows.h>
#include <win/exceptions.h>

class CrashDumpHandler {
 public:
  // Keeps a copy of the application name ("Application" when null), which
  // names the dump files, and sets the process's unhandled-exception filter.
  static CrashDumpHandler& Install(const char* applicationName);

  CrashDumpHandler(const CrashDumpHandler&) = delete;
  CrashDumpHandler& operator=(const CrashDumpHandler&) = delete;

 private:
  CrashDumpHandler() = default;

  // Always EXCEPTION_CONTINUE_SEARCH, so the system's own handling follows the dump.
  static LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pointers);
};
