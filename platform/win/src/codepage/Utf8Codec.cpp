/*
 * Converts between UTF-8 bytes and wide text in both directions, going on past bad input instead
 * of stopping. Decode asks ValidSequenceLength whether a whole well-formed sequence starts at the
 * current byte, and only then does DecodeSequence combine its bits, without checks of its own.
 * Encode joins surrogate pairs, swaps unencodable values for U+FFFD and hands the result to
 * Append. Both add to the caller's string without clearing it, and nothing is kept between calls,
 * so a sequence split across two calls counts as invalid.
 */
#include "codepage/Utf8Codec.h"

namespace qw {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The bytes allowed right after a lead byte; later ones are plain continuations.
bool IsValidSecondByte(unsigned char lead, unsigned char second) {
  switch (lead) {
    // After E0 and F0 the raised lower bound rejects overlong forms; after ED the lowered upper
    // bound keeps out the surrogates D800 to DFFF, and after F4 it stops at U+10FFFF.
    case 0xE0: return second >= 0xA0 && second <= 0xBF;
    case 0xED: return second >= 0x80 && second <= 0x9F;
    case 0xF0: return second >= 0x90 && second <= 0xBF;
    case 0xF4: return second >= 0x80 && second <= 0x8F;
    default: return IsContinuation(second);
  }
}

size_t SequenceLengthForLead(unsigned char lead) {
  if (lead < 0x80) return 1;
  // C0 and C1 could only start overlong forms of values below 0x80, so they end up at 0 like stray
  // continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

uint32_t DecodeSequence(const unsigned char* bytes, size_t length) {
  if (length == 1) return bytes[0];
  // The mask keeps the lead's payload bits, 0x0F for length 3: E2 82 AC gives 2, then 0x82, then
  // 0x20AC.
  uint32_t value = bytes[0] & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) value = (value << 6) | (bytes[k] & 0x3F);
  return value;
}

bool IsHighSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

// Length of the well-formed sequence at `bytes`; 0 when it is not well formed.
size_t Utf8Codec::ValidSequenceLength(const unsigned char* bytes, size_t length) {
  const size_t needed = SequenceLengthForLead(bytes[0]);
  if (needed == 0 || needed > length) return 0;
  if (needed > 1 && !IsValidSecondByte(bytes[0], bytes[1])) return 0;
  for (size_t k = 2; k < needed; ++k) {
    if (!IsContinuation(bytes[k])) return 0;
  }
  return needed;
}

bool Utf8Codec::Decode(const char* input, size_t length, std::wstring& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(input);
  bool valid = true;
  size_t i = 0;
  while (i < length) {
    const size_t sequence = ValidSequenceLength(bytes + i, length - i);
    if (sequence) {
      text += static_cast<wchar_t>(DecodeSequence(bytes + i, sequence));
      i += sequence;
      continue;
    }
    // Skip the maximal subpart: the lead byte and the continuation bytes it could still take.
    valid = false;
    text += kReplacement;
    const size_t needed = SequenceLengthForLead(bytes[i]);
    size_t skip = 1;
    // E2 82 41 skips two bytes for one U+FFFD and then decodes 41 as usual; E0 80 skips only E0,
    // as 80 may not follow it.
    if (needed > 1 && i + 1 < length && IsValidSecondByte(bytes[i], bytes[i + 1])) {
      skip = 2;
      while (skip < needed && i + skip < length && IsContinuation(bytes[i + skip])) ++skip;
    }
    i += skip;
  }
  return valid;
}

void Utf8Codec::Append(uint32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool Utf8Codec::Encode(const wchar_t* text, size_t length, std::string& bytes) {
  bool valid = true;
  for (size_t i = 0; i < length; ++i) {
    auto c = static_cast<uint32_t>(text[i]);
    // Text that came from UTF-16 may still hold surrogate pairs.
    if (IsHighSurrogate(c) && i + 1 < length && IsLowSurrogate(static_cast<uint32_t>(text[i + 1]))) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the ++i uses up the low half, which
      // would otherwise be reported as lone.
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[++i]) - 0xDC00);
    } else if (c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) {
      valid = false;
      c = kReplacement;
    }
    Append(c, bytes);
  }
  return valid;
}

}  // namespace qw
