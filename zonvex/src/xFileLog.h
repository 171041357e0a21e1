// The library's log file: time-stamped lines in the ANSI code page, echoed on
// standard output, rolled over to a new file past 10,240,000 bytes.
#pragma once

#include <windows.h>

#include <string>

#include "xCriticalSection.h"

class xFileLog {
 public:
  static constexpr int kBufferSize = 10240;
  static constexpr DWORD kMaxFileSize = 10240000;

  xFileLog();
  // Writes the closing line when a file is open, then closes it.
  ~xFileLog();
  xFileLog(const xFileLog&) = delete;
  xFileLog& operator=(const xFileLog&) = delete;

  // The number after "/instanceindex="; 0 when absent or negative.
  static int ParseInstanceIndex(const wchar_t* commandLine);

  void Lock();
  void Unlock();

  void SetModuleName(const std::string& ansiName) { m_moduleName = ansiName; }
  const std::string& GetModuleName() const { return m_moduleName; }
  void SetLevel(int level) { m_level = level; }
  int GetLevel() const { return m_level; }
  int GetInstanceIndex() const { return m_instanceIndex; }
  void SetLocation(const std::wstring& folder, const std::wstring& fileName);
  const std::wstring& GetFileName() const { return m_fileName; }
  const std::wstring& GetPath() const { return m_path; }
  bool IsOpen() const { return m_file != INVALID_HANDLE_VALUE; }

  // folder + module name without extension [+ "_" instance] + "\" (created
  // when missing) + file name without extension + "_" + time + ".txt".
  std::wstring BuildPath() const;
  // Opens the path for appending; a file past the size limit is started anew.
  bool OpenForAppend(const std::wstring& path);
  void Close();

  // Nothing while no file is open.
  void Write(const wchar_t* format, ...);

 private:
  bool OpenFile(const std::wstring& path, DWORD disposition);
  void WriteLine(const std::string& line);
  void RollOverWhenFull();

  bool m_useLock = true;
  xCriticalSection m_lock;
  HANDLE m_file = INVALID_HANDLE_VALUE;
  std::wstring m_path;
  std::string m_moduleName = "NA";
  std::wstring m_folder;
  std::wstring m_fileName;
  int m_level = 1;
  DWORD m_processId;
  bool m_echo = true;
  int m_instanceIndex;
};

// The library's one log, built when the library is loaded.
xFileLog& ZonvexLogFile();
