// Incremental MD5 over OpenSSL, as uploads check their files, and the CRC-32
// (zlib's, computed by libdeflate) that checks each chunk on the way.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace wiroxwire {

class Md5 {
 public:
  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  void Reset();
  void Update(const void* data, size_t size);
  // Lower-case hex of the digest; the hash starts over afterwards.
  std::string HexDigest();
  static std::string Of(std::string_view data);

 private:
  evp_md_ctx_st* ctx_;
};

uint32_t Crc32(std::string_view data);

}  // namespace wiroxwire
