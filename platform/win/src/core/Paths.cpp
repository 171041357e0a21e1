#include "qw/Paths.h"

#include "codepage/Utf8Codec.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>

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

// Finds an entry of `folder` whose name equals `name` ignoring case.
bool FindCaseInsensitive(const std::string& folder, const std::string& name, std::string& found) {
  DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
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
