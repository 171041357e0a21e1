// The resource script's tables. Registration happens during static
// initialisation of the program's resource sources, look-ups on any thread.
#include <map>
#include <mutex>

#include "qw/ImageResources.h"
#include "qw/Paths.h"
#include "qw/Resources.h"
#include "win/user.h"

namespace qw {
namespace {

// One mutex guards all four maps. Images are keyed by id and type together, so the same number can
// name both an icon and a bitmap.
struct Tables {
  std::mutex mutex;
  std::map<UINT, DialogTemplate> dialogs;
  std::map<UINT, MenuTemplate> menus;
  std::map<UINT, std::wstring> strings;
  std::map<std::pair<UINT, UINT>, std::wstring> images;
};

// Constructed on first use: registrations run from other libraries' static
// initialisers, in no fixed order relative to this file's.
Tables& TheTables() {
  static Tables tables;
  return tables;
}

template <typename Map, typename Key>
std::optional<typename Map::mapped_type> Lookup(const Map& map, const Key& key) {
  // The map reference is bound before the lock is taken, but its contents are read under it. The
  // result is a copy, so it stays valid when the entry is replaced later.
  std::lock_guard lock(TheTables().mutex);
  const auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

// Empty paths and those starting with a slash pass unchanged; others are taken relative to the
// program's folder, so "res/a.png" becomes that folder plus "/res/a.png".
std::wstring ResolveImagePath(const std::wstring& path) {
  if (path.empty() || path.front() == L'/') return path;
  return Utf8ToWide(ProgramFolder()) + L"/" + path;
}

void InstallImageResolver() {
  SetImageResourceResolver([](HINSTANCE, LPCWSTR name, UINT imageType) {
    const auto path = FindImage(ResourceId(name), imageType);
    // An unregistered image is reported as an empty path.
    return path ? ResolveImagePath(*path) : std::wstring();
  });
}

}  // namespace

void RegisterDialogTemplate(UINT id, DialogTemplate dialog) {
  std::lock_guard lock(TheTables().mutex);
  TheTables().dialogs[id] = std::move(dialog);
}

void RegisterMenuTemplate(UINT id, MenuTemplate menu) {
  std::lock_guard lock(TheTables().mutex);
  TheTables().menus[id] = std::move(menu);
}

void RegisterString(UINT id, std::wstring text) {
  std::lock_guard lock(TheTables().mutex);
  TheTables().strings[id] = std::move(text);
}

void RegisterImage(UINT id, UINT imageType, std::wstring path) {
  static std::once_flag resolverInstalled;
  {
    std::lock_guard lock(TheTables().mutex);
    TheTables().images[{id, imageType}] = std::move(path);
  }
  // Runs after the lock is released, because the resolver takes the same non-recursive mutex
  // through FindImage. Later calls skip the installation.
  std::call_once(resolverInstalled, InstallImageResolver);
}

std::optional<DialogTemplate> FindDialogTemplate(UINT id) { return Lookup(TheTables().dialogs, id); }
std::optional<MenuTemplate> FindMenuTemplate(UINT id) { return Lookup(TheTables().menus, id); }
std::optional<std::wstring> FindString(UINT id) { return Lookup(TheTables().strings, id); }
std::optional<std::wstring> FindImage(UINT id, UINT imageType) {
  return Lookup(TheTables().images, std::make_pair(id, imageType));
}

// Accepts both numeric forms: MAKEINTRESOURCE(101) and "#101" give 101. Null and textual names
// give 0, which thus stands for no usable id.
UINT ResourceId(LPCWSTR name) {
  if (!name) return 0;
  if (IS_INTRESOURCE(name)) return static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
  if (name[0] != L'#') return 0;
  return static_cast<UINT>(std::wcstoul(name + 1, nullptr, 10));
}

}  // namespace qw
