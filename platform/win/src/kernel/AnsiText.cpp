#include "AnsiText.h"

#include <iconv.h>

#include <cerrno>

#include <vector>

#include "qw/Paths.h"
#include "qw/Platform.h"

namespace qw {
namespace {

// Converts with iconv; characters that do not convert are skipped.
std::string Convert(const char* to, const char* from, const char* data, size_t size) {
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out;
  std::vector<char> buffer(4 * size + 16);
  char* in = const_cast<char*>(data);
  size_t inLeft = size;
  while (inLeft > 0) {
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    const size_t result = ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer.data(), buffer.size() - outLeft);
    if (result == static_cast<size_t>(-1) && errno != E2BIG) {
      ++in;
      --inLeft;
    }
  }
  ::iconv_close(cd);
  return out;
}

bool AnsiIsUtf8() { return AnsiCodePage() == 65001; }

}  // namespace

std::wstring AnsiToWide(const std::string& text) {
  if (AnsiIsUtf8()) return Utf8ToWide(text);
  const std::string utf8 = Convert("UTF-8", IconvNameForCodePage(AnsiCodePage()).c_str(), text.data(), text.size());
  return Utf8ToWide(utf8);
}

std::string WideToAnsi(const std::wstring& text) {
  const std::string utf8 = WideToUtf8(text);
  if (AnsiIsUtf8()) return utf8;
  return Convert(IconvNameForCodePage(AnsiCodePage()).c_str(), "UTF-8", utf8.data(), utf8.size());
}

}  // namespace qw
