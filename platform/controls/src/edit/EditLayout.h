// The lines of an edit control's text: hard breaks at "\r\n" (or a lone
// "\n"), and, when a wrap width is given, soft breaks after the last space
// that fits (or inside a word that is wider than the line).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qc {

struct EditLine {
  int start;   // index of the first character
  int length;  // characters shown, without the line break
  int next;    // index of the first character of the next line
};

class EditLayout {
 public:
  // Cumulative widths: element i is the width of the first i + 1 characters.
  using Measure = std::function<std::vector<int>(std::wstring_view)>;

  // `wrapWidth` <= 0 keeps every hard line whole; a single-line layout has one line.
  void Rebuild(const std::wstring& text, bool multiLine, int wrapWidth, const Measure& measure);

  int LineCount() const { return static_cast<int>(lines_.size()); }
  const EditLine& Line(int index) const { return lines_[static_cast<size_t>(index)]; }
  // The line holding `charIndex`; an index at a soft break belongs to the next line.
  int LineFromChar(int charIndex) const;

 private:
  void WrapHardLine(std::wstring_view text, int start, int length, int breakLength, int wrapWidth,
                    const Measure& measure);

  std::vector<EditLine> lines_{{0, 0, 0}};
};

}  // namespace qc
