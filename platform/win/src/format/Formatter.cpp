// The printf engine with the Windows C runtime's rules (see qw/Format.h).
#include "qw/Format.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <locale.h>

namespace qw {
namespace {

// Parsed size prefixes map to these. Several prefixes share one value, and the conversion letter
// decides later whether a value describes an integer or text.
enum class ArgSize { Default, Char, Short, Int32, Int64, Pointer, LongDouble, Narrow, Wide };

// A precision of -1 means none was given, which is not the same as 0: "%d" prints 0 as "0", while
// "%.0d" prints it as nothing.
struct Spec {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alternate = false;
  bool zero = false;
  int width = 0;
  int precision = -1;
  ArgSize size = ArgSize::Default;
  char conversion = 0;
};

// Created once on first use and kept for the life of the process, so EmitFloat can switch to it
// cheaply.
locale_t CLocale() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

// Widens each char by value, which is right only for ASCII. Its callers pass digits, signs,
// "(null)" and numbers printed in the C locale.
template <typename Ch>
std::basic_string<Ch> FromAscii(const std::string& text) {
  return std::basic_string<Ch>(text.begin(), text.end());
}

// Text arguments of the other width than the format are converted through
// the ANSI code page.
std::wstring ToOutput(const char* text, size_t length, wchar_t) { return AnsiToWideText(text, length); }
// The unnamed last parameter only picks the overload, so passing Ch() selects the result type. The
// same-width overloads let both branches in EmitChar compile for either Ch.
std::string ToOutput(const wchar_t* text, size_t length, char) { return WideToAnsiText(text, length); }
std::wstring ToOutput(const wchar_t* text, size_t length, wchar_t) { return std::wstring(text, length); }
std::string ToOutput(const char* text, size_t length, char) { return std::string(text, length); }

// With a precision, no more than that many characters are read, so "%.3s" works on three
// characters without a terminator.
size_t BoundedLength(const char* text, int precision) {
  return precision < 0 ? std::strlen(text) : strnlen(text, precision);
}
size_t BoundedLength(const wchar_t* text, int precision) {
  return precision < 0 ? std::wcslen(text) : wcsnlen(text, precision);
}

// Run copies plain text and passes each '%' to Conversion, which parses flags, width, precision
// and size in that order before Emit takes the value. Every step draws from the same argument
// list, so arguments must be consumed exactly in format order, and an object is good for one Run.
template <typename Ch>
class Formatter {
 public:
  using String = std::basic_string<Ch>;

  Formatter(const Ch* format, va_list* args) : format_(format), args_(args) {}

  String Run() {
    const Ch* p = format_;
    while (*p) {
      if (*p != Ch('%')) {
        out_ += *p++;
        continue;
      }
      p = Conversion(p);
    }
    return out_;
  }

 private:
  // Handles one conversion starting at '%'; returns where the text goes on.
  const Ch* Conversion(const Ch* start) {
    const Ch* p = start + 1;
    Spec spec;
    p = ParseFlags(p, spec);
    p = ParseWidth(p, spec);
    p = ParsePrecision(p, spec);
    p = ParseSize(p, spec);
    // A format that ends inside a conversion, such as "50%", is output as written, and Run then
    // meets the terminator. The 0x7F bound keeps the cast below from cutting a wide character down
    // to a valid letter: U+0164 would become 'd'.
    if (*p == 0 || *p > 0x7F) {
      out_.append(start, p);
      return p;
    }
    spec.conversion = static_cast<char>(*p);
    // An unknown letter prints the whole sequence literally and takes no value argument; those
    // already read for '*' stay consumed.
    if (!Emit(spec)) {
      out_.append(start, p + 1);
    }
    return p + 1;
  }

  // Flags may come in any order and repeat. Zeros are used up here, so in "%08d" the 0 is a flag
  // and the width is 8.
  const Ch* ParseFlags(const Ch* p, Spec& spec) {
    for (;; ++p) {
      switch (*p) {
        case Ch('-'): spec.left = true; break;
        case Ch('+'): spec.plus = true; break;
        case Ch(' '): spec.space = true; break;
        case Ch('#'): spec.alternate = true; break;
        case Ch('0'): spec.zero = true; break;
        default: return p;
      }
    }
  }

  const Ch* ParseWidth(const Ch* p, Spec& spec) {
    if (*p == Ch('*')) {
      int width = va_arg(*args_, int);
      // A negative '*' width means left alignment: -8 acts like "%-8d".
      if (width < 0) {
        spec.left = true;
        width = -width;
      }
      spec.width = width;
      return p + 1;
    }
    while (*p >= Ch('0') && *p <= Ch('9')) spec.width = spec.width * 10 + (*p++ - Ch('0'));
    return p;
  }

  const Ch* ParsePrecision(const Ch* p, Spec& spec) {
    if (*p != Ch('.')) return p;
    ++p;
    if (*p == Ch('*')) {
      int precision = va_arg(*args_, int);
      // A negative '*' precision counts as none given.
      spec.precision = precision < 0 ? -1 : precision;
      return p + 1;
    }
    // A lone '.' means precision 0, so "%.f" equals "%.0f".
    spec.precision = 0;
    while (*p >= Ch('0') && *p <= Ch('9')) spec.precision = spec.precision * 10 + (*p++ - Ch('0'));
    return p;
  }

  // Cannot run past the end of the format, because its terminator differs from every character of
  // `text`.
  static bool Starts(const Ch* p, const char* text) {
    for (; *text; ++text, ++p) {
      if (*p != Ch(*text)) return false;
    }
    return true;
  }

  // Longer prefixes must be tested first. If 'l' were tried before "ll", "%lld" would leave a
  // second 'l' as the conversion letter and be printed literally.
  const Ch* ParseSize(const Ch* p, Spec& spec) {
    if (Starts(p, "I64")) { spec.size = ArgSize::Int64; return p + 3; }
    if (Starts(p, "I32")) { spec.size = ArgSize::Int32; return p + 3; }
    if (Starts(p, "hh")) { spec.size = ArgSize::Char; return p + 2; }
    if (Starts(p, "ll")) { spec.size = ArgSize::Int64; return p + 2; }
    switch (*p) {
      case Ch('I'): case Ch('z'): case Ch('t'): case Ch('j'): spec.size = ArgSize::Pointer; return p + 1;
      case Ch('h'): spec.size = ArgSize::Short; return p + 1;
      // A Windows long has 32 bits even in 64-bit programs, so 'l' reads an int-sized argument.
      case Ch('l'): spec.size = ArgSize::Int32; return p + 1;
      case Ch('w'): spec.size = ArgSize::Wide; return p + 1;
      case Ch('L'): spec.size = ArgSize::LongDouble; return p + 1;
      default: return p;
    }
  }

  // False means the letter is unknown and nothing was output or consumed.
  bool Emit(const Spec& spec) {
    switch (spec.conversion) {
      case 'd': case 'i': EmitSigned(spec); return true;
      case 'u': case 'x': case 'X': case 'o': EmitUnsigned(spec); return true;
      case 'p': EmitPointer(spec); return true;
      case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A': EmitFloat(spec); return true;
      case 'c': case 'C': EmitChar(spec); return true;
      case 's': case 'S': EmitString(spec); return true;
      case '%': out_ += Ch('%'); return true;
      // The pointer is taken so that later arguments stay in step, but nothing is written through
      // it.
      case 'n': (void)va_arg(*args_, void*); return true;
      default: return false;
    }
  }

  // Whether a %c/%s conversion takes text of the format's own width.
  bool TakesOwnWidth(const Spec& spec) const {
    // 'h' forces narrow text and 'l' or 'w' wide text. Without them, lower-case letters follow the
    // format and upper-case ones take the other width, so "%S" in a wide format reads a char
    // string.
    bool upper = spec.conversion == 'C' || spec.conversion == 'S';
    bool wideFormat = sizeof(Ch) == sizeof(wchar_t);
    if (spec.size == ArgSize::Short) return !wideFormat;
    if (spec.size == ArgSize::Int32 || spec.size == ArgSize::Wide) return wideFormat;
    return !upper;
  }

  // Variadic calls promote small integers to int, so they are read as int and then cut: 300 with
  // "%hhd" gives 44.
  int64_t SignedArg(ArgSize size) {
    switch (size) {
      case ArgSize::Char: return static_cast<signed char>(va_arg(*args_, int));
      case ArgSize::Short: return static_cast<short>(va_arg(*args_, int));
      case ArgSize::Int64: return va_arg(*args_, long long);
      case ArgSize::Pointer: return static_cast<int64_t>(va_arg(*args_, intptr_t));
      default: return va_arg(*args_, int);
    }
  }

  // Reading as unsigned prevents sign extension into the upper half: -1 with "%x" gives eight f's,
  // not sixteen, and with "%hx" four.
  uint64_t UnsignedArg(ArgSize size) {
    switch (size) {
      case ArgSize::Char: return static_cast<unsigned char>(va_arg(*args_, unsigned));
      case ArgSize::Short: return static_cast<unsigned short>(va_arg(*args_, unsigned));
      case ArgSize::Int64: return va_arg(*args_, unsigned long long);
      case ArgSize::Pointer: return static_cast<uint64_t>(va_arg(*args_, uintptr_t));
      default: return va_arg(*args_, unsigned);
    }
  }

  // Remainders come lowest digit first, so each goes in front: 26 in base 16 gives 'a', then "1a".
  // The loop runs at least once, so 0 yields "0".
  static std::string Digits(uint64_t value, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    do {
      text.insert(text.begin(), digits[value % base]);
      value /= base;
    } while (value != 0);
    return text;
  }

  // Lays out sign/prefix, zero padding from the precision or the 0 flag, and width.
  void EmitInteger(const Spec& spec, uint64_t magnitude, unsigned base, bool upper, std::string prefix) {
    std::string digits = Digits(magnitude, base, upper);
    if (spec.precision == 0 && magnitude == 0) digits.clear();
    if (spec.precision > static_cast<int>(digits.size())) digits.insert(0, spec.precision - digits.size(), '0');
    // Tested after the precision zeros, since one of those already serves as the octal prefix. It
    // also restores the "0" that "%#.0o" has just cleared.
    if (base == 8 && spec.alternate && (digits.empty() || digits[0] != '0')) digits.insert(0, "0");
    size_t length = prefix.size() + digits.size();
    // A given precision or left alignment cancels the 0 flag. For "%+06d" with 42, "+42" has
    // length 3, so three zeros go in after the sign: "+00042".
    if (spec.zero && !spec.left && spec.precision < 0 && spec.width > static_cast<int>(length)) {
      digits.insert(0, spec.width - length, '0');
    }
    Spec padding = spec;
    // Zeros are already in place behind the prefix; Pad would put them in front of the sign.
    padding.zero = false;
    Pad(padding, FromAscii<Ch>(prefix + digits));
  }

  void EmitSigned(const Spec& spec) {
    int64_t value = SignedArg(spec.size);
    // Negating as unsigned avoids overflow for the smallest int64_t, whose magnitude of 2^63 does
    // not fit the signed type.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string sign = value < 0 ? "-" : spec.plus ? "+" : spec.space ? " " : "";
    EmitInteger(spec, magnitude, 10, false, sign);
  }

  void EmitUnsigned(const Spec& spec) {
    uint64_t value = UnsignedArg(spec.size);
    char c = spec.conversion;
    unsigned base = c == 'o' ? 8 : (c == 'x' || c == 'X') ? 16 : 10;
    std::string prefix;
    // Zero gets no prefix: "%#x" prints 0 as "0".
    if (base == 16 && spec.alternate && value != 0) prefix = c == 'x' ? "0x" : "0X";
    EmitInteger(spec, value, base, c == 'X', prefix);
  }

  // Prints all digits in upper case without "0x", ignoring the precision: in a 64-bit process
  // 0x1A2B becomes 0000000000001A2B.
  void EmitPointer(const Spec& spec) {
    uint64_t value = reinterpret_cast<uintptr_t>(va_arg(*args_, void*));
    std::string digits = Digits(value, 16, true);
    digits.insert(0, sizeof(void*) * 2 - digits.size(), '0');
    Pad(spec, FromAscii<Ch>(digits));
  }

  // Rebuilds the conversion for the C library's snprintf, passing width and precision as '*'
  // arguments, so the library does the padding and Pad is not used.
  void EmitFloat(const Spec& spec) {
    double value = va_arg(*args_, double);
    std::string format = "%";
    if (spec.left) format += '-';
    if (spec.plus) format += '+';
    if (spec.space) format += ' ';
    if (spec.alternate) format += '#';
    if (spec.zero) format += '0';
    format += "*.*";
    format += spec.conversion;
    int precision = spec.precision;
    // Thirteen hex digits cover the 52 fraction bits of a double. Passing them explicitly keeps
    // trailing zeros, so 1.0 prints as 0x1.0000000000000p+0.
    if (precision < 0) precision = (spec.conversion == 'a' || spec.conversion == 'A') ? 13 : 6;
    // Affects only the calling thread and must be undone before returning. It keeps '.' as the
    // decimal point whatever the program's locale.
    locale_t previous = uselocale(CLocale());
    // Most numbers fit the buffer and are converted once.
    char buffer[64];
    int length = std::snprintf(buffer, sizeof(buffer), format.c_str(), spec.width, precision, value);
    std::string text;
    // snprintf returns the full length without the terminator, so 64 or more means the text was
    // cut. "%f" of 1e100 needs 108 characters and takes this second pass.
    if (length >= static_cast<int>(sizeof(buffer))) {
      text.resize(static_cast<size_t>(length));
      std::snprintf(text.data(), text.size() + 1, format.c_str(), spec.width, precision, value);
    } else {
      text.assign(buffer, static_cast<size_t>(std::max(length, 0)));
    }
    uselocale(previous);
    out_ += FromAscii<Ch>(text);
  }

  void EmitChar(const Spec& spec) {
    int value = va_arg(*args_, int);
    if (TakesOwnWidth(spec)) {
      // The length is given explicitly, so a zero character is output too.
      Pad(spec, String(1, static_cast<Ch>(value)));
    } else if (sizeof(Ch) == sizeof(wchar_t)) {
      char narrow = static_cast<char>(value);
      Pad(spec, ToOutput(&narrow, 1, Ch()));
    } else {
      wchar_t wide = static_cast<wchar_t>(value);
      Pad(spec, ToOutput(&wide, 1, Ch()));
    }
  }

  void EmitString(const Spec& spec) {
    const void* pointer = va_arg(*args_, const void*);
    String text;
    if (pointer == nullptr) {
      // The precision applies to this text as well: "%.3s" with null prints "(nu".
      text = FromAscii<Ch>("(null)");
    } else if (TakesOwnWidth(spec)) {
      const Ch* own = static_cast<const Ch*>(pointer);
      text.assign(own, BoundedLength(own, spec.precision));
    } else {
      text = OtherWidth(pointer, spec.precision);
    }
    // OtherWidth may return more than the precision: "%.3S" in a wide format reads up to six
    // bytes, which can be six characters.
    if (spec.precision >= 0 && text.size() > static_cast<size_t>(spec.precision)) text.resize(spec.precision);
    Pad(spec, text);
  }

  String OtherWidth(const void* pointer, int precision) {
    if constexpr (sizeof(Ch) == sizeof(wchar_t)) {
      const char* narrow = static_cast<const char*>(pointer);
      // The precision counts output characters; a multi-byte character
      // takes up to two bytes of the code page.
      return ToOutput(narrow, BoundedLength(narrow, precision < 0 ? -1 : precision * 2), Ch());
    } else {
      const wchar_t* wide = static_cast<const wchar_t*>(pointer);
      return ToOutput(wide, BoundedLength(wide, precision), Ch());
    }
  }

  // The width is a minimum, so longer text is never cut. The 0 flag fills strings as well: "%05s"
  // with "ab" gives "000ab".
  void Pad(const Spec& spec, const String& text) {
    size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
    if (text.size() >= width) {
      out_ += text;
      return;
    }
    String padding(width - text.size(), spec.zero && !spec.left ? Ch('0') : Ch(' '));
    if (spec.left) {
      out_ += text;
      out_ += String(width - text.size(), Ch(' '));
    } else {
      out_ += padding;
      out_ += text;
    }
  }

  const Ch* format_;
  // A pointer, so every va_arg advances the one list owned by the caller, which must outlive Run.
  va_list* args_;
  String out_;
};

}  // namespace

// The copy leaves the caller's list where it was and gives a true va_list to point at; on
// platforms where the type is an array, the parameter itself has decayed to a pointer. A null
// format gives an empty string.
std::wstring FormatWide(const wchar_t* format, va_list args) {
  if (format == nullptr) return std::wstring();
  va_list copy;
  va_copy(copy, args);
  std::wstring result = Formatter<wchar_t>(format, &copy).Run();
  va_end(copy);
  return result;
}

std::string FormatNarrow(const char* format, va_list args) {
  if (format == nullptr) return std::string();
  va_list copy;
  va_copy(copy, args);
  std::string result = Formatter<char>(format, &copy).Run();
  va_end(copy);
  return result;
}

}  // namespace qw
