#include "profile/ProfileCache.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace qw {

CachedProfile& ProfileCache::For(const std::string& nativePath) {
  static auto* tableLock = new std::mutex;
  static auto* files = new std::unordered_map<std::string, std::unique_ptr<CachedProfile>>;
  // One entry for each file, however its path is spelt.
  std::error_code error;
  std::filesystem::path key = std::filesystem::absolute(nativePath, error).lexically_normal();
  if (error) key = nativePath;
  std::lock_guard<std::mutex> guard(*tableLock);
  auto& file = (*files)[key.native()];
  if (!file) file = std::make_unique<CachedProfile>(key.native());
  return *file;
}

}  // namespace qw
