#include "DataElements.h"

namespace wirox {

namespace {

constexpr size_t kNone = std::string_view::npos;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::optional<DataElements> DataElements::Find(std::string_view text) {
  const DataElements scan(text, 0);
  size_t at = scan.SkipSpace(text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0);
  if (at >= text.size() || text[at] != '{') return std::nullopt;
  ++at;
  for (;;) {
    at = scan.SkipSpace(at);
    const size_t keyEnd = at < text.size() && text[at] == '"' ? scan.StringEnd(at) : kNone;
    if (keyEnd == kNone) return std::nullopt;
    const std::string_view key = text.substr(at + 1, keyEnd - at - 2);
    // A key with an escape could still read "data": the reader decides.
    if (key.find('\\') != kNone) return std::nullopt;
    at = scan.SkipSpace(keyEnd);
    if (at >= text.size() || text[at] != ':') return std::nullopt;
    at = scan.SkipSpace(at + 1);
    if (key == "data") {
      if (at >= text.size() || text[at] != '[') return std::nullopt;
      DataElements found(text, at);
      if (!found.ReadArray()) return std::nullopt;
      return found;
    }
    at = scan.SkipSpace(scan.ValueEnd(at));
    if (at >= text.size() || text[at] != ',') return std::nullopt;
    ++at;
  }
}

bool DataElements::ReadArray() {
  size_t at = SkipSpace(arrayBegin_ + 1);
  if (at < text_.size() && text_[at] == ']') {
    arrayEnd_ = at;
    return true;
  }
  for (;;) {
    const size_t end = ValueEnd(at);
    if (end == kNone) return false;
    elements_.push_back({at, end});
    at = SkipSpace(end);
    if (at >= text_.size()) return false;
    if (text_[at] == ']') {
      arrayEnd_ = at;
      return true;
    }
    if (text_[at] != ',') return false;
    at = SkipSpace(at + 1);
  }
}

size_t DataElements::SkipSpace(size_t at) const {
  while (at < text_.size() && IsSpace(text_[at])) ++at;
  return at;
}

size_t DataElements::ValueEnd(size_t at) const {
  if (at >= text_.size()) return kNone;
  switch (text_[at]) {
    case '"':
      return StringEnd(at);
    case '{':
    case '[':
      return ContainerEnd(at);
    default: {
      const size_t end = text_.find_first_of(",]} \t\n\r", at);
      return end == at ? kNone : end;
    }
  }
}

size_t DataElements::ContainerEnd(size_t at) const {
  int depth = 0;
  while (at < text_.size()) {
    switch (text_[at]) {
      case '"':
        at = StringEnd(at);
        if (at == kNone) return kNone;
        continue;
      case '{':
      case '[':
        ++depth;
        break;
      case '}':
      case ']':
        if (--depth == 0) return at + 1;
        break;
      default:
        break;
    }
    ++at;
  }
  return kNone;
}

size_t DataElements::StringEnd(size_t at) const {
  for (++at; at < text_.size(); ++at) {
    if (text_[at] == '\\') {
      ++at;
    } else if (text_[at] == '"') {
      return at + 1;
    }
  }
  return kNone;
}

}  // namespace wirox
