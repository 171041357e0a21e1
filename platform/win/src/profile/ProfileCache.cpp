/*
 * Keeps one CachedProfile per normalized path in a table guarded by a mutex, creates entries on
 * first use and flushes them singly or all together.
 */
#include "profile/ProfileCache.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace qw {
namespace {

struct Table {
  std::mutex lock;
  std::unordered_map<std::string, std::unique_ptr<CachedProfile>> files;
};

Table& TheTable() {
  static auto* table = new Table;
  return *table;
}

// One entry for each file, however its path is spelt.
std::string Key(const std::string& nativePath) {
  std::error_code error;
  const std::filesystem::path key = std::filesystem::absolute(nativePath, error).lexically_normal();
  // The comparison is by spelling: "/a/./b.ini" and "/a/c/../b.ini" share an entry, but symbolic
  // links are not resolved.
  return error ? nativePath : key.native();
}

}  // namespace

CachedProfile& ProfileCache::For(const std::string& nativePath) {
  Table& table = TheTable();
  const std::string key = Key(nativePath);
  std::lock_guard<std::mutex> guard(table.lock);
  auto& file = table.files[key];
  // The unique_ptr keeps the object in place when the map grows.
  if (!file) file = std::make_unique<CachedProfile>(key);
  return *file;
}

void ProfileCache::FlushFile(const std::string& nativePath) {
  Table& table = TheTable();
  const std::string key = Key(nativePath);
  CachedProfile* file = nullptr;
  {
    std::lock_guard<std::mutex> guard(table.lock);
    const auto found = table.files.find(key);
    if (found == table.files.end()) return;
    file = found->second.get();
  }
  // Flushing happens outside the lock, so slow writes do not hold up other look-ups; entries are
  // never erased, so the pointer stays valid.
  file->Flush();
}

void ProfileCache::FlushAll() {
  Table& table = TheTable();
  std::vector<CachedProfile*> files;
  {
    std::lock_guard<std::mutex> guard(table.lock);
    for (auto& [path, file] : table.files) files.push_back(file.get());
  }
  for (CachedProfile* file : files) file->Flush();
}

}  // namespace qw
