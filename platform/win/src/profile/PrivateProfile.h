// The profile-file functions on wide texts, before answers are copied into
// callers' buffers. The W and A entry points both go through here; each call
// sets the last error.
#pragma once

#include <string>
#include <vector>

#include "profile/CachedProfile.h"
#include "win/base.h"

namespace qw {

class PrivateProfile {
 public:
  // What GetPrivateProfileString answers: one value, or a list of section or key names.
  struct Answer {
    bool isList;
    std::vector<std::wstring> items;
  };

  // A name without a folder lies in the program folder; null means "win.ini".
  explicit PrivateProfile(const wchar_t* fileName);

  Answer GetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText) const;
  UINT GetInt(const wchar_t* section, const wchar_t* key, INT defaultValue) const;
  std::vector<std::wstring> SectionNames() const;
  // "key=value" for every key of the section.
  std::vector<std::wstring> SectionLines(const wchar_t* section) const;
  BOOL GetStruct(const wchar_t* section, const wchar_t* key, void* data, UINT size) const;

  // A null key deletes the section, a null value the key. All three null
  // write the file's pending edits now.
  BOOL WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value) const;
  // Null lines delete the section.
  BOOL WriteSection(const wchar_t* section, const std::vector<std::wstring>* lines) const;
  BOOL WriteStruct(const wchar_t* section, const wchar_t* key, const void* data, UINT size) const;

 private:
  BOOL Flush() const;
  BOOL Edit(const std::function<bool(IniDocument&)>& edit) const;

  CachedProfile& file_;
};

}  // namespace qw
