/*
 * Turns a secret into printable text and back through a chain of small byte helpers. Seal converts
 * to UTF-8, encrypts, encodes and adds the prefix; Open undoes these steps in reverse and leaves
 * its output untouched on failure. Only Seal may create the key file, because a fresh key could
 * not open text sealed earlier.
 */
#include "SecretCipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "OwnerOnlyFile.h"

namespace {

constexpr wchar_t kSealedPrefix[] = L"ENC1:";
// Must equal the number of characters in kSealedPrefix, without the terminator.
constexpr size_t kSealedPrefixLength = 5;
// OpenSSL's default nonce length for GCM; another length would need an extra control call before
// the key and nonce are set.
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

using Bytes = std::vector<uint8_t>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext NewContext() { return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free); }

std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  // Passing the length explicitly keeps a terminator out of the count, so the string is sized
  // exactly.
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), length, nullptr,
                      nullptr);
  return utf8;
}

std::wstring FromUtf8(const Bytes& utf8) {
  if (utf8.empty()) return {};
  const auto* text = reinterpret_cast<const char*>(utf8.data());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::wstring Base64Encode(const Bytes& data) {
  // EVP_EncodeBlock also writes a terminating zero, hence the extra byte. For 28 bytes the buffer
  // is 41 long and 40 characters are returned.
  std::string encoded(4 * ((data.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), data.data(),
                                     static_cast<int>(data.size()));
  return std::wstring(encoded.begin(), encoded.begin() + length);
}

bool Base64Decode(const std::wstring& text, Bytes& data) {
  if (text.empty() || text.size() % 4 != 0) return false;
  std::string ascii;
  for (const wchar_t ch : text) {
    // Narrowing a wider character would drop its high bits and could turn it into a valid base64
    // one.
    if (ch > 0x7F) return false;
    ascii.push_back(static_cast<char>(ch));
  }
  data.assign(3 * ascii.size() / 4, 0);
  const int length = EVP_DecodeBlock(data.data(), reinterpret_cast<const unsigned char*>(ascii.data()),
                                     static_cast<int>(ascii.size()));
  if (length < 0) return false;
  // EVP_DecodeBlock counts padding as zero bytes: 40 characters ending in "==" decode to 30, and
  // taking off 2 restores the 28 that were encoded.
  const size_t padding = (ascii.back() == '=') + (ascii[ascii.size() - 2] == '=');
  data.resize(static_cast<size_t>(length) - padding);
  return true;
}

bool Encrypt(const uint8_t* key, const std::string& plain, Bytes& sealed) {
  // Laid out as nonce, cipher text, tag. GCM does not pad, so a 10-byte secret takes 12 + 10 + 16
  // = 38 bytes.
  sealed.assign(kNonceBytes + plain.size() + kTagBytes, 0);
  uint8_t* nonce = sealed.data();
  uint8_t* cipherText = nonce + kNonceBytes;
  // Each sealing needs a new nonce, since GCM loses its protection when one is used twice under
  // the same key.
  if (RAND_bytes(nonce, kNonceBytes) != 1) return false;
  CipherContext context = NewContext();
  int length = 0;
  int finalLength = 0;
  return context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
         EVP_EncryptUpdate(context.get(), cipherText, &length, reinterpret_cast<const uint8_t*>(plain.data()),
                           static_cast<int>(plain.size())) == 1 &&
         EVP_EncryptFinal_ex(context.get(), cipherText + length, &finalLength) == 1 &&
         EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, cipherText + plain.size()) == 1;
}

bool Decrypt(const uint8_t* key, const Bytes& sealed, Bytes& plain) {
  if (sealed.size() < static_cast<size_t>(kNonceBytes + kTagBytes)) return false;
  const size_t cipherLength = sealed.size() - kNonceBytes - kTagBytes;
  const uint8_t* nonce = sealed.data();
  const uint8_t* cipherText = nonce + kNonceBytes;
  Bytes tag(cipherText + cipherLength, cipherText + cipherLength + kTagBytes);
  // The spare byte keeps the buffer non-empty when the sealed secret was empty.
  plain.assign(cipherLength + 1, 0);
  CipherContext context = NewContext();
  int length = 0;
  int finalLength = 0;
  // The tag must be set before the final call, which is where OpenSSL verifies it.
  const bool ok = context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
                  EVP_DecryptUpdate(context.get(), plain.data(), &length, cipherText,
                                    static_cast<int>(cipherLength)) == 1 &&
                  EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1 &&
                  EVP_DecryptFinal_ex(context.get(), plain.data() + length, &finalLength) == 1;
  // Drops the spare byte on success, and on failure everything, so unverified bytes do not reach
  // the caller.
  plain.resize(ok ? cipherLength : 0);
  return ok;
}

}  // namespace

CSecretCipher::CSecretCipher(std::wstring keyPath) : m_keyPath(std::move(keyPath)) {}

bool CSecretCipher::IsSealed(const std::wstring& text) { return text.rfind(kSealedPrefix, 0) == 0; }

bool CSecretCipher::Seal(const std::wstring& plain, std::wstring& sealed) {
  Key key;
  Bytes data;
  if (!ReadOrCreateKey(key) || !Encrypt(key.data(), ToUtf8(plain), data)) return false;
  sealed = kSealedPrefix + Base64Encode(data);
  return true;
}

bool CSecretCipher::Open(const std::wstring& sealed, std::wstring& plain) {
  Key key;
  Bytes data;
  Bytes utf8;
  // The prefix test comes first because substr relies on the text being at least that long.
  if (!IsSealed(sealed) || !Base64Decode(sealed.substr(kSealedPrefixLength), data) || !ReadKey(key) ||
      !Decrypt(key.data(), data, utf8)) {
    return false;
  }
  plain = FromUtf8(utf8);
  return true;
}

bool CSecretCipher::ReadKey(Key& key) const {
  HANDLE file = CreateFileW(m_keyPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Larger than the key on purpose of the length test below: a file longer than 32 bytes reads
  // more than 32 and is rejected, not cut short.
  uint8_t buffer[64] = {};
  DWORD read = 0;
  const bool ok = ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read == key.size();
  CloseHandle(file);
  if (ok) std::copy(buffer, buffer + key.size(), key.begin());
  return ok;
}

// Two processes may create the key at once; whichever file lands first wins
// and both read it back.
bool CSecretCipher::ReadOrCreateKey(Key& key) const {
  if (ReadKey(key)) return true;
  Key fresh;
  if (RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) != 1) return false;
  // The result is ignored because reading the file back decides. An existing key file of the wrong
  // length is not replaced, so sealing then fails.
  COwnerOnlyFile::Create(m_keyPath.c_str(), fresh.data(), static_cast<DWORD>(fresh.size()));
  return ReadKey(key);
}
