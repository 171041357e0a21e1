// The pop-up texts of markers and vehicles: a small subset of HTML (<img>,
// <span class="b">, <br/>), everything else kept as plain text.
#pragma once

#include <string>
#include <vector>

namespace vuz {

struct PopupRun {
  std::wstring text;
  bool bold = false;
};

struct PopupLine {
  std::vector<PopupRun> runs;
  std::wstring image;  // a picture file on its own line
};

struct PopupContent {
  std::vector<PopupLine> lines;
  bool Empty() const { return lines.empty(); }
};

PopupContent ParsePopupHtml(const std::wstring& html);

}  // namespace vuz
