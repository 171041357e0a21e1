/*
 * Writes a log to text files and starts a new file once the current one passes kRollSize. Open
 * sets the names and the first file; Write and WriteA format a text and give it to WriteLine,
 * which adds time and thread id, flushes and rolls. The lock is taken only when m_bLocking is set,
 * and WriteLine, OpenNewFile and MakeFilePath rely on their caller for it. While no file is open,
 * writes are dropped.
 */
#include "xFileLog.h"

#include <cstdarg>

#include "xAutoLock.h"
#include "xDateTime.h"
#include "xUtility.h"

namespace {

constexpr wchar_t kInstanceOption[] = L"/instanceindex=";

std::vector<std::wstring> CommandLineArguments() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!arguments) return {};
  std::vector<std::wstring> list(arguments, arguments + count);
  // The strings are copied by now; the array is one block that the caller must free.
  LocalFree(arguments);
  return list;
}

}  // namespace

// The first argument holding the option decides: "/instanceindex=2" gives 2, while a negative or
// unreadable number gives 0. The option must begin its argument, or the parse fails and gives 0.
int xGetInstanceIndexOf(const std::vector<std::wstring>& arguments) {
  if (arguments.size() < 2) return 0;
  for (const std::wstring& argument : arguments) {
    if (argument.find(kInstanceOption) == std::wstring::npos) continue;
    int index = 0;
    if (swscanf(argument.c_str(), L"/instanceindex=%d", &index) != 1) return 0;
    return index < 0 ? 0 : index;
  }
  return 0;
}

int xGetInstanceIndex() { return xGetInstanceIndexOf(CommandLineArguments()); }

void xConsolePrint(const std::string& line) {
  fputs(line.c_str(), stdout);
  fflush(stdout);
}

xFileLog::xFileLog() : m_dwProcessId(GetCurrentProcessId()), m_nInstanceIndex(xGetInstanceIndex()) {}

xFileLog::~xFileLog() {
  Write(L"---------------Application [%s] Ends----------------", m_strApplicationName.c_str());
  xAutoLock guard(m_bLocking ? &m_lock : nullptr);
  if (m_pFile) fclose(m_pFile);
  m_pFile = nullptr;
}

bool xFileLog::Open(const std::wstring& baseFolder, const std::string& moduleName,
                    const std::wstring& applicationName) {
  xAutoLock guard(m_bLocking ? &m_lock : nullptr);
  m_strBaseFolder = baseFolder;
  m_strModuleName = moduleName;
  m_strApplicationName = applicationName;
  if (m_pFile) fclose(m_pFile);
  m_pFile = nullptr;
  return OpenNewFile();
}

void xFileLog::Write(const wchar_t* format, ...) {
  xAutoLock guard(m_bLocking ? &m_lock : nullptr);
  if (!m_pFile) return;
  wchar_t text[kTextChars + 1] = {};
  va_list args;
  va_start(args, format);
  // _TRUNCATE cuts a longer text to kTextChars characters instead of failing.
  _vsnwprintf_s(text, kTextChars + 1, _TRUNCATE, format, args);
  va_end(args);
  WriteLine(xWStringToAnsi(text));
}

void xFileLog::WriteA(const char* format, ...) {
  xAutoLock guard(m_bLocking ? &m_lock : nullptr);
  if (!m_pFile) return;
  char text[kTextChars + 1] = {};
  va_list args;
  va_start(args, format);
  _vsnprintf_s(text, kTextChars + 1, _TRUNCATE, format, args);
  va_end(args);
  WriteLine(text);
}

// Adds no time, line end or echo and does not check the size, so a file can pass kRollSize here
// and rolls only at the next written line.
void xFileLog::WriteRaw(const void* data, size_t length) {
  xAutoLock guard(m_bLocking ? &m_lock : nullptr);
  if (!m_pFile) return;
  fwrite(data, 1, length, m_pFile);
  fflush(m_pFile);
}

// The base folder is joined without a separator and so has to end with one.
std::wstring xFileLog::MakeFilePath() {
  std::wstring folderPart = xReplaceExtension(xAnsiToWString(m_strModuleName), L"");
  // Gives each instance its own folder: with index 2, "app" becomes "app_2", while index 0 adds
  // nothing.
  if (m_nInstanceIndex != 0) folderPart += L"_" + std::to_wstring(m_nInstanceIndex);
  const std::wstring folder = m_strBaseFolder + folderPart + L"\\";
  if (!xFolderExists(folder)) xCreateFolderTree(folder);
  const std::wstring stem =
      folder + xReplaceExtension(m_strApplicationName, L"") + L"_" + xDateTime().Format(L"yyyy-mm-dd_hh_mi_ss");
  // A roll within the second of the last one must not open the file just
  // closed again and empty it.
  std::wstring path = stem + L".txt";
  for (int n = 1; xFileExists(path); ++n) path = stem + L"_" + std::to_wstring(n) + L".txt";
  return path;
}

std::wstring xFileLog::GetFilePath() {
  xAutoLock guard(m_bLocking ? &m_lock : nullptr);
  return m_strFilePath;
}

void xFileLog::SetEcho(bool echo) {
  xAutoLock guard(m_bLocking ? &m_lock : nullptr);
  m_nEcho = echo ? 1 : 0;
}

void xFileLog::WriteLine(const std::string& text) {
  const std::string time = xWStringToAnsi(xDateTime().Format(L"yyyy-mm-dd hh:mi:ss ms"));
  char threadId[16] = {};
  sprintf_s(threadId, sizeof(threadId), "[%05u] ", static_cast<unsigned>(GetCurrentThreadId()));
  const std::string line = "[" + time + "]" + threadId + text + "\r\n";
  fwrite(line.data(), 1, line.size(), m_pFile);
  if (m_nEcho) xConsolePrint(line);
  // Flushed line by line, so that what was logged is not lost if the process dies.
  fflush(m_pFile);
  // Checked after the write, so a line is never split between files and a file may pass the limit
  // by its last line. If the new file cannot be opened, m_pFile stays null and later writes are
  // dropped until Open is called again.
  if (ftell(m_pFile) > kRollSize) {
    fclose(m_pFile);
    m_pFile = nullptr;
    OpenNewFile();
  }
}

bool xFileLog::OpenNewFile() {
  m_strFilePath = MakeFilePath();
  // Binary mode keeps the "\r\n" of WriteLine from becoming "\r\r\n".
  m_pFile = _wfopen(m_strFilePath.c_str(), L"wb");
  return m_pFile != nullptr;
}

xFuncTracker::~xFuncTracker() {
  // Running in the destructor, this also logs an early return or an exception.
  if (m_bActive) xFileLog::GetInstance().WriteA("%s Leave", m_strName.c_str());
}
