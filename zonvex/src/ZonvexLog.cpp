#include "ZonvexLog.h"

#include <windows.h>

#include <cstdint>

#include "FolderTree.h"
#include "xApplication.h"
#include "xDateTime.h"
#include "xFileLog.h"
#include "xIniFile.h"

namespace {

constexpr wchar_t kDefaultLogFolder[] = L"C:\\Log\\";
constexpr int kKeepDays = 3;
constexpr int64_t kSecondsPerDay = 86400;

std::string WideToAnsi(const std::wstring& text) {
  const int length = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string ansi(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, ansi.data(), length, nullptr, nullptr);
  ansi.resize(static_cast<size_t>(length - 1));
  return ansi;
}

std::wstring AnsiToWide(const std::string& text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
  wide.resize(static_cast<size_t>(length - 1));
  return wide;
}

std::wstring WithoutExtension(const std::wstring& name) {
  const size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}

bool EndsWithSeparator(const std::wstring& path) {
  return !path.empty() && (path.back() == L'\\' || path.back() == L'/');
}

std::wstring Trimmed(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L" \r\n");
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(L" \r\n") - first + 1);
}

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to) {
  for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::wstring NormalisedExtension(const std::wstring& extension) {
  std::wstring normalised = Trimmed(extension);
  ReplaceAll(normalised, L"*.*", L"");
  ReplaceAll(normalised, L"*.", L".");
  return normalised;
}

std::wstring ExtensionOf(const std::wstring& path) {
  const size_t dot = path.rfind(L'.');
  return dot == std::wstring::npos ? std::wstring() : path.substr(dot);
}

// The local last-write time; 30 December 1899 when it cannot be read.
xDateTime LastWriteTime(const std::wstring& path) {
  xDateTime time;
  time.SetDateTime(1899, 12, 30, 0, 0, 0);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return time;
  FILETIME written = {}, local = {};
  SYSTEMTIME system = {};
  if (GetFileTime(file, nullptr, nullptr, &written) && FileTimeToLocalFileTime(&written, &local) &&
      FileTimeToSystemTime(&local, &system)) {
    time = xDateTime(system);
  }
  CloseHandle(file);
  return time;
}

// True when the file stays.
bool KeepFile(const std::wstring& path, const std::wstring& name, const std::wstring& extension,
              const std::wstring& namePattern, int days, const xDateTime& now) {
  if (!namePattern.empty() && name.find(namePattern) == std::wstring::npos) return true;
  if (!extension.empty() && ExtensionOf(path) != extension) return true;
  const int64_t ageDays = (now.GetSeconds() - LastWriteTime(path).GetSeconds()) / kSecondsPerDay;
  if (ageDays <= days) return true;
  DeleteFileW(path.c_str());
  return false;
}

void PruneFolder(const std::wstring& folder, int days, const std::wstring& extension, const std::wstring& namePattern,
                 bool recurse, bool removeEmptied, const xDateTime& now) {
  WIN32_FIND_DATAW entry = {};
  HANDLE find = FindFirstFileW((folder + L"*.*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  bool notEmpty = false;
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = folder + name;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (recurse) PruneFolder(path + L"\\", days, extension, namePattern, recurse, removeEmptied, now);
      if (!removeEmptied) notEmpty = true;
    } else if (KeepFile(path, name, extension, namePattern, days, now)) {
      notEmpty = true;
    }
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  if (removeEmptied && !notEmpty) RemoveDirectoryW(folder.c_str());
}

}  // namespace

void PruneZonvexLogs(const std::wstring& folder, int days, const std::wstring& extension,
                     const std::wstring& namePattern, bool recurse, bool removeEmptied) {
  const xDateTime now;
  const std::wstring start = EndsWithSeparator(folder) ? folder : folder + L"\\";
  PruneFolder(start, days, NormalisedExtension(extension), namePattern, recurse, removeEmptied, now);
}

void InitZonvexLog(const std::wstring& folder, const std::wstring& fileName) {
  xFileLog& log = ZonvexLogFile();
  log.Lock();
  std::wstring logFolder = kDefaultLogFolder;
  xApplication application;
  if (application.Read()) {
    logFolder = application.GetModuleFolder() + L"Log\\";
    log.SetModuleName(WideToAnsi(application.GetProgramFileName()));
    log.SetLevel(xIniFile(application.GetModuleFolder() + L"LOG.INI").ReadInt(L"LOG", L"LEVEL", 1));
  }
  const std::wstring target = folder.empty() ? logFolder : folder;
  CreateFolderTree(target);
  PruneZonvexLogs(target, kKeepDays, L".txt", AnsiToWide(log.GetModuleName()) + L"-" + WithoutExtension(fileName),
                  true, false);
  // The files the log itself writes: "<program>\<name>_<time>.txt".
  PruneZonvexLogs(target, kKeepDays, L".txt", WithoutExtension(fileName) + L"_", true, false);
  log.SetLocation(target, fileName);
  const bool opened = log.OpenForAppend(log.BuildPath());
  log.Unlock();
  if (opened) {
    log.Write(L"---------------Application [%s] Begins [Level=%d][%d]----------------", fileName.c_str(), log.GetLevel(),
              log.GetInstanceIndex());
  }
}
