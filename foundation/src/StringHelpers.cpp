/*
 * Converts text between the ANSI code page, UTF-8 and wide characters, and parses, splits, formats
 * and URL-codes strings. The public conversions are thin wrappers that pick code pages for a few
 * shared helpers; narrow to narrow goes through wide text. Functions ending in Alloc return memory
 * from calloc, which the caller releases with free. The number parsers fall back to a caller's
 * default, and the conversions return 0 on failure.
 */
#include "StringHelpers.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "xUtility.h"

namespace {

constexpr int kMaxHexBytes = 9;
constexpr DWORD kWholeFile = 0xFFFFFFFFu;

// At most maxBytes from the start of a file, through the same file functions
// as the existence tests, so every name they find reads the same file.
std::string ReadFileStart(const std::string& path, DWORD maxBytes) {
  // Sharing for writing lets a file be read while another program still has it open for writing.
  HANDLE file = CreateFileW(xAnsiToWString(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  const DWORD size = GetFileSize(file, nullptr);
  std::string content(size == INVALID_FILE_SIZE ? 0 : std::min(size, maxBytes), '\0');
  DWORD read = 0;
  // A failed read counts as zero bytes, so the caller gets an empty string rather than the zero
  // filling.
  if (!content.empty() && !ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &read, nullptr)) read = 0;
  CloseHandle(file);
  // Cuts the string to what was really read, in case the file shrank after its size was taken.
  content.resize(read);
  return content;
}

// Parsing is done in 64 bits so that a value outside int is noticed and replaced: "3000000000"
// gives the default.
int NarrowToIntOrDefault(long long value, bool parsed, int defaultValue) {
  if (!parsed || value < INT_MIN || value > INT_MAX) return defaultValue;
  return static_cast<int>(value);
}

template <typename Char>
void SplitInto(std::vector<std::basic_string<Char>>& out, const std::basic_string<Char>& text,
               const std::basic_string<Char>& separator) {
  if (text.empty()) return;
  if (separator.empty()) {
    out.push_back(text);
    return;
  }
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::basic_string<Char>::npos; at = text.find(separator, start)) {
    out.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  out.push_back(text.substr(start));
}

template <typename Char>
std::basic_string<Char> ReplaceIn(std::basic_string<Char>& text, const std::basic_string<Char>& from,
                                  const std::basic_string<Char>& to) {
  if (from.empty()) return text;
  // The search goes on behind the inserted text, so replacing "a" with "aa" ends and turns "aba"
  // into "aabaa".
  for (size_t at = text.find(from); at != std::basic_string<Char>::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The length -1 makes Windows convert up to and including the terminator, so the returned count
// includes it. A buffer that is too small gives 0.
int ToWide(UINT codePage, const char* text, wchar_t* out, int size) {
  if (!text || !out) return 0;
  return MultiByteToWideChar(codePage, 0, text, -1, out, size);
}

int FromWide(UINT codePage, const wchar_t* text, char* out, int size) {
  if (!text || !out) return 0;
  return WideCharToMultiByte(codePage, 0, text, -1, out, size, nullptr, nullptr);
}

// Asks for the length first, then converts into a buffer of exactly that size. On failure out is
// left untouched, so callers should set it to null beforehand. Empty text succeeds with a length
// of 1, the terminator.
int ToWideAlloc(UINT codePage, const char* text, wchar_t** out) {
  if (!text || !out) return 0;
  const int length = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
  if (length <= 0) return 0;
  auto* buffer = static_cast<wchar_t*>(std::calloc(length, sizeof(wchar_t)));
  if (!buffer) return 0;
  MultiByteToWideChar(codePage, 0, text, -1, buffer, length);
  buffer[length - 1] = L'\0';
  *out = buffer;
  return length;
}

int FromWideAlloc(UINT codePage, const wchar_t* text, char** out) {
  if (!text || !out) return 0;
  const int length = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return 0;
  auto* buffer = static_cast<char*>(std::calloc(length, 1));
  if (!buffer) return 0;
  WideCharToMultiByte(codePage, 0, text, -1, buffer, length, nullptr, nullptr);
  buffer[length - 1] = '\0';
  *out = buffer;
  return length;
}

// Converts between two narrow code pages through wide text sized to the input.
int Recode(UINT fromCodePage, UINT toCodePage, const char* text, char* out, int size) {
  if (!text || !out) return 0;
  wchar_t* wide = nullptr;
  if (ToWideAlloc(fromCodePage, text, &wide) == 0) return 0;
  const int written = FromWide(toCodePage, wide, out, size);
  std::free(wide);
  return written;
}

// The wide text is only an intermediate step and is freed whether or not the second conversion
// works.
int RecodeAlloc(UINT fromCodePage, UINT toCodePage, const char* text, char** out) {
  if (!text || !out) return 0;
  wchar_t* wide = nullptr;
  if (ToWideAlloc(fromCodePage, text, &wide) == 0) return 0;
  const int written = FromWideAlloc(toCodePage, wide, out);
  std::free(wide);
  return written;
}

// The number of leading one bits tells the length: 0xE4 is 11100100, so two bytes follow. The old
// five- and six-byte forms are accepted too. A continuation byte such as 0x80 cannot lead and
// gives -1.
int ContinuationBytesOf(unsigned char lead) {
  if (lead < 0x80) return 0;
  if ((lead & 0xE0) == 0xC0) return 1;
  if ((lead & 0xF0) == 0xE0) return 2;
  if ((lead & 0xF8) == 0xF0) return 3;
  if ((lead & 0xFC) == 0xF8) return 4;
  if ((lead & 0xFE) == 0xFC) return 5;
  return -1;
}

}  // namespace

std::wstring xCharToWString(const char* text) { return text ? xAnsiToWString(text) : std::wstring(); }

std::wstring xStringToWString(const std::string& text) { return xAnsiToWString(text); }

std::string xWcharToAnsi(const wchar_t* text) { return text ? xWStringToAnsi(text) : std::string(); }

// Returns an int. Text after the digits is ignored, so "12ab" gives 12, while text without leading
// digits gives the default.
int xWStrToInt64(const std::wstring& text, int defaultValue) {
  if (text.empty()) return defaultValue;
  wchar_t* end = nullptr;
  // wcstoll sets errno only on an error, so an older value has to be cleared first.
  errno = 0;
  const long long value = std::wcstoll(text.c_str(), &end, 10);
  return NarrowToIntOrDefault(value, end != text.c_str() && errno != ERANGE, defaultValue);
}

int xStrToInt64(const std::string& text, int defaultValue) {
  if (text.empty()) return defaultValue;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  return NarrowToIntOrDefault(value, end != text.c_str() && errno != ERANGE, defaultValue);
}

double xStrToDouble(const std::string& text, double defaultValue) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // Empty text also ends up here, because strtod then leaves end at the start.
  if (end == text.c_str() || errno == ERANGE) return defaultValue;
  return value;
}

int xWStringFind(const std::wstring& text, const std::wstring& needle) {
  const size_t at = text.find(needle);
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

void xSplitWString(std::vector<std::wstring>& out, const std::wstring& text, const std::wstring& separator) {
  SplitInto(out, text, separator);
}

void xSplitString(std::vector<std::string>& out, const std::string& text, const std::string& separator) {
  SplitInto(out, text, separator);
}

std::wstring xReplaceAllW(std::wstring& text, const std::wstring& from, const std::wstring& to) {
  return ReplaceIn(text, from, to);
}

std::string xReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  return ReplaceIn(text, from, to);
}

std::wstring xFormatW(const wchar_t* format, ...) {
  if (!format) return std::wstring();
  va_list args;
  va_start(args, format);
  // The counting pass uses up an argument list, so it gets a copy and the original is left for the
  // real formatting.
  va_list counting;
  va_copy(counting, args);
  const int needed = _vscwprintf(format, counting);
  va_end(counting);
  std::wstring result;
  if (needed > 0) {
    std::vector<wchar_t> buffer(needed + 2, L'\0');
    // One element less than the buffer is offered, so the last zero stays in place and ends the
    // text even if the function writes no terminator.
    const int written = _vsnwprintf(buffer.data(), buffer.size() - 1, format, args);
    if (written > 0) result = buffer.data();
  }
  va_end(args);
  return result;
}

std::string xFormatA(const char* format, ...) {
  if (!format) return std::string();
  va_list args;
  va_start(args, format);
  va_list counting;
  va_copy(counting, args);
  const int needed = std::vsnprintf(nullptr, 0, format, counting);
  va_end(counting);
  std::string result;
  if (needed > 0) {
    std::vector<char> buffer(needed + 2, '\0');
    const int written = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    if (written > 0) result = buffer.data();
  }
  va_end(args);
  return result;
}

// Stores at most kMaxHexBytes bytes, however large the capacity, and returns how many were stored.
int xHexToBytes(const char* hex, unsigned char* out, int capacity) {
  if (!hex || !out) return 0;
  const int limit = capacity < kMaxHexBytes ? capacity : kMaxHexBytes;
  unsigned value = 0;
  int stored = 0;
  // A single digit at the end makes a byte of its own, and the step of one then lands on the
  // terminator: "1AB" gives 1A and 0B.
  for (const char* at = hex; *at && stored < limit; at += at[1] ? 2 : 1) {
    const unsigned char high = HexNibbleValue(at[0]);
    const unsigned char low = at[1] ? HexNibbleValue(at[1]) : 255;
    if (high != 255) value = low == 255 ? high : (high << 4) | low;
    out[stored++] = static_cast<unsigned char>(value);
  }
  return stored;
}

std::string xReadTextFile(const std::string& path) {
  if (!xFileExistsA(path)) return std::string();
  const std::string content = ReadFileStart(path, kWholeFile);
  // The text ends at the first zero byte; without one, find returns npos and substr keeps
  // everything.
  return content.substr(0, content.find('\0'));
}

int AnsiToUnicode(const char* text, wchar_t* out, int size) { return ToWide(CP_ACP, text, out, size); }
int Utf8ToUnicode(const char* text, wchar_t* out, int size) { return ToWide(CP_UTF8, text, out, size); }
int UnicodeToAnsi(const wchar_t* text, char* out, int size) { return FromWide(CP_ACP, text, out, size); }
int UnicodeToUtf8(const wchar_t* text, char* out, int size) { return FromWide(CP_UTF8, text, out, size); }
int AnsiToUtf8(const char* text, char* out, int size) { return Recode(CP_ACP, CP_UTF8, text, out, size); }
int Utf8ToAnsi(const char* text, char* out, int size) { return Recode(CP_UTF8, CP_ACP, text, out, size); }

int AnsiToUnicodeAlloc(const char* text, wchar_t** out) { return ToWideAlloc(CP_ACP, text, out); }
int Utf8ToUnicodeAlloc(const char* text, wchar_t** out) { return ToWideAlloc(CP_UTF8, text, out); }
int UnicodeToAnsiAlloc(const wchar_t* text, char** out) { return FromWideAlloc(CP_ACP, text, out); }
int UnicodeToUtf8Alloc(const wchar_t* text, char** out) { return FromWideAlloc(CP_UTF8, text, out); }
int AnsiToUtf8Alloc(const char* text, char** out) { return RecodeAlloc(CP_ACP, CP_UTF8, text, out); }
int Utf8ToAnsiAlloc(const char* text, char** out) { return RecodeAlloc(CP_UTF8, CP_ACP, text, out); }

bool IsUtf8(const char* text) {
  if (!text) return false;
  int pending = 0;
  for (const char* at = text; *at; ++at) {
    const auto byte = static_cast<unsigned char>(*at);
    if (pending > 0) {
      // Continuation bytes have the form 10xxxxxx, so 0x41 after the lead byte 0xC3 makes the text
      // invalid.
      if ((byte & 0xC0) != 0x80) return false;
      --pending;
      continue;
    }
    pending = ContinuationBytesOf(byte);
    if (pending < 0) return false;
  }
  return true;
}

bool IsUtf8BomFile(const char* path) {
  if (!path) return false;
  // A file of fewer than three bytes gives a shorter string and so does not match.
  return ReadFileStart(path, 3) == "\xEF\xBB\xBF";
}

unsigned char HexNibbleValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned char>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned char>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned char>(c - 'A' + 10);
  // 255 lies outside the range 0 to 15 and marks a character that is no hexadecimal digit.
  return 255;
}

// "4F" gives 4 * 16 + 15 = 79. Non-digits are not reported, so a caller that has to tell them
// apart checks first, as UrlDecodeAnsi does.
unsigned char HexPairToByte(const char* twoChars) {
  return static_cast<unsigned char>((HexNibbleValue(twoChars[0]) << 4) | HexNibbleValue(twoChars[1]));
}

// Decodes the escapes first and converts afterwards, because one UTF-8 character may be spread
// over several escapes.
std::string UrlDecode(const std::string& text) {
  std::string decoded;
  for (size_t at = 0; at < text.size(); ++at) {
    // Both digits have to lie inside the text: "%41" becomes "A", while a "%4" at the end is
    // copied as it is.
    if (text[at] == '%' && at + 2 < text.size()) {
      decoded += static_cast<char>(HexPairToByte(text.c_str() + at + 1));
      at += 2;
    } else if (text[at] == '+') {
      decoded += ' ';
    } else {
      decoded += text[at];
    }
  }
  char* ansi = nullptr;
  // If the conversion fails, the decoded bytes are returned unconverted.
  if (Utf8ToAnsiAlloc(decoded.c_str(), &ansi) <= 0) return decoded;
  std::string result(ansi);
  std::free(ansi);
  return result;
}

std::string UrlEncodeAnsi(const char* text) {
  static const char* const kUpperHex = "0123456789ABCDEF";
  std::string encoded;
  for (const unsigned char* at = reinterpret_cast<const unsigned char*>(text); at != nullptr && *at != 0; ++at) {
    // isalnum depends on the locale, so the test against 0x80 keeps letters outside ASCII escaped.
    if (std::isalnum(*at) != 0 && *at < 0x80) {
      encoded += static_cast<char>(*at);
    } else {
      encoded += '%';
      // The high four bits pick the first digit and the low four the second: byte 0xC4 becomes
      // "%C4".
      encoded += kUpperHex[*at >> 4];
      encoded += kUpperHex[*at & 15];
    }
  }
  return encoded;
}

// Unlike UrlDecode, this keeps "+" as it is and does not convert the code page.
std::string UrlDecodeAnsi(const char* text) {
  std::string decoded;
  if (text == nullptr) return decoded;
  for (const char* at = text; *at != 0; ++at) {
    // The tests run from left to right, so at[2] is not read when at[1] is the terminator. An
    // escape without two digits is copied as it is.
    if (*at == '%' && std::isxdigit(static_cast<unsigned char>(at[1])) != 0 &&
        std::isxdigit(static_cast<unsigned char>(at[2])) != 0) {
      decoded += static_cast<char>(HexPairToByte(at + 1));
      at += 2;
    } else {
      decoded += *at;
    }
  }
  return decoded;
}
