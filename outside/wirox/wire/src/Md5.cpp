#include "Md5.h"

#include <algorithm>

#include <openssl/evp.h>
#include <zlib.h>

namespace wiroxwire {

Md5::Md5() : ctx_(EVP_MD_CTX_new()) { Reset(); }

Md5::~Md5() { EVP_MD_CTX_free(ctx_); }

void Md5::Reset() { EVP_DigestInit_ex(ctx_, EVP_md5(), nullptr); }

void Md5::Update(const void* data, size_t size) {
  if (size > 0) EVP_DigestUpdate(ctx_, data, size);
}

std::string Md5::HexDigest() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx_, digest, &length);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  Reset();
  return hex;
}

std::string Md5::Of(std::string_view data) {
  Md5 md5;
  md5.Update(data.data(), data.size());
  return md5.HexDigest();
}

uint32_t Crc32(std::string_view data) {
  uLong crc = crc32(0L, Z_NULL, 0);
  for (size_t done = 0; done < data.size();) {
    const uInt piece = static_cast<uInt>(std::min<size_t>(data.size() - done, 1u << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data() + done), piece);
    done += piece;
  }
  return static_cast<uint32_t>(crc);
}

}  // namespace wiroxwire
