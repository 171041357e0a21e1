// The headers of device upgrade files. An upgrade file starts with "QVUP",
// a 32-bit header version (1), the 32-bit module and a 48-byte text, zero
// terminated; the firmware follows.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "FamilyCalls.h"
#include "Md5.h"

using namespace wirox;

namespace {

constexpr char kMagic[4] = {'Q', 'V', 'U', 'P'};
constexpr size_t kHeaderBytes = 60;
constexpr size_t kTextBytes = 48;

struct Header {
  int32_t module = 0;
  char text[kTextBytes] = {};
  uint64_t size = 0;
  uint32_t version = 0;
};

bool ReadHeader(const wchar_t* path, Header* header, std::string* md5) {
  const std::string native = NativePath(path);
  FILE* file = std::fopen(native.c_str(), "rb");
  if (file == nullptr) return false;
  unsigned char bytes[kHeaderBytes];
  struct stat info{};
  bool ok = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) &&
            std::fread(bytes, 1, sizeof(bytes), file) == sizeof(bytes) && std::memcmp(bytes, kMagic, 4) == 0;
  if (ok) {
    std::memcpy(&header->version, bytes + 4, 4);
    std::memcpy(&header->module, bytes + 8, 4);
    std::memcpy(header->text, bytes + 12, kTextBytes);
    header->text[kTextBytes - 1] = '\0';
    header->size = static_cast<uint64_t>(info.st_size);
    ok = header->version == 1;
  }
  if (ok && md5 != nullptr) {
    wiroxwire::Md5 hash;
    std::string buffer(256 * 1024, '\0');
    std::fseek(file, 0, SEEK_SET);
    for (size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) hash.Update(buffer.data(), got);
    *md5 = hash.HexDigest();
  }
  std::fclose(file);
  return ok;
}

}  // namespace

// Basic record: the text (48 bytes), the module, 4 zero bytes.
WIROX_API int WIROX_GetDevUpgradeFileInfoW(const wchar_t* path, void* info) {
  return Call(Enter("WIROX_GetDevUpgradeFileInfoW"), [&] {
    if (path == nullptr || info == nullptr) return static_cast<int>(WIROX_ERR_ARGUMENT);
    Header header;
    if (!ReadHeader(path, &header, nullptr)) return static_cast<int>(WIROX_ERR_NOT_UPGRADE_FILE);
    char* record = static_cast<char*>(info);
    std::memset(record, 0, WIROX_UPGRADE_INFO_SIZE);
    std::memcpy(record, header.text, kTextBytes);
    std::memcpy(record + 48, &header.module, 4);
    return static_cast<int>(WIROX_OK);
  });
}

// Extended record: the module, the text (48 bytes), the file size (64-bit),
// the file's MD5 (16 bytes), the header version, zeros.
WIROX_API int WIROX_GetDevUpgradeFileInfoExW(const wchar_t* path, void* infoEx) {
  return Call(Enter("WIROX_GetDevUpgradeFileInfoExW"), [&] {
    if (path == nullptr || infoEx == nullptr) return static_cast<int>(WIROX_ERR_ARGUMENT);
    Header header;
    std::string md5;
    if (!ReadHeader(path, &header, &md5)) return static_cast<int>(WIROX_ERR_NOT_UPGRADE_FILE);
    char* record = static_cast<char*>(infoEx);
    std::memset(record, 0, WIROX_UPGRADE_INFO_EX_SIZE);
    std::memcpy(record, &header.module, 4);
    std::memcpy(record + 4, header.text, kTextBytes);
    std::memcpy(record + 52, &header.size, 8);
    for (size_t i = 0; i < 16; ++i) record[60 + i] = static_cast<char>(std::stoi(md5.substr(2 * i, 2), nullptr, 16));
    std::memcpy(record + 76, &header.version, 4);
    return static_cast<int>(WIROX_OK);
  });
}
