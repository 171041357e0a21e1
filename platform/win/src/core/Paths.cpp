#include "qw/Paths.h"

#include "codepage/Utf8Codec.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qw {
namespace {

std::string ExecutableFolder() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return ".";
  std::string path(buffer, static_cast<size_t>(n));
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// A folder as it was when it was listed: its identity and modification time.
struct FolderStamp {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};

  bool operator==(const FolderStamp& other) const {
    return device == other.device && inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
  }
};

bool StampOf(const std::string& folder, FolderStamp& stamp) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return false;
  stamp = {st.st_dev, st.st_ino, st.st_mtim};
  return true;
}

// A folder changed within this time of its listing may change again without a
// new modification time (the file system's clock ticks coarsely), so such a
// listing is not remembered.
constexpr time_t kSettledSeconds = 2;

bool HasSettled(const FolderStamp& stamp) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec - stamp.modified.tv_sec > kSettledSeconds;
}

// Names looked for in a folder and not found there, while the folder stays as
// it was: a file that is missing and asked for often (a settings file read at
// every paint) then costs one stat of its folder instead of a listing.
class MissCache {
 public:
  bool Knows(const std::string& folder, const std::string& name, const FolderStamp& stamp) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = misses_.find(Key(folder, name));
    return found != misses_.end() && found->second == stamp;
  }
  void Note(const std::string& folder, const std::string& name, const FolderStamp& stamp) {
    std::lock_guard<std::mutex> guard(lock_);
    if (misses_.size() >= kLimit) misses_.clear();
    misses_[Key(folder, name)] = stamp;
  }

 private:
  static constexpr size_t kLimit = 1024;
  static std::string Key(const std::string& folder, const std::string& name) {
    std::string key = folder;
    key += '\0';
    for (char c : name) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
  }

  std::mutex lock_;
  std::unordered_map<std::string, FolderStamp> misses_;
};

MissCache& Misses() {
  // Never destroyed: paths are resolved from destructors of other statics.
  static auto* cache = new MissCache;
  return *cache;
}

// Finds an entry of `folder` whose name equals `name` ignoring case.
bool FindCaseInsensitive(const std::string& folder, const std::string& name, std::string& found) {
  const std::string listed = folder.empty() ? "/" : folder;
  FolderStamp stamp;
  const bool stamped = StampOf(listed, stamp);
  if (stamped && Misses().Knows(listed, name, stamp)) return false;
  DIR* dir = ::opendir(listed.c_str());
  if (!dir) return false;
  bool ok = false;
  while (dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      ok = true;
      break;
    }
  }
  ::closedir(dir);
  if (!ok && stamped && HasSettled(stamp)) Misses().Note(listed, name, stamp);
  return ok;
}

std::string ResolveCaseInsensitively(const std::string& path) {
  if (path.empty() || Exists(path)) return path;
  std::string resolved = path[0] == '/' ? "" : ".";
  size_t pos = path[0] == '/' ? 1 : 0;
  bool matching = true;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    std::string part = path.substr(pos, next - pos);
    pos = next + 1;
    if (part.empty()) continue;
    std::string candidate = resolved + "/" + part;
    if (matching && !Exists(candidate)) {
      std::string found;
      if (FindCaseInsensitive(resolved, part, found)) {
        candidate = resolved + "/" + found;
      } else {
        matching = false;
      }
    }
    resolved = candidate;
  }
  if (path[0] != '/' && resolved.rfind("./", 0) == 0) resolved.erase(0, 2);
  return resolved;
}

}  // namespace

const std::string& ProgramFolder() {
  static const std::string folder = [] {
    const char* configured = std::getenv("QORVI_PROGRAM_DIR");
    std::string value = configured && *configured ? configured : ExecutableFolder();
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    return value;
  }();
  return folder;
}

std::string StorageRoot() {
  if (const char* root = std::getenv("QORVI_STORAGE_ROOT"); root && *root) return root;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share/qorvi/drives";
}

std::string ToNativePath(const std::string& utf8Path) {
  std::string path = utf8Path;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
    const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
    std::string rest = path.substr(2);
    if (!rest.empty() && rest[0] != '/') rest.insert(0, "/");
    path = StorageRoot() + "/" + drive + rest;
  }
  return ResolveCaseInsensitively(path);
}

std::string ToNativePath(const std::wstring& path) { return ToNativePath(WideToUtf8(path)); }

std::string WideToUtf8(const std::wstring& text) {
  std::string bytes;
  Utf8Codec::Encode(text.data(), text.size(), bytes);
  return bytes;
}

std::wstring Utf8ToWide(const std::string& bytes) {
  std::wstring text;
  Utf8Codec::Decode(bytes.data(), bytes.size(), text);
  return text;
}

}  // namespace qw
