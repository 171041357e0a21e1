// Record texts for a caller that did not ask for UTF-8 with
// WIROX_DEVSetCharEx: the server's texts in the process's ANSI code page.
#pragma once

#include <rapidjson/document.h>

namespace wirox {

class AnsiTexts {
 public:
  // Converts every string value of the document in place; characters the
  // code page lacks become '?'.
  static void Convert(rapidjson::Document* doc);
};

}  // namespace wirox
