// Trace file of the utility family: lines stamped to the millisecond with the
// writing thread's id, a new file past 10,240,000 bytes, and a closing line
// when the process ends. Nothing is written until Open names the file.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "xCriticalSection.h"
#include "xSingleInstance.h"

class xFileLog : public xSingleInstance<xFileLog> {
 public:
  static constexpr long kRollSize = 10240000;
  static constexpr int kTextChars = 10240;

  xFileLog();
  virtual ~xFileLog();
  xFileLog(const xFileLog&) = delete;
  xFileLog& operator=(const xFileLog&) = delete;

  // Files go to baseFolder + module name (without extension, "_<index>" for
  // instances other than 0) + backslash; each is named after the application.
  bool Open(const std::wstring& baseFolder, const std::string& moduleName, const std::wstring& applicationName);
  void Write(const wchar_t* format, ...);
  void WriteA(const char* format, ...);
  void WriteRaw(const void* data, size_t length);
  std::wstring MakeFilePath();
  std::wstring GetFilePath();
  void SetEcho(bool echo);

 private:
  void WriteLine(const std::string& text);
  bool OpenNewFile();

  bool m_bLocking = true;
  xCriticalSection m_lock;
  FILE* m_pFile = nullptr;
  std::wstring m_strFilePath;
  std::string m_strTag = "NA";
  std::string m_strSecond;
  [[maybe_unused]] int32_t m_nSpare = 0;
  std::string m_strModuleName;
  std::wstring m_strBaseFolder;
  std::wstring m_strApplicationName;
  [[maybe_unused]] int32_t m_nSpareFlag = 1;
  uint32_t m_dwProcessId = 0;
  int32_t m_nEcho = 1;
  int32_t m_nInstanceIndex = 0;
};

// Writes "<name> Leave" to the trace file when it goes out of scope.
class xFuncTracker {
 public:
  explicit xFuncTracker(const std::string& functionName) : m_strName(functionName) {}
  virtual ~xFuncTracker();
  xFuncTracker(const xFuncTracker&) = delete;
  xFuncTracker& operator=(const xFuncTracker&) = delete;

 private:
  std::string m_strName;
  bool m_bActive = true;
};

// The number after "/instanceindex=" in the first argument that begins with it; 0 otherwise.
int xGetInstanceIndex();
int xGetInstanceIndexOf(const std::vector<std::wstring>& arguments);
void xConsolePrint(const std::string& line);
