/*
 * Cuts the text of an edit control into lines that hold indexes into the text, not copies of it.
 * Rebuild finds the hard breaks and hands each stretch between them to WrapHardLine, which
 * measures it once and asks FittingLength again and again how much goes on the next line.
 * LineFromChar then searches the result, relying on the lines being stored in ascending order of
 * their start.
 */
#include "edit/EditLayout.h"

#include <algorithm>

namespace qc {

namespace {

// Length of the line break at `index` (0 when there is none).
int BreakLengthAt(const std::wstring& text, size_t index) {
  if (text[index] == L'\n') return 1;
  if (text[index] == L'\r' && index + 1 < text.size() && text[index + 1] == L'\n') return 2;
  return 0;
}

// How many characters of a line fit in `width`, breaking after a space when one fits.
int FittingLength(std::wstring_view line, const std::vector<int>& widths, int width) {
  int fit = 0;
  while (fit < static_cast<int>(line.size()) && widths[static_cast<size_t>(fit)] <= width) ++fit;
  if (fit == static_cast<int>(line.size())) return fit;
  // Spaces may hang past the edge: they stay at the end of the line.
  int end = fit;
  while (end < static_cast<int>(line.size()) && line[static_cast<size_t>(end)] == L' ') ++end;
  if (end > fit) return end;
  // With characters 10 wide, "ab cd" in a width of 40 has fit 4; the search backwards finds the
  // space at index 2 and returns 3, giving "ab " and "cd".
  for (int i = fit; i > 0; --i) {
    if (line[static_cast<size_t>(i - 1)] == L' ' || line[static_cast<size_t>(i - 1)] == L'\t') return i;
  }
  // At least one character is taken even when none fits, or the loop in WrapHardLine would never
  // advance.
  return std::max(fit, 1);
}

}  // namespace

void EditLayout::Rebuild(const std::wstring& text, bool multiLine, int wrapWidth, const Measure& measure) {
  lines_.clear();
  const int length = static_cast<int>(text.size());
  if (!multiLine) {
    lines_.push_back({0, length, length});
    return;
  }
  int start = 0;
  // The loop runs one step past the last character so that the text's end closes a line too:
  // "ab\r\n" gives {0, 2, 4} and the empty line {4, 0, 4}, and an empty text gives one line.
  for (int i = 0; i <= length; ++i) {
    const int breakLength = i < length ? BreakLengthAt(text, static_cast<size_t>(i)) : 0;
    if (i < length && breakLength == 0) continue;
    WrapHardLine(text, start, i - start, breakLength, wrapWidth, measure);
    i += breakLength > 0 ? breakLength - 1 : 0;
    start = i + 1;
  }
}

void EditLayout::WrapHardLine(std::wstring_view text, int start, int length, int breakLength, int wrapWidth,
                              const Measure& measure) {
  if (wrapWidth <= 0 || length == 0) {
    lines_.push_back({start, length, start + length + breakLength});
    return;
  }
  const std::wstring_view whole = text.substr(static_cast<size_t>(start), static_cast<size_t>(length));
  const std::vector<int> widths = measure(whole);
  int offset = 0;
  while (offset < length) {
    const int base = offset > 0 ? widths[static_cast<size_t>(offset - 1)] : 0;
    std::vector<int> rest(widths.begin() + offset, widths.end());
    for (int& width : rest) width -= base;
    const int fit = FittingLength(whole.substr(static_cast<size_t>(offset)), rest, wrapWidth);
    const bool last = offset + fit >= length;
    lines_.push_back({start + offset, fit, start + offset + fit + (last ? breakLength : 0)});
    offset += fit;
  }
}

int EditLayout::LineFromChar(int charIndex) const {
  const auto after = std::upper_bound(lines_.begin(), lines_.end(), charIndex,
                                      [](int index, const EditLine& line) { return index < line.start; });
  return after == lines_.begin() ? 0 : static_cast<int>(after - lines_.begin()) - 1;
}

}  // namespace qc
