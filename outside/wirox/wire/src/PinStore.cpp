#include "PinStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace wiroxwire {

namespace {

std::mutex& FileMutex() {
  static std::mutex mutex;
  return mutex;
}

// A file cut short or edited by hand may end inside a line: a pin appended
// there would join it, changing that line's pin and hiding the new one.
bool EndsWithNewline(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_size == 0) return true;
  char last = '\0';
  return ::pread(fd, &last, 1, info.st_size - 1) == 1 && last == '\n';
}

}  // namespace

PinStore::PinStore(std::string path) : path_(path.empty() ? DefaultPath() : std::move(path)) {}

std::string PinStore::DefaultPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config != nullptr && *config != '\0') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : ".") + "/.config";
  }
  return base + "/qorvi/wirox-pins";
}

std::string PinStore::Fingerprint(X509* certificate) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (X509_digest(certificate, EVP_sha256(), digest, &length) != 1) return {};
  static const char* kHex = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

PinStore::Verdict PinStore::Find(const std::string& endpoint, const std::string& fingerprint,
                                  std::string* pinned) const {
  std::lock_guard<std::mutex> lock(FileMutex());
  return FindLocked(endpoint, fingerprint, pinned);
}

PinStore::Verdict PinStore::FindLocked(const std::string& endpoint, const std::string& fingerprint,
                                       std::string* pinned) const {
  std::ifstream in(path_);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, value;
    if (!(fields >> name >> value) || name != endpoint) continue;
    *pinned = value;
    return value == fingerprint ? Verdict::Matches : Verdict::Changed;
  }
  return Verdict::Unknown;
}

PinStore::Verdict PinStore::Check(const std::string& endpoint, const std::string& fingerprint, std::string* pinned) {
  std::lock_guard<std::mutex> lock(FileMutex());
  Verdict verdict = FindLocked(endpoint, fingerprint, pinned);
  if (verdict != Verdict::Unknown) return verdict;
  return PinLocked(endpoint, fingerprint, pinned);
}

PinStore::Verdict PinStore::Pin(const std::string& endpoint, const std::string& fingerprint) {
  std::lock_guard<std::mutex> lock(FileMutex());
  std::string pinned;
  Verdict verdict = FindLocked(endpoint, fingerprint, &pinned);
  if (verdict != Verdict::Unknown) return verdict;
  return PinLocked(endpoint, fingerprint, &pinned);
}

PinStore::Verdict PinStore::PinLocked(const std::string& endpoint, const std::string& fingerprint,
                                      std::string* pinned) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), error);
  int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return Verdict::Unwritable;
  ::fchmod(fd, 0600);
  std::string line = endpoint + " " + fingerprint + "\n";
  if (!EndsWithNewline(fd)) line.insert(0, 1, '\n');
  bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  *pinned = fingerprint;
  return written ? Verdict::Pinned : Verdict::Unwritable;
}

}  // namespace wiroxwire
