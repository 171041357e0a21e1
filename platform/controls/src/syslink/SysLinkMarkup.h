// The markup of a SysLink text: plain text with <a href="..." id="...">...</a>
// anchors. Anything that is not a complete anchor stays as text.
#pragma once

#include <string>
#include <vector>

namespace qc {

struct SysLinkAnchor {
  std::wstring id;
  std::wstring url;
};

// A piece of the shown text; `link` is the anchor's index, -1 for plain text.
struct SysLinkSpan {
  std::wstring text;
  int link;
};

struct SysLinkMarkup {
  std::vector<SysLinkSpan> spans;
  std::vector<SysLinkAnchor> anchors;

  static SysLinkMarkup Parse(const std::wstring& markup);
};

}  // namespace qc
