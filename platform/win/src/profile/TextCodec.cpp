#include "profile/TextCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "qw/Paths.h"
#include "qw/Platform.h"

namespace qw {

// One iconv conversion descriptor, closed when it goes out of scope.
class TextCodecIconv {
 public:
  TextCodecIconv(const std::string& to, const std::string& from) : cd_(::iconv_open(to.c_str(), from.c_str())) {}
  ~TextCodecIconv() {
    if (Valid()) ::iconv_close(cd_);
  }
  TextCodecIconv(const TextCodecIconv&) = delete;
  TextCodecIconv& operator=(const TextCodecIconv&) = delete;

  bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Converts as much as possible; returns 0 when all input was converted,
  // else the errno that stopped the conversion.
  int Convert(const char*& in, size_t& inLeft, char*& out, size_t& outLeft) {
    char* source = const_cast<char*>(in);
    const size_t result = ::iconv(cd_, &source, &inLeft, &out, &outLeft);
    in = source;
    return result == static_cast<size_t>(-1) ? errno : 0;
  }
  void Reset() { ::iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t cd_;
};

namespace {

constexpr wchar_t kReplacement = L'\xFFFD';

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsAscii(std::wstring_view text) {
  return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0 && c < 0x80; });
}

// Every code page used as the ANSI one keeps ASCII as it is.
std::wstring WidenAscii(std::string_view bytes) { return std::wstring(bytes.begin(), bytes.end()); }
std::string NarrowAscii(std::wstring_view text) {
  std::string bytes(text.size(), '\0');
  std::transform(text.begin(), text.end(), bytes.begin(), [](wchar_t c) { return static_cast<char>(c); });
  return bytes;
}

}  // namespace

TextCodec::TextCodec(TextEncoding encoding, unsigned codePage) : encoding_(encoding), codePage_(codePage) {}

std::wstring TextCodec::Decode(std::string_view bytes) const {
  switch (encoding_) {
    case TextEncoding::Utf8: return Utf8ToWide(std::string(bytes));
    case TextEncoding::Utf16Le: return DecodeUtf16Le(bytes);
    case TextEncoding::Ansi: return DecodeAnsi(bytes);
  }
  return {};
}

std::string TextCodec::Encode(std::wstring_view text) const {
  switch (encoding_) {
    case TextEncoding::Utf8: return WideToUtf8(std::wstring(text));
    case TextEncoding::Utf16Le: return EncodeUtf16Le(text);
    case TextEncoding::Ansi: return EncodeAnsi(text);
  }
  return {};
}

std::wstring TextCodec::DecodeUtf16Le(std::string_view bytes) const {
  std::wstring text;
  text.reserve(bytes.size() / 2);
  auto unitAt = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
  };
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const uint32_t unit = unitAt(i);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
      const uint32_t low = unitAt(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        text += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    text += (unit >= 0xD800 && unit < 0xE000) ? kReplacement : static_cast<wchar_t>(unit);
  }
  if (bytes.size() % 2) text += kReplacement;
  return text;
}

std::string TextCodec::EncodeUtf16Le(std::wstring_view text) const {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  auto put = [&](uint32_t unit) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  };
  for (wchar_t wc : text) {
    auto c = static_cast<uint32_t>(wc);
    if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) c = 0xFFFD;
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return bytes;
}

std::wstring TextCodec::DecodeAnsi(std::string_view bytes) const {
  if (IsAscii(bytes)) return WidenAscii(bytes);
  if (!decoder_) decoder_ = std::make_shared<TextCodecIconv>("WCHAR_T", IconvNameForCodePage(codePage_));
  TextCodecIconv& cd = *decoder_;
  if (!cd.Valid()) return Utf8ToWide(std::string(bytes));
  cd.Reset();
  std::wstring text(bytes.size(), L'\0');
  const char* in = bytes.data();
  size_t inLeft = bytes.size();
  char* out = reinterpret_cast<char*>(text.data());
  size_t outLeft = text.size() * sizeof(wchar_t);
  while (inLeft > 0) {
    const int error = cd.Convert(in, inLeft, out, outLeft);
    if (error == 0 || error == E2BIG) break;
    // Invalid or truncated sequence: one replacement character per byte skipped.
    *reinterpret_cast<wchar_t*>(out) = kReplacement;
    out += sizeof(wchar_t);
    outLeft -= sizeof(wchar_t);
    ++in;
    --inLeft;
  }
  text.resize(text.size() - outLeft / sizeof(wchar_t));
  return text;
}

std::string TextCodec::EncodeAnsi(std::wstring_view text) const {
  if (IsAscii(text)) return NarrowAscii(text);
  if (!encoder_) encoder_ = std::make_shared<TextCodecIconv>(IconvNameForCodePage(codePage_), "WCHAR_T");
  TextCodecIconv& cd = *encoder_;
  if (!cd.Valid()) return WideToUtf8(std::wstring(text));
  cd.Reset();
  std::string bytes(text.size() * 4 + 4, '\0');
  const char* in = reinterpret_cast<const char*>(text.data());
  size_t inLeft = text.size() * sizeof(wchar_t);
  char* out = bytes.data();
  size_t outLeft = bytes.size();
  while (inLeft > 0) {
    const int error = cd.Convert(in, inLeft, out, outLeft);
    if (error == 0 || error == E2BIG) break;
    *out++ = '?';
    --outLeft;
    in += sizeof(wchar_t);
    inLeft -= sizeof(wchar_t);
  }
  bytes.resize(bytes.size() - outLeft);
  return bytes;
}

}  // namespace qw
