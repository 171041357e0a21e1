/*
 * Splits link markup into spans of shown text and a list of anchors. Parse moves from one '<' to
 * the next: text before it becomes plain, and a complete anchor becomes a link span whose number
 * is its place in the anchor list. A '<' that starts no complete anchor is kept as text and
 * scanning goes on just after it, so bad markup is shown rather than rejected.
 */
#include "syslink/SysLinkMarkup.h"

#include <cwctype>
#include <optional>

namespace qc {

namespace {

bool StartsWithNoCase(const std::wstring& text, size_t at, const wchar_t* prefix) {
  for (size_t i = 0; prefix[i]; ++i) {
    // Running out of text counts as no match, so `at` may lie close to the end.
    if (at + i >= text.size() || std::towlower(text[at + i]) != std::towlower(prefix[i])) return false;
  }
  return true;
}

// Reads name="value" pairs (double, single or no quotes) of an opening tag's inside.
void ReadAttributes(const std::wstring& inside, SysLinkAnchor* anchor) {
  size_t at = 0;
  while (at < inside.size()) {
    while (at < inside.size() && std::iswspace(inside[at])) ++at;
    const size_t nameStart = at;
    while (at < inside.size() && inside[at] != L'=' && !std::iswspace(inside[at])) ++at;
    std::wstring name = inside.substr(nameStart, at - nameStart);
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
    while (at < inside.size() && std::iswspace(inside[at])) ++at;
    // A word without a value is skipped and reading goes on with the next one: of `wide href=x`
    // only href is stored.
    if (at >= inside.size() || inside[at] != L'=') {
      if (at == nameStart) ++at;
      continue;
    }
    ++at;
    while (at < inside.size() && std::iswspace(inside[at])) ++at;
    std::wstring value;
    if (at < inside.size() && (inside[at] == L'"' || inside[at] == L'\'')) {
      const wchar_t quote = inside[at++];
      const size_t end = inside.find(quote, at);
      // A missing closing quote makes the value run to the end of the tag.
      value = inside.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
      at = end == std::wstring::npos ? inside.size() : end + 1;
    } else {
      const size_t start = at;
      while (at < inside.size() && !std::iswspace(inside[at])) ++at;
      value = inside.substr(start, at - start);
    }
    // Other names are ignored, and a repeated attribute overwrites the earlier value.
    if (name == L"href") anchor->url = value;
    if (name == L"id") anchor->id = value;
  }
}

// An opening anchor tag at `at`: its attributes and the index after '>'.
std::optional<std::pair<SysLinkAnchor, size_t>> OpeningTag(const std::wstring& markup, size_t at) {
  if (!StartsWithNoCase(markup, at, L"<a")) return std::nullopt;
  const size_t after = at + 2;
  // Requiring a space or '>' here keeps tags such as <abbr> from passing as anchors.
  if (after >= markup.size() || !(markup[after] == L'>' || std::iswspace(markup[after]))) return std::nullopt;
  const size_t close = markup.find(L'>', after);
  if (close == std::wstring::npos) return std::nullopt;
  SysLinkAnchor anchor;
  ReadAttributes(markup.substr(after, close - after), &anchor);
  return std::make_pair(anchor, close + 1);
}

void Append(std::vector<SysLinkSpan>* spans, const std::wstring& text, int link) {
  if (text.empty()) return;
  // Neighbours with the same link are joined, so "a < b", which arrives in three parts, ends as
  // one plain span.
  if (!spans->empty() && spans->back().link == link) {
    spans->back().text += text;
  } else {
    spans->push_back({text, link});
  }
}

}  // namespace

SysLinkMarkup SysLinkMarkup::Parse(const std::wstring& markup) {
  SysLinkMarkup result;
  size_t at = 0;
  while (at < markup.size()) {
    const size_t tag = markup.find(L'<', at);
    if (tag == std::wstring::npos) {
      Append(&result.spans, markup.substr(at), -1);
      break;
    }
    Append(&result.spans, markup.substr(at, tag - at), -1);
    const auto opening = OpeningTag(markup, tag);
    // Looks for the first closing tag in any letter case. Other tags on the way stay in the link's
    // text.
    const size_t closing = opening ? [&] {
      size_t find = opening->second;
      while ((find = markup.find(L'<', find)) != std::wstring::npos && !StartsWithNoCase(markup, find, L"</a>")) ++find;
      return find;
    }() : std::wstring::npos;
    if (!opening || closing == std::wstring::npos) {
      Append(&result.spans, L"<", -1);
      at = tag + 1;
      continue;
    }
    const int index = static_cast<int>(result.anchors.size());
    // Stored even if the link's text is empty. Append then adds no span, but the numbers of later
    // links still match the list.
    result.anchors.push_back(opening->first);
    Append(&result.spans, markup.substr(opening->second, closing - opening->second), index);
    // Skips the four characters of "</a>". `Go <a href="x">here</a>!` yields "Go " as plain,
    // "here" as link 0 and "!" as plain.
    at = closing + 4;
  }
  return result;
}

}  // namespace qc
