// The headers of device upgrade files (UpgradeHeader.h).
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "FamilyCalls.h"
#include "Md5.h"
#include "UpgradeHeader.h"

using namespace wirox;

namespace {

using wiroxwire::UpgradeHeader;

// `size` is the length of the whole file as fstat gives it, not a field of the header.
struct Header {
  UpgradeHeader fields;
  uint64_t size = 0;
};

// Answers false, with both outputs untouched, when the file cannot be opened, is not a regular
// file, is shorter than a header or does not parse. A null `md5` skips the hash, so that only the
// header is read.
bool ReadHeader(const wchar_t* path, Header* header, std::string* md5) {
  const std::string native = NativePath(path);
  FILE* file = std::fopen(native.c_str(), "rb");
  if (file == nullptr) return false;
  char bytes[UpgradeHeader::kBytes];
  struct stat info{};
  std::optional<UpgradeHeader> fields;
  // The order matters: bytes are read only once the file is known to be a regular one, and parsed
  // only when all of them arrived.
  if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) &&
      std::fread(bytes, 1, sizeof(bytes), file) == sizeof(bytes)) {
    fields = UpgradeHeader::Parse(std::string_view(bytes, sizeof(bytes)));
  }
  if (fields) {
    header->fields = *fields;
    header->size = static_cast<uint64_t>(info.st_size);
  }
  if (fields && md5 != nullptr) {
    wiroxwire::Md5 hash;
    std::string buffer(64 * 1024, '\0');
    // The hash covers the header too, which the read above has already passed.
    std::fseek(file, 0, SEEK_SET);
    // Only the `got` bytes are hashed, as the last read seldom fills the buffer.
    for (size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) hash.Update(buffer.data(), got);
    *md5 = hash.HexDigest();
  }
  std::fclose(file);
  return fields.has_value();
}

}  // namespace

// Basic record: the text (48 bytes), the module, 4 zero bytes.
WIROX_API int WIROX_GetDevUpgradeFileInfoW(const wchar_t* path, void* info) {
  return Call(Enter("WIROX_GetDevUpgradeFileInfoW"), [&] {
    if (path == nullptr || info == nullptr) return static_cast<int>(WIROX_ERR_ARGUMENT);
    Header header;
    if (!ReadHeader(path, &header, nullptr)) return static_cast<int>(WIROX_ERR_NOT_UPGRADE_FILE);
    char* record = static_cast<char*>(info);
    // Text shorter than its 48 bytes is thus followed by zeros.
    std::memset(record, 0, WIROX_UPGRADE_INFO_SIZE);
    std::memcpy(record, header.fields.text.c_str(), header.fields.text.size());
    std::memcpy(record + 48, &header.fields.module, 4);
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
    std::memcpy(record, &header.fields.module, 4);
    std::memcpy(record + 4, header.fields.text.c_str(), header.fields.text.size());
    // The text's field ends at 4 + 48 = 52; the size takes 8 bytes up to 60 and the MD5 16 up to
    // 76.
    std::memcpy(record + 52, &header.size, 8);
    // Two hex digits make one byte: for i = 3, characters 6 and 7 go to record[63].
    for (size_t i = 0; i < 16; ++i) record[60 + i] = static_cast<char>(std::stoi(md5.substr(2 * i, 2), nullptr, 16));
    std::memcpy(record + 76, &header.fields.version, 4);
    return static_cast<int>(WIROX_OK);
  });
}
