/*
 * Writes log lines to a file and starts a new one when the size limit is passed. Write holds the
 * lock while it formats the text, hands the line to WriteLine and lets RollOverWhenFull switch
 * files. Opening goes through OpenFile, which closes the previous handle first. SetLocation and
 * SetModuleName have to come before BuildPath, as the path is put together from their values.
 */
#include "xFileLog.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>

#include "FolderTree.h"
#include "xDateTime.h"

namespace {

constexpr wchar_t kInstanceOption[] = L"/instanceindex=";

template <typename Text>
Text WithoutExtension(const Text& name) {
  // Cuts at the last dot: "client.exe" gives "client", and "a.b.txt" gives "a.b".
  const size_t dot = name.rfind('.');
  return dot == Text::npos ? name : name.substr(0, dot);
}

std::wstring AnsiToWide(const std::string& text) {
  if (text.empty()) return {};
  // With -1 as input length the count includes the terminator, which the resize below drops again.
  const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
  wide.resize(static_cast<size_t>(length - 1));
  return wide;
}

std::string WideToAnsi(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string ansi(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, ansi.data(), length, nullptr, nullptr);
  ansi.resize(static_cast<size_t>(length - 1));
  return ansi;
}

std::string LineHeader() {
  char thread[32];
  // Thread 1234 gives "[01234] "; the number is padded to five digits, and longer ones are printed
  // in full.
  sprintf_s(thread, sizeof(thread), "[%05u] ", static_cast<unsigned>(GetCurrentThreadId()));
  return "[" + WideToAnsi(xFormatDateTime(L"yyyy-mm-dd hh:mi:ss ms", xDateTime()).c_str()) + "]" + thread;
}

}  // namespace

xFileLog::xFileLog() : m_processId(GetCurrentProcessId()), m_instanceIndex(ParseInstanceIndex(GetCommandLineW())) {}

xFileLog::~xFileLog() {
  // The closing line needs the open handle, so it is written before Close.
  if (IsOpen()) Write(L"---------------Application [%s] Ends----------------", m_fileName.c_str());
  Close();
}

int xFileLog::ParseInstanceIndex(const wchar_t* commandLine) {
  if (!commandLine) return 0;
  const wchar_t* option = wcsstr(commandLine, kInstanceOption);
  if (!option) return 0;
  // _wtoi stops at the first character that is no digit, so "2 /other" gives 2 and an empty value
  // gives 0.
  const int index = _wtoi(option + wcslen(kInstanceOption));
  return index < 0 ? 0 : index;
}

void xFileLog::Lock() {
  if (m_useLock) m_lock.Lock();
}

void xFileLog::Unlock() {
  if (m_useLock) m_lock.Unlock();
}

void xFileLog::SetLocation(const std::wstring& folder, const std::wstring& fileName) {
  m_folder = folder;
  m_fileName = fileName;
}

std::wstring xFileLog::BuildPath() const {
  // No separator is put between the two parts, so the folder must bring its own trailing one.
  std::wstring folder = m_folder + AnsiToWide(WithoutExtension(m_moduleName));
  if (m_instanceIndex != 0) folder += L"_" + std::to_wstring(m_instanceIndex);
  folder += L"\\";
  CreateFolderTree(folder);
  return folder + WithoutExtension(m_fileName) + L"_" + xFormatDateTime(L"yyyy-mm-dd_hh_mi_ss", xDateTime()) +
         L".txt";
}

bool xFileLog::OpenFile(const std::wstring& path, DWORD disposition) {
  Close();
  m_file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  if (!IsOpen()) return false;
  // Set after success, so a failed open leaves the previous path in place although its file is
  // closed.
  m_path = path;
  SetFilePointer(m_file, 0, nullptr, FILE_END);
  return true;
}

bool xFileLog::OpenForAppend(const std::wstring& path) {
  if (!OpenFile(path, OPEN_ALWAYS)) return false;
  // Exactly 10,240,000 bytes are still appended to; one byte more and the file is reopened empty.
  if (GetFileSize(m_file, nullptr) > kMaxFileSize) return OpenFile(path, CREATE_ALWAYS);
  return true;
}

void xFileLog::Close() {
  if (IsOpen()) CloseHandle(m_file);
  m_file = INVALID_HANDLE_VALUE;
}

void xFileLog::Write(const wchar_t* format, ...) {
  Lock();
  // Checked under the lock, as another thread's Write may be changing the handle during a
  // roll-over.
  if (!IsOpen()) {
    Unlock();
    return;
  }
  wchar_t text[kBufferSize];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 10,239 characters and a terminator instead of failing.
  _vsnwprintf_s(text, kBufferSize, _TRUNCATE, format, args);
  va_end(args);
  WriteLine(LineHeader() + WideToAnsi(text) + "\r\n");
  RollOverWhenFull();
  Unlock();
}

void xFileLog::WriteLine(const std::string& line) {
  DWORD written = 0;
  WriteFile(m_file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  // Pushes each line to the disk, so it outlasts a crash of the process, at the price of slower
  // writes.
  FlushFileBuffers(m_file);
  if (m_echo) {
    fputs(line.c_str(), stdout);
    fflush(stdout);
  }
}

void xFileLog::RollOverWhenFull() {
  // Moving by zero just reads the position, which is the size after appending; 10,240,001 is the
  // first value that rolls over. If the new file can't be opened, the log stays closed and later
  // writes do nothing.
  if (SetFilePointer(m_file, 0, nullptr, FILE_CURRENT) >= kMaxFileSize + 1) OpenFile(BuildPath(), CREATE_ALWAYS);
}

namespace {
xFileLog g_zonvexLog;  // opened by the host's Initialize, closed when the library is unloaded
}  // namespace

xFileLog& ZonvexLogFile() { return g_zonvexLog; }
