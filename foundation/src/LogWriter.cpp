#include "LogWriter.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "CommonUtility.h"

namespace {

constexpr uint64_t kConfigRereadMs = 60000;
constexpr DWORD kRollSize = 1048576;
constexpr int kHexTextRoom = 10176;
constexpr int kHexLabelRoom = 10236;

std::atomic<CLogWriter*> g_instance{nullptr};

int BudgetFromSetting(int megabytes) { return megabytes <= 5 || megabytes > 1024 ? 5 : megabytes; }

}  // namespace

CLogWriter* CLogWriter::GetInstance() {
  CLogWriter* writer = g_instance.load(std::memory_order_acquire);
  if (!writer) {
    wchar_t appData[MAX_PATH] = {};
    GetAppDataFolder(appData);
    wchar_t dataFolder[MAX_PATH] = {};
    swprintf_s(dataFolder, MAX_PATH, L"%s\\lumbo\\", appData);
    writer = new CLogWriter(GetModuleFolder(), GetExeName(), dataFolder);
    g_instance.store(writer, std::memory_order_release);
  }
  return writer;
}

void CLogWriter::ReleaseInstance() { delete g_instance.exchange(nullptr); }

CLogWriter::CLogWriter(const wchar_t* programFolder, const wchar_t* exeName, const wchar_t* dataFolder) {
  swprintf_s(m_szFolder, MAX_PATH, L"%sLog\\%s\\", programFolder, exeName);
  swprintf_s(m_szFallbackFolder, MAX_PATH, L"%sLog\\%s\\", dataFolder, exeName);
  swprintf_s(m_szConfigPath, MAX_PATH, L"%sLOG.INI", programFolder);
  GetLocalTime(&m_tmOpen);
  GetLocalTime(&m_tmName);
  InitializeCriticalSection(&m_cs);
  m_ullLastConfigRead = xGetTickCount64();
  ReadConfig();
}

CLogWriter::~CLogWriter() {
  CloseFile();
  DeleteCriticalSection(&m_cs);
}

void CLogWriter::ReadConfig() {
  m_nLevel = static_cast<int>(GetPrivateProfileIntW(L"LOG", L"LEVEL", 2, m_szConfigPath));
  m_nSizeLimit = BudgetFromSetting(static_cast<int>(GetPrivateProfileIntW(L"LOG", L"SIZE", 5, m_szConfigPath)));
}

void CLogWriter::RereadConfigWhenDue() {
  if (!xTickElapsed(m_ullLastConfigRead, kConfigRereadMs)) return;
  ReadConfig();
  m_ullLastConfigRead = xGetTickCount64();
}

bool CLogWriter::Accepts(int level) {
  RereadConfigWhenDue();
  return level >= m_nLevel;
}

void CLogWriter::Log(int level, const wchar_t* format, ...) {
  if (!Accepts(level)) return;
  EnterCriticalSection(&m_cs);
  va_list args;
  va_start(args, format);
  _vsnwprintf_s(m_szMessage, kBufferSize, _TRUNCATE, format, args);
  va_end(args);
  WriteMessage();
  LeaveCriticalSection(&m_cs);
}

void CLogWriter::LogA(int level, const char* format, ...) {
  if (!Accepts(level)) return;
  char* text = new char[kBufferSize];
  va_list args;
  va_start(args, format);
  _vsnprintf_s(text, kBufferSize, _TRUNCATE, format, args);
  va_end(args);
  EnterCriticalSection(&m_cs);
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, m_szMessage, kBufferSize);
  m_szMessage[length > 0 ? length - 1 : 0] = L'\0';
  m_szMessage[kBufferSize - 1] = L'\0';
  WriteMessage();
  LeaveCriticalSection(&m_cs);
  delete[] text;
}

void CLogWriter::LogHex(int level, const uint8_t* data, int length, const wchar_t* format, ...) {
  if (!Accepts(level)) return;
  EnterCriticalSection(&m_cs);
  m_szMessage[0] = L'\0';
  if (format) {
    va_list args;
    va_start(args, format);
    _vsnwprintf_s(m_szMessage, kHexLabelRoom, _TRUNCATE, format, args);
    va_end(args);
  }
  wcscat(m_szMessage, L"  ");
  const int used = static_cast<int>(wcslen(m_szMessage));
  HexToText(m_szMessage + used, kHexTextRoom - used, data, length);
  WriteMessage();
  LeaveCriticalSection(&m_cs);
}

void CLogWriter::LogText(int level, const wchar_t* text) {
  if (!Accepts(level)) return;
  EnterCriticalSection(&m_cs);
  wcsncpy(m_szMessage, text ? text : L"", kBufferSize - 1);
  m_szMessage[kBufferSize - 1] = L'\0';
  WriteMessage();
  LeaveCriticalSection(&m_cs);
}

void CLogWriter::SetLogName(const wchar_t* name) {
  EnterCriticalSection(&m_cs);
  wcsncpy(m_szLogName, name ? name : L"", MAX_PATH - 1);
  m_szLogName[MAX_PATH - 1] = L'\0';
  LeaveCriticalSection(&m_cs);
}

void CLogWriter::WriteMessage() {
  if (!OpenFile()) return;
  if (GetFileSize(m_hFile, nullptr) > kRollSize) {
    CloseFile();
    if (!OpenFile()) return;
  }
  SYSTEMTIME now;
  GetLocalTime(&now);
  const int prefixLength = sprintf_s(m_szLine, kBufferSize, "%04d-%02d-%02d   %02d:%02d:%02d   ", now.wYear,
                                     now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  const int ansiLength =
      WideCharToMultiByte(CP_ACP, 0, m_szMessage, -1, m_szAnsiMessage, kBufferSize, nullptr, nullptr);
  m_szAnsiMessage[ansiLength > 0 ? ansiLength - 1 : 0] = '\0';
  m_szAnsiMessage[kBufferSize - 1] = '\0';
  const int room = kBufferSize - prefixLength - 3;
  const int messageLength = std::min(static_cast<int>(strlen(m_szAnsiMessage)), room);
  memcpy(m_szLine + prefixLength, m_szAnsiMessage, messageLength);
  memcpy(m_szLine + prefixLength + messageLength, "\r\n", 3);
  const DWORD lineLength = static_cast<DWORD>(prefixLength + messageLength + 2);
  fputs(m_szLine, stdout);
  SetFilePointer(m_hFile, 0, nullptr, FILE_END);
  DWORD written = 0;
  WriteFile(m_hFile, m_szLine, lineLength, &written, nullptr);
  m_dwBytesWritten += lineLength;
}

bool CLogWriter::OpenFile() {
  if (m_hFile != INVALID_HANDLE_VALUE) return true;
  if (OpenFileIn(m_szFolder)) return true;
  if (!OpenFileIn(m_szFallbackFolder)) return false;
  wcscpy(m_szFolder, m_szFallbackFolder);
  return true;
}

bool CLogWriter::OpenFileIn(const wchar_t* folder) {
  CreateDirectoryTree(folder);
  PruneFolderToSize(folder, m_nSizeLimit);
  GetLocalTime(&m_tmOpen);
  GetLocalTime(&m_tmName);
  swprintf_s(m_szFilePath, MAX_PATH, L"%s%s----%4d-%02d-%02d %02d-%02d-%02d----%4d-%02d-%02d %02d-%02d-%02d.log", folder,
             m_szLogName, m_tmOpen.wYear, m_tmOpen.wMonth, m_tmOpen.wDay, m_tmOpen.wHour, m_tmOpen.wMinute,
             m_tmOpen.wSecond, m_tmName.wYear, m_tmName.wMonth, m_tmName.wDay, m_tmName.wHour, m_tmName.wMinute,
             m_tmName.wSecond);
  m_hFile = CreateFileW(m_szFilePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (m_hFile == INVALID_HANDLE_VALUE) return false;
  m_dwBytesWritten = GetFileSize(m_hFile, nullptr);
  return true;
}

void CLogWriter::CloseFile() {
  if (m_hFile == INVALID_HANDLE_VALUE) return;
  CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
}
