#include "LogUtility.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace {

struct ModulePathParts {
  wchar_t folder[MAX_PATH + 1] = {};
  wchar_t exeName[MAX_PATH + 1] = {};
};

size_t LastSeparator(const std::wstring& path) { return path.find_last_of(L"\\/"); }

const ModulePathParts& ModuleParts() {
  static ModulePathParts parts;
  static std::once_flag once;
  std::call_once(once, [] {
    wchar_t modulePath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, modulePath, MAX_PATH);
    wchar_t longPath[MAX_PATH] = {};
    const DWORD longLength = GetLongPathNameW(modulePath, longPath, MAX_PATH);
    const std::wstring path = longLength > 0 && longLength < MAX_PATH ? longPath : modulePath;
    const size_t slash = LastSeparator(path);
    const size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    wcsncpy(parts.folder, path.substr(0, nameStart).c_str(), MAX_PATH);
    const size_t dot = path.rfind(L'.');
    const size_t nameEnd = dot == std::wstring::npos || dot < nameStart ? path.size() : dot;
    wcsncpy(parts.exeName, path.substr(nameStart, nameEnd - nameStart).c_str(), MAX_PATH);
  });
  return parts;
}

bool PathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool OlderFirst(const FolderFileEntry& a, const FolderFileEntry& b) {
  if (a.wDosDate != b.wDosDate) return a.wDosDate < b.wDosDate;
  return a.wDosTime < b.wDosTime;
}

FolderFileEntry MakeEntry(const std::wstring& folder, const WIN32_FIND_DATAW& data) {
  FolderFileEntry entry = {};
  swprintf_s(entry.szPath, MAX_PATH, L"%s%s", folder.c_str(), data.cFileName);
  entry.nSize = static_cast<int32_t>(data.nFileSizeLow);
  FILETIME local = {};
  FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
  FileTimeToDosDateTime(&local, &entry.wDosDate, &entry.wDosTime);
  return entry;
}

}  // namespace

const wchar_t* GetModuleFolder() { return ModuleParts().folder; }

const wchar_t* GetExeName() { return ModuleParts().exeName; }

bool CreateDirectoryTree(const wchar_t* path) {
  std::wstring target = path ? path : L"";
  if (target.empty()) return false;
  if (target.back() == L'\\' || target.back() == L'/') {
    target.pop_back();
    return CreateDirectoryTree(target.c_str());
  }
  if (PathExists(target)) return true;
  const size_t slash = LastSeparator(target);
  if (slash != std::wstring::npos && slash > 0) CreateDirectoryTree(target.substr(0, slash).c_str());
  CreateDirectoryW(target.c_str(), nullptr);
  return false;
}

void ListFolderFiles(const wchar_t* folder, std::vector<FolderFileEntry>& entries, int64_t& total) {
  total = 0;
  wchar_t pattern[MAX_PATH] = {};
  swprintf_s(pattern, MAX_PATH, L"%s*.*", folder);
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    entries.push_back(MakeEntry(folder, data));
    total += entries.back().nSize;
  } while (FindNextFileW(find, &data));
  FindClose(find);
  std::sort(entries.begin(), entries.end(), OlderFirst);
}

void PruneFolderToSize(const wchar_t* folder, int megabytes) {
  const int64_t budget = static_cast<int64_t>(megabytes) * 1048576;
  std::vector<FolderFileEntry> entries;
  int64_t total = 0;
  ListFolderFiles(folder, entries, total);
  for (const FolderFileEntry& entry : entries) {
    if (total < budget) return;
    if (DeleteFileW(entry.szPath)) total -= entry.nSize;
  }
}

void HexToText(wchar_t* out, int capacity, const uint8_t* data, int length) {
  if (capacity < 0 || !out) return;
  if (capacity == 0) return;
  int count = length;
  if (2 * count > capacity - 2) count = (capacity - 2) / 2;
  if (count < 0) count = 0;
  static const wchar_t kDigits[] = L"0123456789ABCDEF";
  for (int i = 0; i < count; ++i) {
    out[2 * i] = kDigits[data[i] >> 4];
    out[2 * i + 1] = kDigits[data[i] & 0x0F];
  }
  out[2 * count] = L'\0';
}

uint64_t xGetTickCount64() { return GetTickCount64(); }

bool xTickElapsed(uint64_t since, uint64_t period) {
  const int64_t elapsed = static_cast<int64_t>(xGetTickCount64() - since);
  return elapsed >= 0 && static_cast<uint64_t>(elapsed) >= period;
}
