#include "codepage/IconvCodec.h"

#include <algorithm>
#include <cerrno>

#include "qw/Platform.h"

namespace qw {
namespace {

const iconv_t kNotOpen = reinterpret_cast<iconv_t>(-1);

// Runs iconv over the whole input; `onInvalid` is called at every position
// that does not convert and returns how many input bytes to skip.
template <class OnInvalid>
bool Convert(iconv_t cd, const char* input, size_t length, std::string& output, OnInvalid onInvalid) {
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  auto* in = const_cast<char*>(input);
  size_t inLeft = length;
  bool valid = true;
  char buffer[1024];
  while (inLeft > 0) {
    char* out = buffer;
    size_t outLeft = sizeof(buffer);
    const size_t result = ::iconv(cd, &in, &inLeft, &out, &outLeft);
    const int error = errno;
    output.append(buffer, static_cast<size_t>(out - buffer));
    if (result != static_cast<size_t>(-1) || error == E2BIG) continue;
    // EILSEQ: a sequence that does not convert; EINVAL: an incomplete one at the end.
    valid = false;
    const size_t skipped = onInvalid(output);
    const size_t skip = error == EINVAL ? inLeft : std::min(inLeft, skipped);
    in += skip;
    inLeft -= skip;
  }
  return valid;
}

}  // namespace

IconvCodec::IconvCodec(unsigned codePage)
    : toWide_(::iconv_open("WCHAR_T", IconvNameForCodePage(codePage).c_str())),
      fromWide_(::iconv_open(IconvNameForCodePage(codePage).c_str(), "WCHAR_T")) {}

IconvCodec::~IconvCodec() {
  if (toWide_ != kNotOpen) ::iconv_close(toWide_);
  if (fromWide_ != kNotOpen) ::iconv_close(fromWide_);
}

bool IconvCodec::IsOpen() const { return toWide_ != kNotOpen && fromWide_ != kNotOpen; }

bool IconvCodec::Decode(const char* bytes, size_t length, wchar_t replacement, std::wstring& text) {
  std::string wideBytes;
  const auto appendReplacement = [replacement](std::string& out) {
    out.append(reinterpret_cast<const char*>(&replacement), sizeof(replacement));
    return size_t{1};
  };
  const bool valid = Convert(toWide_, bytes, length, wideBytes, appendReplacement);
  text.append(reinterpret_cast<const wchar_t*>(wideBytes.data()), wideBytes.size() / sizeof(wchar_t));
  return valid;
}

bool IconvCodec::Encode(const wchar_t* text, size_t length, const std::string& defaultChar, std::string& bytes) {
  const auto appendDefault = [&defaultChar](std::string& out) {
    out += defaultChar;
    return sizeof(wchar_t);
  };
  return Convert(fromWide_, reinterpret_cast<const char*>(text), length * sizeof(wchar_t), bytes, appendDefault);
}

}  // namespace qw
