// ANSI code page <-> wide text through iconv, one converter pair per thread.
#include "qw/Format.h"
#include "qw/Platform.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>
#include <vector>

namespace qw {
namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~Converter() {
    if (IsOpen()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool IsOpen() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  // Converts `in`; on an invalid sequence writes `replacement` and skips
  // `skipUnit` bytes of input.
  std::string Run(const char* in, size_t inBytes, const std::string& replacement, size_t skipUnit) {
    std::string out;
    std::vector<char> buffer(inBytes * 4 + 16);
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    size_t left = inBytes;
    while (left > 0) {
      char* dst = buffer.data();
      size_t room = buffer.size();
      size_t rc = iconv(handle_, &src, &left, &dst, &room);
      out.append(buffer.data(), dst - buffer.data());
      if (rc != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) continue;
      out += replacement;
      size_t skip = left < skipUnit ? left : skipUnit;
      src += skip;
      left -= skip;
    }
    return out;
  }

 private:
  iconv_t handle_;
};

struct ConverterPair {
  std::unique_ptr<Converter> toWide;
  std::unique_ptr<Converter> toAnsi;
};

ConverterPair& ConvertersFor(unsigned codePage) {
  thread_local std::map<unsigned, ConverterPair> converters;
  if (codePage == 0) codePage = AnsiCodePage();
  ConverterPair& pair = converters[codePage];
  if (!pair.toWide) {
    std::string name = IconvNameForCodePage(codePage);
    pair.toWide = std::make_unique<Converter>("UTF-32LE", name.c_str());
    std::string target = name + "//TRANSLIT";
    pair.toAnsi = std::make_unique<Converter>(target.c_str(), "UTF-32LE");
  }
  return pair;
}

}  // namespace

std::wstring MultiByteToWideText(unsigned codePage, const char* text, size_t length) {
  Converter& converter = *ConvertersFor(codePage).toWide;
  if (!converter.IsOpen()) return std::wstring(text, text + length);
  const char32_t question = U'?';
  std::string bytes = converter.Run(text, length, std::string(reinterpret_cast<const char*>(&question), 4), 1);
  std::wstring result(bytes.size() / 4, L'\0');
  for (size_t i = 0; i < result.size(); ++i) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + i * 4;
    result[i] = static_cast<wchar_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
  }
  return result;
}

std::string WideToMultiByteText(unsigned codePage, const wchar_t* text, size_t length) {
  Converter& converter = *ConvertersFor(codePage).toAnsi;
  std::string utf32(length * 4, '\0');
  for (size_t i = 0; i < length; ++i) {
    uint32_t c = static_cast<uint32_t>(text[i]);
    for (int b = 0; b < 4; ++b) utf32[i * 4 + b] = static_cast<char>((c >> (8 * b)) & 0xFF);
  }
  if (!converter.IsOpen()) {
    std::string narrow;
    for (size_t i = 0; i < length; ++i) narrow += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return narrow;
  }
  return converter.Run(utf32.data(), utf32.size(), "?", 4);
}

}  // namespace qw
