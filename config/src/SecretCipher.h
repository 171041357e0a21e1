// Seals short secrets for storage in a settings file: AES-256-GCM under a
// random key kept in an owner-only key file. A sealed text starts with
// "ENC1:" followed by base64 of nonce, cipher text and tag.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class CSecretCipher {
 public:
  explicit CSecretCipher(std::wstring keyPath);

  static bool IsSealed(const std::wstring& text);
  // Creates the key file on first use.
  bool Seal(const std::wstring& plain, std::wstring& sealed);
  // False for a text that is not sealed, was sealed under another key or was altered.
  bool Open(const std::wstring& sealed, std::wstring& plain);

 private:
  using Key = std::array<uint8_t, 32>;

  bool ReadKey(Key& key) const;
  bool ReadOrCreateKey(Key& key) const;

  std::wstring m_keyPath;
};
