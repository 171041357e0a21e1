// Shared helpers of the session tests: a private configuration and data
// folder, unique fleet keys and records, and a server build to load against.
#pragma once

#include <windows.h>
#include <atlstr.h>

#include <cstring>
#include <ostream>
#include <string>

#include "GpsRecords.h"

// Wide texts in test failures as UTF-8.
void PrintTo(const CString& text, std::ostream* out);

namespace sessiontest {

// A temporary program configuration (with the JSON subscriptions switched on
// unless QORVI_TEST_JSON_SUBS is "0") and application data folder; made once.
void UseTestFolders();
// The language file of the tests: every text number reads "T<number>".
void UseTestLanguage();
// A unique IDNO with the given stem: the registries only grow.
std::string UniqueIdno(const char* stem);
int UniqueId();
// Stores the build as the application information the loader and the
// channels compare against.
void SetSvrBuild(int build);
// Runs the main-thread tasks queued for the window the main-thread pool is
// bound to, as the UI thread does when it goes idle.
void RunMainThreadTasks(HWND boundWindow);

inline _GPSVehicleInfo VehicleRecord(const std::string& idno, int id, int devType = 1) {
  _GPSVehicleInfo info = {};
  info.nID = id;
  strncpy(info.szIDNO, idno.c_str(), sizeof(info.szIDNO) - 1);
  strncpy(info.szName, idno.c_str(), sizeof(info.szName) - 1);
  info.nDevType = devType;
  info.ucChnCount = 2;
  return info;
}

}  // namespace sessiontest
