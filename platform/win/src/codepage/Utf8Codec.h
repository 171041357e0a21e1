// UTF-8 <-> wide text with the replacement rules of the Win32 converters:
// each maximal invalid subpart becomes U+FFFD and is reported.
#pragma once

#include <string>

namespace qw {

class Utf8Codec {
 public:
  // Returns false when the input held an invalid sequence (replaced by U+FFFD).
  static bool Decode(const char* bytes, size_t length, std::wstring& text);
  // Returns false when the input held a character that has no UTF-8 form
  // (lone surrogate, value above U+10FFFF), written as U+FFFD.
  static bool Encode(const wchar_t* text, size_t length, std::string& bytes);

 private:
  static size_t ValidSequenceLength(const unsigned char* bytes, size_t length);
  static void Append(uint32_t codePoint, std::string& bytes);
};

}  // namespace qw
