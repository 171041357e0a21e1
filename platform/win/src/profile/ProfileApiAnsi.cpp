// The narrow profile-file functions: texts in the ANSI code page, converted
// to wide and back around the wide functions' work.
#include <cstring>
#include <optional>

#include "profile/PrivateProfile.h"
#include "profile/ProfileBuffer.h"
#include "profile/TextCodec.h"
#include "qw/Platform.h"
#include "win/profile.h"

namespace {

// Built anew at each use, so the code page is asked for each time.
qw::TextCodec AnsiCodec() { return qw::TextCodec(qw::TextEncoding::Ansi, qw::AnsiCodePage()); }

// A wide copy of a narrow argument; null stays null.
class WideArgument {
 public:
  explicit WideArgument(LPCSTR text) {
    // Leaving value_ unset keeps null apart from an empty string. The functions behind need the
    // difference: a null key lists or deletes, an empty one is a name.
    if (text) value_ = AnsiCodec().Decode(text);
  }
  // The pointer belongs to this object. As a temporary it lives until the end of the full
  // expression, so the pointer may be passed within one call statement but not stored.
  const wchar_t* get() const { return value_ ? value_->c_str() : nullptr; }

 private:
  std::optional<std::wstring> value_;
};

// Count and order are kept, so the front of the result still matches the front of the input.
std::vector<std::string> ToAnsi(const std::vector<std::wstring>& items) {
  const qw::TextCodec codec = AnsiCodec();
  std::vector<std::string> converted;
  for (const auto& item : items) converted.push_back(codec.Encode(item));
  return converted;
}

}  // namespace

using qw::PrivateProfile;

// The answer is encoded before it is copied, so nSize and the result count bytes in the code page,
// not wide characters. A character that encodes to two bytes takes two places.
DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                                      DWORD nSize, LPCSTR lpFileName) {
  const auto answer = PrivateProfile(WideArgument(lpFileName).get())
                          .GetString(WideArgument(lpAppName).get(), WideArgument(lpKeyName).get(),
                                     WideArgument(lpDefault).get());
  // The list flag stays with the wide answer; only the items are converted.
  const auto items = ToAnsi(answer.items);
  if (answer.isList) return qw::CopyListToBuffer(items, lpReturnedString, nSize);
  return qw::CopyToBuffer(items.front(), lpReturnedString, nSize);
}

// The number is parsed from the wide text, so nothing has to be converted back.
UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  return PrivateProfile(WideArgument(lpFileName).get())
      .GetInt(WideArgument(lpAppName).get(), WideArgument(lpKeyName).get(), nDefault);
}

DWORD WINAPI GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName) {
  const auto names = PrivateProfile(WideArgument(lpFileName).get()).SectionNames();
  // Encoding comes first because the truncation must measure the narrow text.
  return qw::CopyListToBuffer(ToAnsi(names), lpszReturnBuffer, nSize);
}

DWORD WINAPI GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
  const auto lines = PrivateProfile(WideArgument(lpFileName).get()).SectionLines(WideArgument(lpAppName).get());
  return qw::CopyListToBuffer(ToAnsi(lines), lpReturnedString, nSize);
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
  return PrivateProfile(WideArgument(lpFileName).get())
      .WriteString(WideArgument(lpAppName).get(), WideArgument(lpKeyName).get(), WideArgument(lpString).get());
}

BOOL WINAPI WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName) {
  // The profile may outlive the converted name, since it keeps a reference to the cache entry and
  // not the name pointer.
  const PrivateProfile profile(WideArgument(lpFileName).get());
  if (!lpString) return profile.WriteSection(WideArgument(lpAppName).get(), nullptr);
  std::vector<std::wstring> lines;
  // The step uses the narrow length, not that of the decoded line, because the two can differ. As
  // in the wide form, an empty item ends the list.
  for (LPCSTR line = lpString; *line; line += std::strlen(line) + 1) lines.push_back(AnsiCodec().Decode(line));
  return profile.WriteSection(WideArgument(lpAppName).get(), &lines);
}

// Only the names are converted. The structure's bytes pass through unchanged, so data written by
// the wide function reads back the same here.
BOOL WINAPI GetPrivateProfileStructA(LPCSTR lpszSection, LPCSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct,
                                     LPCSTR szFile) {
  return PrivateProfile(WideArgument(szFile).get())
      .GetStruct(WideArgument(lpszSection).get(), WideArgument(lpszKey).get(), lpStruct, uSizeStruct);
}

// lpStruct is raw data and must not be decoded; a null one deletes the key.
BOOL WINAPI WritePrivateProfileStructA(LPCSTR lpszSection, LPCSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct,
                                       LPCSTR szFile) {
  return PrivateProfile(WideArgument(szFile).get())
      .WriteStruct(WideArgument(lpszSection).get(), WideArgument(lpszKey).get(), lpStruct, uSizeStruct);
}
