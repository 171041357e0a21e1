// The program's run log: time-stamped lines in the ANSI code page, in
// "Log\<exe>\" below the program folder (or below the client's data folder
// when the program folder cannot be written), a new file past 1 MiB, the
// folder kept under the size budget of "LOG.INI".
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "LogUtility.h"

class CLogWriter {
 public:
  static constexpr int kBufferSize = 10240;

  static CLogWriter* GetInstance();
  static void ReleaseInstance();

  // A writer for the given program folder and executable name, falling back
  // to "Log\<exe>\" below dataFolder. Both folders end with a backslash.
  CLogWriter(const wchar_t* programFolder, const wchar_t* exeName, const wchar_t* dataFolder);
  ~CLogWriter();
  CLogWriter(const CLogWriter&) = delete;
  CLogWriter& operator=(const CLogWriter&) = delete;

  void Log(int level, const wchar_t* format, ...);
  void LogA(int level, const char* format, ...);
  void LogHex(int level, const uint8_t* data, int length, const wchar_t* format, ...);
  void LogText(int level, const wchar_t* text);
  void SetLogName(const wchar_t* name);

  int GetLevel() const { return m_nLevel.load(); }
  int GetSizeLimit() const { return m_nSizeLimit.load(); }
  const wchar_t* GetFilePath() const { return m_szFilePath; }

 private:
  void ReadConfig();
  void RereadConfigWhenDue();
  bool Accepts(int level);
  void WriteMessage();
  bool OpenFile();
  bool OpenFileIn(const wchar_t* folder);
  void CloseFile();

  wchar_t m_szConfigPath[MAX_PATH] = {};
  std::atomic<int> m_nSizeLimit{5};
  std::atomic<int> m_nLevel{2};
  wchar_t m_szFolder[MAX_PATH] = {};
  wchar_t m_szFallbackFolder[MAX_PATH] = {};
  wchar_t m_szFilePath[MAX_PATH] = {};
  SYSTEMTIME m_tmOpen = {};
  SYSTEMTIME m_tmName = {};
  uint32_t m_dwBytesWritten = 0;
  HANDLE m_hFile = INVALID_HANDLE_VALUE;
  CRITICAL_SECTION m_cs;
  wchar_t m_szLogName[MAX_PATH] = L"unknow";
  char m_szLine[kBufferSize] = {};
  wchar_t m_szMessage[kBufferSize] = {};
  char m_szAnsiMessage[kBufferSize] = {};
  std::atomic<uint64_t> m_ullLastConfigRead{0};
};
