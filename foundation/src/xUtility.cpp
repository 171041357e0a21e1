#include "xUtility.h"

#include <windows.h>

#include <vector>

#include "xApplication.h"

namespace {

std::wstring ToWide(UINT codePage, const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(length, L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string FromWide(UINT codePage, const std::wstring& text) {
  if (text.empty()) return {};
  const int length =
      WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string narrow(length, '\0');
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr,
                      nullptr);
  return narrow;
}

std::wstring WithBackslashes(std::wstring path) {
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

constexpr wchar_t kSeparators[] = L"\\/";

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A path that starts at a root or names a drive is taken as it stands; any
// other is relative to the program folder.
std::wstring InProgramFolder(const std::wstring& path) {
  const bool rooted = (!path.empty() && IsSeparator(path[0])) || path.find(L':') != std::wstring::npos;
  return rooted ? path : xGetApplication().GetModuleFolder() + path;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DriveRootListable(const std::wstring& drive) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((drive + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return true;
}

unsigned long AddressPartValue(const std::wstring& part) {
  unsigned long value = 0;
  for (wchar_t c : part) {
    if (c < L'0' || c > L'9') return 256;
    value = value * 10 + (c - L'0');
    if (value > 255) return 256;
  }
  return part.empty() ? 256 : value;
}

}  // namespace

std::wstring xUtf8ToWString(const std::string& text) { return ToWide(CP_UTF8, text); }

std::string xWStringToUtf8(const std::wstring& text) { return FromWide(CP_UTF8, text); }

std::string xWStringToAnsi(const std::wstring& text) {
  std::string ansi = FromWide(CP_ACP, text);
  return ansi.empty() ? std::string(" ") : ansi;
}

std::wstring xAnsiToWString(const std::string& text) {
  std::wstring wide = ToWide(CP_ACP, text);
  return wide.empty() ? std::wstring(L" ") : wide;
}

std::string xUtf8ToAnsi(const std::string& text) { return xWStringToAnsi(xUtf8ToWString(text)); }

std::wstring xGetFileName(const std::wstring& path) {
  const std::wstring normalised = WithBackslashes(path);
  const size_t slash = normalised.rfind(L'\\');
  return slash == std::wstring::npos ? normalised : normalised.substr(slash + 1);
}

std::wstring xGetFolderPart(const std::wstring& path) {
  const size_t slash = path.find_last_of(kSeparators);
  return slash == std::wstring::npos ? path : path.substr(0, slash + 1);
}

std::wstring xReplaceExtension(const std::wstring& path, const std::wstring& extension) {
  const size_t dot = path.rfind(L'.');
  return (dot == std::wstring::npos ? path : path.substr(0, dot)) + extension;
}

bool xFileExists(const std::wstring& path) {
  std::wstring full = WithBackslashes(path);
  if (full.find(L'\\') == std::wstring::npos) full = xGetApplication().GetModuleFolder() + full;
  const DWORD attributes = GetFileAttributesW(full.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool xFileExistsA(const std::string& path) { return xFileExists(xAnsiToWString(path)); }

bool xFolderExists(const std::wstring& path) {
  std::wstring folder = path;
  if (!folder.empty() && IsSeparator(folder.back())) folder.pop_back();
  folder = InProgramFolder(folder);
  if (folder.size() == 2 && folder[1] == L':') return DriveRootListable(folder);
  return IsFolder(folder);
}

bool xCreateFolderTree(const std::wstring& path) {
  if (xFolderExists(path)) return true;
  for (size_t slash = path.find_first_of(kSeparators); slash != std::wstring::npos;
       slash = path.find_first_of(kSeparators, slash + 1)) {
    const std::wstring prefix = path.substr(0, slash);
    const bool driveRoot = prefix.size() == 2 && prefix[1] == L':';
    if (!prefix.empty() && !driveRoot && !xFolderExists(prefix) && !xCreateFolder(prefix)) return false;
  }
  return xFolderExists(path) || xCreateFolder(path);
}

bool xCreateFolder(const std::wstring& path) { return CreateDirectoryW(path.c_str(), nullptr) != FALSE; }

std::wstring xGetTempFolder(const std::wstring& name) {
  wchar_t buffer[MAX_PATH] = {};
  const DWORD length = GetTempPathW(MAX_PATH - 1, buffer);
  std::wstring folder = length > 0 && length < MAX_PATH - 1 ? std::wstring(buffer, length) : std::wstring();
  if (!name.empty()) folder += name + L"\\";
  return folder;
}

std::wstring xFormatErrorText(unsigned long code) {
  const DWORD error = code == 0 ? GetLastError() : static_cast<DWORD>(code);
  wchar_t message[1024] = {};
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                      message, _countof(message), nullptr);
  if (length == 0) return {};
  wchar_t text[1100] = {};
  swprintf_s(text, _countof(text), L"%s.(%u)", message, static_cast<unsigned>(error));
  return text;
}

bool xIsIpAddressText(const std::wstring& text) {
  if (text.find(L':') != std::wstring::npos) return true;
  std::vector<std::wstring> parts(1);
  for (wchar_t c : text) {
    if (c == L'.') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  if (parts.size() != 4) return false;
  for (const std::wstring& part : parts) {
    if (AddressPartValue(part) > 255) return false;
  }
  return true;
}
