// Conversion between a numbered code page and wide text through iconv, with
// the Win32 rules for bytes and characters that do not convert.
#pragma once

#include <iconv.h>

#include <string>

namespace qw {

class IconvCodec {
 public:
  explicit IconvCodec(unsigned codePage);
  ~IconvCodec();
  IconvCodec(const IconvCodec&) = delete;
  IconvCodec& operator=(const IconvCodec&) = delete;

  bool IsOpen() const;
  // Invalid or incomplete byte sequences become `replacement`; returns false when one was met.
  bool Decode(const char* bytes, size_t length, wchar_t replacement, std::wstring& text);
  // Characters the code page lacks become `defaultChar`; returns false when one was met.
  bool Encode(const wchar_t* text, size_t length, const std::string& defaultChar, std::string& bytes);

 private:
  iconv_t toWide_;
  iconv_t fromWide_;
};

}  // namespace qw
