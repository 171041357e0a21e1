/*
 * Turns the profile calls into reads and edits of an IniDocument. The constructor picks the native
 * path and takes that path's shared CachedProfile, so instances for the same file work on the same
 * state. Reads pass a lambda to its Read; edits go through Edit to its Modify, and the returned
 * code becomes the last error. GetInt and GetStruct build on GetString, and WriteStruct on
 * WriteString, so they share its handling of names, quotes and nulls.
 */
#include "profile/PrivateProfile.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "profile/ProfileCache.h"
#include "qw/Paths.h"

namespace qw {
namespace {

// The permissions are octal and meant for a file that does not exist yet. The process's umask
// still narrows them: with 022 the file gets 0644.
const ProfileFile::NewFile kNewProfileFile{TextEncoding::Ansi, 0666};

// A null or empty name falls back to win.ini. One slash of either kind is enough to bypass the
// program folder, so "sub/app.ini" goes to ToNativePath as it stands.
std::string NativeProfilePath(const wchar_t* fileName) {
  const std::wstring name = fileName && *fileName ? fileName : L"win.ini";
  if (name.find_first_of(L"\\/") == std::wstring::npos) return ToNativePath(ProgramFolder() + "/" + WideToUtf8(name));
  return ToNativePath(name);
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Blanks are trimmed at the end but kept at the start: " a " becomes " a". A null default counts
// as empty.
std::wstring DefaultText(const wchar_t* defaultText) {
  std::wstring text = defaultText ? defaultText : L"";
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  return text;
}

// One matching pair of surrounding quotes, single or double, is removed.
std::wstring WithoutQuotes(const std::wstring& value) {
  // The length check keeps a lone quote from matching itself as both ends.
  if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// An optional sign and decimal digits at the start; 0 when there are none.
UINT LeadingNumber(const std::wstring& text) {
  // Reading stops at the first character that is not a digit, so "12abc" gives 12 and "0x10" gives
  // 0.
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  const bool negative = i < text.size() && text[i] == L'-';
  if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) ++i;
  // Unsigned arithmetic wraps modulo 2^32 instead of overflowing. "-12" gives 0 - 12 = 4294967284,
  // which is -12 again once the caller reads it as an INT.
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) value = value * 10 + (text[i] - L'0');
  return negative ? 0u - value : value;
}

// Null counts as free of line breaks, so optional arguments can be checked without a test of their
// own.
bool HoldsLineBreak(const wchar_t* text) { return text && std::wcspbrk(text, L"\r\n") != nullptr; }

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

}  // namespace

// The reference stays valid because cache entries are never removed, so a PrivateProfile can be a
// short-lived temporary.
PrivateProfile::PrivateProfile(const wchar_t* fileName) : file_(ProfileCache::For(NativeProfilePath(fileName))) {}

// With both names given, the lambda adds exactly one item, whether or not the key is found.
// Callers rely on that when they take items.front().
PrivateProfile::Answer PrivateProfile::GetString(const wchar_t* section, const wchar_t* key,
                                                 const wchar_t* defaultText) const {
  // A null section decides the answer even when a key is given.
  if (!section) return Answer{true, SectionNames()};
  Answer answer{key == nullptr, {}};
  const DWORD error = file_.Read([&](const IniDocument& document) {
    if (!key) {
      for (const auto& entry : document.Entries(section)) answer.items.push_back(entry.first);
      return;
    }
    const auto value = document.Value(section, key);
    // A value that is found wins even when it is empty. Quotes are removed from stored values
    // only; a default keeps its own.
    answer.items.push_back(value ? WithoutQuotes(*value) : DefaultText(defaultText));
  });
  SetLastError(error);
  return answer;
}

UINT PrivateProfile::GetInt(const wchar_t* section, const wchar_t* key, INT defaultValue) const {
  if (!section || !key) return static_cast<UINT>(defaultValue);
  // The empty default makes a missing key look like an empty value, and both give defaultValue.
  // Text without a number, such as "abc", gives 0 instead.
  const Answer answer = GetString(section, key, L"");
  const std::wstring& text = answer.items.front();
  return text.empty() ? static_cast<UINT>(defaultValue) : LeadingNumber(text);
}

std::vector<std::wstring> PrivateProfile::SectionNames() const {
  std::vector<std::wstring> names;
  SetLastError(file_.Read([&](const IniDocument& document) { names = document.SectionNames(); }));
  return names;
}

std::vector<std::wstring> PrivateProfile::SectionLines(const wchar_t* section) const {
  std::vector<std::wstring> lines;
  if (!section) return lines;
  SetLastError(file_.Read([&](const IniDocument& document) {
    // WithoutQuotes is not applied here, unlike in GetString.
    for (const auto& [key, value] : document.Entries(section)) lines.push_back(key + L"=" + value);
  }));
  return lines;
}

BOOL PrivateProfile::GetStruct(const wchar_t* section, const wchar_t* key, void* data, UINT size) const {
  if (!section || !key || (!data && size)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::wstring text = GetString(section, key, L"").items.front();
  // The text holds two digits for each byte and two for a checksum byte: a size of 4 needs (4 + 1)
  // * 2 = 10 characters. A missing key reads as empty text and fails here too. The check also
  // guarantees an even length for the loop and at least one byte for bytes.back().
  if (text.size() != (static_cast<size_t>(size) + 1) * 2) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  std::vector<unsigned char> bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    bytes.push_back(static_cast<unsigned char>(high * 16 + low));
  }
  unsigned char sum = 0;
  for (UINT i = 0; i < size; ++i) sum = static_cast<unsigned char>(sum + bytes[i]);
  // The checksum is the low eight bits of the sum: FF and 02 add up to 101 hex, so the stored byte
  // must be 01.
  if (sum != bytes.back()) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  // The caller's memory is written only after every check has passed, and without the checksum
  // byte.
  std::copy(bytes.begin(), bytes.end() - 1, static_cast<unsigned char*>(data));
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// A line break would split the line and plant other keys or sections in the file.
BOOL PrivateProfile::WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value) const {
  // This must come before the argument check, which refuses a null section.
  if (!section && !key && !value) return Flush();
  // A ']' would end the section header early, and a '=' in the key would move part of the name
  // into the value.
  if (!section || HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value) ||
      std::wcschr(section, L']') || (key && std::wcschr(key, L'='))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Edit([&](IniDocument& document) {
    // The key is tested first, so a value passed with a null key is ignored.
    if (!key) return document.DeleteSection(section);
    if (!value) return document.DeleteKey(section, key);
    return document.SetValue(section, key, value);
  });
}

BOOL PrivateProfile::WriteSection(const wchar_t* section, const std::vector<std::wstring>* lines) const {
  bool linesValid = true;
  if (lines) {
    for (const auto& line : *lines) linesValid = linesValid && !HoldsLineBreak(line.c_str());
  }
  if (!section || HoldsLineBreak(section) || std::wcschr(section, L']') || !linesValid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Edit([&](IniDocument& document) {
    // An empty list is not the same as null: it replaces the section's lines with none.
    return lines ? document.ReplaceSection(section, *lines) : document.DeleteSection(section);
  });
}

BOOL PrivateProfile::WriteStruct(const wchar_t* section, const wchar_t* key, const void* data, UINT size) const {
  // With section and key null as well, this becomes the request to flush.
  if (!data) return WriteString(section, key, nullptr);
  std::wstring text;
  unsigned char sum = 0;
  wchar_t digits[3];
  const auto* bytes = static_cast<const unsigned char*>(data);
  // The extra pass at i == size appends the sum of the bytes before it, the form GetStruct checks:
  // FF 02 is written as "FF0201".
  for (UINT i = 0; i <= size; ++i) {
    const unsigned char byte = i < size ? bytes[i] : sum;
    std::swprintf(digits, 3, L"%02X", byte);
    text += digits;
    sum = static_cast<unsigned char>(sum + byte);
  }
  return WriteString(section, key, text.c_str());
}

BOOL PrivateProfile::Flush() const {
  const DWORD error = file_.Flush();
  SetLastError(error);
  return error == ERROR_SUCCESS ? TRUE : FALSE;
}

// The result tells whether Modify succeeded, not whether the edit changed anything; the lambda's
// own bool goes to Modify.
BOOL PrivateProfile::Edit(const std::function<bool(IniDocument&)>& edit) const {
  const DWORD error = file_.Modify(edit, kNewProfileFile);
  SetLastError(error);
  return error == ERROR_SUCCESS ? TRUE : FALSE;
}

}  // namespace qw
