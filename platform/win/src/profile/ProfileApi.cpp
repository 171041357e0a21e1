// The wide profile-file functions.
#include <cwchar>

#include "profile/PrivateProfile.h"
#include "profile/ProfileCache.h"
#include "profile/ProfileBuffer.h"
#include "qw/Profile.h"
#include "win/profile.h"

namespace qw {

// The switch holds for the whole process: until it is reset, replacing any profile file fails with
// access denied at the rename step.
void SetProfileRenameFailsForTesting(bool fails) { ProfileFile::SetRenameFailsForTesting(fails); }

void FlushProfileFiles() { ProfileCache::FlushAll(); }

}  // namespace qw

namespace {

// An empty string marks the end, so the list must close with two NULs and cannot carry an empty
// item. "a=1", NUL, "b=2", NUL, NUL gives two items.
std::vector<std::wstring> SplitDoubleNulList(const wchar_t* list) {
  std::vector<std::wstring> items;
  // The step skips the item and its NUL: after "a=1" it moves 3 + 1 = 4 characters.
  for (const wchar_t* item = list; *item; item += std::wcslen(item) + 1) items.emplace_back(item);
  return items;
}

}  // namespace

using qw::PrivateProfile;

// A null section or key asks for a list, which is cut by a different rule than a single value.
// With nSize 4, the value "hello" is returned as "hel" with the result 3, while a list that is too
// long returns 2.
DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                      LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
  const auto answer = PrivateProfile(lpFileName).GetString(lpAppName, lpKeyName, lpDefault);
  if (answer.isList) return qw::CopyListToBuffer(answer.items, lpReturnedString, nSize);
  return qw::CopyToBuffer(answer.items.front(), lpReturnedString, nSize);
}

// The default comes back as a UINT, so a negative nDefault must be cast to INT by the caller.
UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName) {
  return PrivateProfile(lpFileName).GetInt(lpAppName, lpKeyName, nDefault);
}

DWORD WINAPI GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName) {
  return qw::CopyListToBuffer(PrivateProfile(lpFileName).SectionNames(), lpszReturnBuffer, nSize);
}

// A null section gives an empty list, which the buffer receives as two NULs if it has room for
// them.
DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize,
                                       LPCWSTR lpFileName) {
  return qw::CopyListToBuffer(PrivateProfile(lpFileName).SectionLines(lpAppName), lpReturnedString, nSize);
}

BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                                       LPCWSTR lpFileName) {
  return PrivateProfile(lpFileName).WriteString(lpAppName, lpKeyName, lpString);
}

BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName) {
  // Null deletes the section, while an empty lpString yields an empty list and so replaces the
  // section's lines with none.
  if (!lpString) return PrivateProfile(lpFileName).WriteSection(lpAppName, nullptr);
  const auto lines = SplitDoubleNulList(lpString);
  return PrivateProfile(lpFileName).WriteSection(lpAppName, &lines);
}

// The data goes straight into lpStruct, with no terminator and no truncation: uSizeStruct must
// match the stored size exactly or the call fails.
BOOL WINAPI GetPrivateProfileStructW(LPCWSTR lpszSection, LPCWSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct,
                                     LPCWSTR szFile) {
  return PrivateProfile(szFile).GetStruct(lpszSection, lpszKey, lpStruct, uSizeStruct);
}

// A null lpStruct deletes the key.
BOOL WINAPI WritePrivateProfileStructW(LPCWSTR lpszSection, LPCWSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct,
                                       LPCWSTR szFile) {
  return PrivateProfile(szFile).WriteStruct(lpszSection, lpszKey, lpStruct, uSizeStruct);
}

// The null file name selects win.ini, here and in the two functions below, so they share its
// cached edits with callers that name the file.
DWORD WINAPI GetProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                               DWORD nSize) {
  return GetPrivateProfileStringW(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, nullptr);
}

UINT WINAPI GetProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault) {
  return GetPrivateProfileIntW(lpAppName, lpKeyName, nDefault, nullptr);
}

BOOL WINAPI WriteProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString) {
  return WritePrivateProfileStringW(lpAppName, lpKeyName, lpString, nullptr);
}
