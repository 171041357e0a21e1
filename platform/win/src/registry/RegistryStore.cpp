#include "registry/RegistryStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <filesystem>

#include "profile/ProfileCache.h"

namespace qw {
namespace {

const ProfileFile::NewFile kNewRegistryFile{TextEncoding::Utf8, 0600};

struct Root {
  HKEY key;
  const wchar_t* name;
};

const Root kRoots[] = {
    {HKEY_CLASSES_ROOT, L"HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, L"HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, L"HKEY_USERS"},
};

bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

bool LessNoCase(const std::wstring& a, const std::wstring& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](wchar_t x, wchar_t y) { return std::towlower(x) < std::towlower(y); });
}

// The subkey path below `section` when `name` lies below it.
std::optional<std::wstring_view> Below(std::wstring_view name, const std::wstring& section) {
  if (name.size() <= section.size() + 1 || name[section.size()] != L'\\') return std::nullopt;
  if (!EqualNoCase(name.substr(0, section.size()), section)) return std::nullopt;
  return name.substr(section.size() + 1);
}

void EnsureFolder(const std::string& file) {
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  std::error_code ignored;
  std::filesystem::create_directories(folder.parent_path(), ignored);
  ::mkdir(folder.c_str(), 0700);
}

}  // namespace

RegistryStore& RegistryStore::Instance() {
  static RegistryStore store;
  return store;
}

std::string RegistryStore::FilePath() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
    return std::string(config) + "/qorvi/registry.ini";
  }
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.config/qorvi/registry.ini";
}

CachedProfile& RegistryStore::File() { return ProfileCache::For(FilePath()); }

std::optional<std::wstring> RegistryStore::SectionOf(HKEY key) const {
  for (const Root& root : kRoots) {
    if (root.key == key) return root.name;
  }
  std::lock_guard<std::mutex> guard(lock_);
  const auto found = openKeys_.find(reinterpret_cast<uintptr_t>(key));
  if (found == openKeys_.end()) return std::nullopt;
  return found->second;
}

std::wstring RegistryStore::JoinPath(const std::wstring& parent, const wchar_t* subKey) {
  std::wstring section = parent;
  const std::wstring path = subKey ? subKey : L"";
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) end = path.size();
    if (end > start) section += L"\\" + EncodeRegistryName(path.substr(start, end - start));
    start = end + 1;
  }
  return section;
}

std::vector<std::wstring> RegistryStore::SubkeyNames(const IniDocument& document, const std::wstring& section) {
  std::vector<std::wstring> names;
  for (const std::wstring& other : document.SectionNames()) {
    const auto rest = Below(other, section);
    if (!rest) continue;
    const std::wstring name = DecodeRegistryName(std::wstring(rest->substr(0, rest->find(L'\\'))));
    const bool known = std::any_of(names.begin(), names.end(), [&](const auto& n) { return EqualNoCase(n, name); });
    if (!known) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), LessNoCase);
  return names;
}

bool RegistryStore::KeyExists(const IniDocument& document, const std::wstring& section) {
  if (section.find(L'\\') == std::wstring::npos) return true;
  const auto names = document.SectionNames();
  return std::any_of(names.begin(), names.end(),
                     [&](const std::wstring& name) { return EqualNoCase(name, section) || Below(name, section); });
}

LSTATUS RegistryStore::Change(const std::function<LSTATUS(IniDocument&, bool&)>& edit) {
  const std::string path = FilePath();
  EnsureFolder(path);
  LSTATUS status = ERROR_SUCCESS;
  const DWORD error = ProfileCache::For(path).Modify(
      [&](IniDocument& document) {
        bool changed = false;
        status = edit(document, changed);
        return status == ERROR_SUCCESS && changed;
      },
      kNewRegistryFile);
  return error != ERROR_SUCCESS ? static_cast<LSTATUS>(error) : status;
}

LSTATUS RegistryStore::OpenKey(HKEY parent, const wchar_t* subKey, bool create, HKEY* result, DWORD* disposition) {
  const auto parentSection = SectionOf(parent);
  if (!parentSection) return ERROR_INVALID_HANDLE;
  if (!result) return ERROR_INVALID_PARAMETER;
  const std::wstring section = JoinPath(*parentSection, subKey);
  bool existed = false;
  LSTATUS status = ERROR_SUCCESS;
  if (create) {
    status = Change([&](IniDocument& document, bool& changed) {
      existed = KeyExists(document, section);
      changed = !existed && document.AddSection(section);
      return static_cast<LSTATUS>(ERROR_SUCCESS);
    });
  } else {
    File().Read([&](const IniDocument& document) { existed = KeyExists(document, section); });
    if (!existed) status = ERROR_FILE_NOT_FOUND;
  }
  if (status != ERROR_SUCCESS) return status;
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  std::lock_guard<std::mutex> guard(lock_);
  openKeys_[nextHandle_] = section;
  *result = reinterpret_cast<HKEY>(nextHandle_);
  nextHandle_ += 4;
  return ERROR_SUCCESS;
}

LSTATUS RegistryStore::CloseKey(HKEY key) {
  for (const Root& root : kRoots) {
    if (root.key == key) return ERROR_SUCCESS;
  }
  std::lock_guard<std::mutex> guard(lock_);
  return openKeys_.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegistryStore::DeleteKey(HKEY parent, const wchar_t* subKey) {
  const auto parentSection = SectionOf(parent);
  if (!parentSection) return ERROR_INVALID_HANDLE;
  if (!subKey || !*subKey) return ERROR_INVALID_PARAMETER;
  const std::wstring section = JoinPath(*parentSection, subKey);
  if (section.find(L'\\') == std::wstring::npos) return ERROR_ACCESS_DENIED;
  return Change([&](IniDocument& document, bool& changed) -> LSTATUS {
    if (!KeyExists(document, section)) return ERROR_FILE_NOT_FOUND;
    if (!SubkeyNames(document, section).empty()) return ERROR_ACCESS_DENIED;
    changed = document.DeleteSection(section);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegistryStore::QueryValue(HKEY key, const wchar_t* name, RegistryValue& value) {
  const auto section = SectionOf(key);
  if (!section) return ERROR_INVALID_HANDLE;
  std::optional<std::wstring> text;
  File().Read([&](const IniDocument& document) {
    text = document.Value(*section, EncodeRegistryName(name ? name : L""));
  });
  if (!text) return ERROR_FILE_NOT_FOUND;
  value = ParseRegistryValue(*text);
  return ERROR_SUCCESS;
}

LSTATUS RegistryStore::SetValue(HKEY key, const wchar_t* name, const RegistryValue& value) {
  const auto section = SectionOf(key);
  if (!section) return ERROR_INVALID_HANDLE;
  return Change([&](IniDocument& document, bool& changed) {
    changed = document.SetValue(*section, EncodeRegistryName(name ? name : L""), FormatRegistryValue(value));
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
}

LSTATUS RegistryStore::DeleteValue(HKEY key, const wchar_t* name) {
  const auto section = SectionOf(key);
  if (!section) return ERROR_INVALID_HANDLE;
  return Change([&](IniDocument& document, bool& changed) -> LSTATUS {
    changed = document.DeleteKey(*section, EncodeRegistryName(name ? name : L""));
    return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

LSTATUS RegistryStore::EnumKey(HKEY key, DWORD index, std::wstring& name) {
  const auto section = SectionOf(key);
  if (!section) return ERROR_INVALID_HANDLE;
  std::vector<std::wstring> names;
  File().Read([&](const IniDocument& document) { names = SubkeyNames(document, *section); });
  if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
  name = names[index];
  return ERROR_SUCCESS;
}

LSTATUS RegistryStore::EnumValue(HKEY key, DWORD index, std::wstring& name, RegistryValue& value) {
  const auto section = SectionOf(key);
  if (!section) return ERROR_INVALID_HANDLE;
  std::vector<IniDocument::Entry> entries;
  File().Read([&](const IniDocument& document) { entries = document.Entries(*section); });
  if (index >= entries.size()) return ERROR_NO_MORE_ITEMS;
  name = DecodeRegistryName(entries[index].first);
  value = ParseRegistryValue(entries[index].second);
  return ERROR_SUCCESS;
}

}  // namespace qw
