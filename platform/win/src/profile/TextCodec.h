// Converts the text of a profile file between its bytes and wide characters.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace qw {

class TextCodecIconv;

enum class TextEncoding { Ansi, Utf8, Utf16Le };

// A codec keeps its iconv descriptors open between calls, so one codec is used
// by one thread at a time.
class TextCodec {
 public:
  // `codePage` is used for TextEncoding::Ansi only.
  TextCodec(TextEncoding encoding, unsigned codePage);

  TextEncoding Encoding() const { return encoding_; }
  // Bytes of one code unit: 2 for UTF-16LE, else 1.
  size_t UnitSize() const { return encoding_ == TextEncoding::Utf16Le ? 2 : 1; }

  // Bytes that cannot be decoded become U+FFFD; characters the code page
  // lacks are written as '?', as WideCharToMultiByte does.
  std::wstring Decode(std::string_view bytes) const;
  std::string Encode(std::wstring_view text) const;

 private:
  std::wstring DecodeUtf16Le(std::string_view bytes) const;
  std::string EncodeUtf16Le(std::wstring_view text) const;
  std::wstring DecodeAnsi(std::string_view bytes) const;
  std::string EncodeAnsi(std::wstring_view text) const;

  TextEncoding encoding_;
  unsigned codePage_;
  mutable std::shared_ptr<TextCodecIconv> decoder_;
  mutable std::shared_ptr<TextCodecIconv> encoder_;
};

}  // namespace qw
