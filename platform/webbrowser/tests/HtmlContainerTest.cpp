// The container splits a page's text into the words and spaces the engine's
// own split gives: Latin words, each white-space character apart, each
// unified CJK ideograph a word of its own, everything else kept in its word.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "HtmlContainer.h"
#include "PageLoader.h"

namespace {

using Pieces = std::vector<std::pair<char, std::string>>;  // 'w' word or 's' space, and its text

template <typename Split>
Pieces Collect(Split split) {
  Pieces pieces;
  split([&](const char* word) { pieces.emplace_back('w', word); },
        [&](const char* space) { pieces.emplace_back('s', space); });
  return pieces;
}

TEST(HtmlContainer, SplitsTextAsTheEngineDoes) {
  const qorviweb::PageLoader loader;
  qorviweb::HtmlContainer container(loader);
  const char* const texts[] = {
      "",
      "word",
      "two words",
      "  leading, double  and trailing  ",
      "tab\tnew\nline\r\nform\ffeed",
      "本次升级修复",
      "升级Upgrade升级 6.1.0版",
      "本次升级。 This release; <b>",
      // Between letters: U+4DFF, U+4E00 and U+9FCC (the range's ends), U+9FCD, U+3400.
      "a\xE4\xB7\xBF" "b a\xE4\xB8\x80" "b a\xE9\xBF\x8C" "b a\xE9\xBF\x8D" "b a\xE3\x90\x80" "b",
      "a\xC2\xA0" "b c\xE3\x80\x80" "d",               // no-break and ideographic spaces stay in words
      "中文\xEF\xBC\x8C标点 emoji \xF0\x9F\x98\x80x",  // a full-width comma and a four-byte character
  };
  for (const char* text : texts) {
    const Pieces own = Collect([&](auto onWord, auto onSpace) { container.split_text(text, onWord, onSpace); });
    const Pieces engine = Collect(
        [&](auto onWord, auto onSpace) { container.litehtml::document_container::split_text(text, onWord, onSpace); });
    EXPECT_EQ(own, engine) << text;
  }
}

}  // namespace
