/*
 * Gives MFC strings their code page conversions, percent coding and splitting, and offers small
 * helpers for file names, file sizes and folders. The conversions go through a temporary buffer
 * that starts out zeroed, so a failed conversion yields an empty string. The functions share no
 * state and can be called in any order.
 */
#include "TextHelpers.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "StringHelpers.h"

namespace {

constexpr int kNumberListChars = 1023;
constexpr wchar_t kReservedNameChars[] = L"\\/:*?\"<>|";

// Written out instead of using isalnum, whose answer depends on the locale.
bool IsAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Reads at most two digits and stops at the first other character: "4G" gives 4 with used set to
// 1, and "G4" gives 0 with used 0.
int HexDigitsValue(const char* at, int& used) {
  int value = 0;
  used = 0;
  while (used < 2 && at[used] && HexNibbleValue(at[used]) != 255) {
    value = value * 16 + HexNibbleValue(at[used]);
    ++used;
  }
  return value;
}

}  // namespace

CString AnsiToCString(const char* text) { return text ? CString(xCharToWString(text).c_str()) : CString(); }

CStringA CStringWToA(const CString& text) {
  // The size includes the terminator, since the length is passed as -1; empty text therefore still
  // gives 1.
  const int size = WideCharToMultiByte(CP_ACP, 0, text.GetString(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return CStringA();
  std::vector<char> buffer(size, '\0');
  WideCharToMultiByte(CP_ACP, 0, text.GetString(), -1, buffer.data(), size, nullptr, nullptr);
  return CStringA(buffer.data());
}

CString Utf8ToCString(const char* text) {
  if (!text) return CString();
  // UTF-8 text does not turn into more wide characters than it has bytes, so this buffer is large
  // enough.
  std::vector<wchar_t> buffer(std::strlen(text) * 3 + 1, L'\0');
  Utf8ToUnicode(text, buffer.data(), static_cast<int>(buffer.size()));
  return CString(buffer.data());
}

CStringA CStringToUtf8(const CString& text) {
  // A UTF-16 unit takes at most three bytes in UTF-8, so four for each and one for the terminator
  // suffice.
  std::vector<char> buffer(static_cast<size_t>(text.GetLength()) * 4 + 1, '\0');
  UnicodeToUtf8(text.GetString(), buffer.data(), static_cast<int>(buffer.size()));
  return CStringA(buffer.data());
}

CStringA PercentEncode(const char* bytes) {
  CStringA encoded;
  if (!bytes) return encoded;
  for (const char* at = bytes; *at; ++at) {
    const auto byte = static_cast<unsigned char>(*at);
    if (IsAsciiAlnum(byte)) {
      encoded += static_cast<char>(byte);
    } else {
      CStringA group;
      // Two digits are written even for small values, so byte 0x0A becomes "%0A".
      group.Format("%%%02X", byte);
      encoded += group;
    }
  }
  return encoded;
}

// A "%" and the two characters after it make one byte, whatever those
// characters are; the hexadecimal value stops at the first one that is not a
// digit. The cursor never moves past the end of the text.
CStringA PercentDecode(const char* text) {
  CStringA decoded;
  if (!text) return decoded;
  for (const char* at = text; *at;) {
    if (*at != '%') {
      decoded += *at++;
      continue;
    }
    int used = 0;
    decoded += static_cast<char>(HexDigitsValue(at + 1, used));
    ++at;
    for (int skipped = 0; skipped < 2 && *at; ++skipped) ++at;
  }
  return decoded;
}

void SplitCString(const CString& text, wchar_t separator, std::vector<CString>& out) {
  int start = 0;
  for (int at = text.Find(separator); at >= 0; at = text.Find(separator, start)) {
    out.push_back(text.Mid(start, at - start));
    start = at + 1;
  }
  // An empty piece at the end is dropped but one in the middle is kept: "a,,b," gives "a", "" and
  // "b". Pieces are appended to what out already holds.
  if (start < text.GetLength()) out.push_back(text.Mid(start));
}

int ParseNumberList(const CString& text, const wchar_t* separators, int* out, int capacity) {
  if (!out || capacity <= 0 || !separators) return 0;
  // wcstok writes terminators into the text it splits, so it works on a copy. Text beyond
  // kNumberListChars is cut off, and the last element stays zero to end the copy.
  wchar_t buffer[kNumberListChars + 1] = {};
  wcsncpy(buffer, text.GetString(), kNumberListChars);
  wchar_t* context = nullptr;
  int stored = 0;
  for (wchar_t* token = wcstok(buffer, separators, &context); token && stored < capacity;
       token = wcstok(nullptr, L"-", &context)) {
    out[stored++] = static_cast<int>(std::wcstol(token, nullptr, 10));
  }
  return stored;
}

CString DisplayPath(const CString& path) {
  const DWORD needed = PathGetDisplayFormW(path, nullptr, 0);
  if (needed == 0) return path;
  CString shown;
  const DWORD written = PathGetDisplayFormW(path, shown.GetBuffer(static_cast<int>(needed)), needed);
  // GetBuffer has to be matched by ReleaseBuffer, which sets the length. A second call that
  // reports no less than the offered size leaves the result empty.
  shown.ReleaseBuffer(written < needed ? static_cast<int>(written) : 0);
  return shown;
}

CString GetSafeFileName(const CString& path) {
  // ReverseFind gives -1 when nothing is found, so the larger value is the last separator of
  // either kind: "a\b/c:d" is cut to "c:d" and becomes "c-d".
  const int cut = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  CString name = cut < 0 ? path : path.Mid(cut + 1);
  name.Replace(L'\\', L'-');
  name.Replace(L':', L'-');
  return name;
}

// Replaces each reserved or control character by one underscore, so "a?b" becomes "a_b".
CString MakeSafePathComponent(const CString& name) {
  CString safe;
  for (int i = 0; i < name.GetLength(); ++i) {
    const wchar_t c = name[i];
    const bool reserved = c < 0x20 || std::wcschr(kReservedNameChars, c) != nullptr;
    safe += reserved ? L'_' : c;
  }
  // Trimming comes before the check, so a name of spaces only, like "." and "..", ends up as "_".
  safe.Trim();
  if (safe.IsEmpty() || safe == L"." || safe == L"..") safe = L"_";
  return safe;
}

// The result tells whether the path exists, not whether it could be read: a file that cannot be
// opened gives 1 with a length of 0.
int GetFileLength(const CString& path, unsigned& length) {
  length = 0;
  if (!PathFileExistsW(path)) return 0;
  CFile file;
  if (file.Open(path, CFile::modeRead | CFile::shareDenyNone)) {
    length = static_cast<unsigned>(file.GetLength());
    file.Close();
  }
  return 1;
}

// Creates only the last folder of the path; its parent has to exist already.
int CreateFolderIfMissing(const wchar_t* path) {
  if (PathFileExistsW(path)) return 1;
  return CreateDirectoryW(path, nullptr) ? 1 : 0;
}
