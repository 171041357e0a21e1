#include "PopupHtml.h"

#include <cwctype>

namespace vuz {
namespace {

constexpr size_t kMaxPopupChars = 8192;

std::wstring Lower(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// The value of attribute `name` in a tag's text, quotes optional.
std::wstring Attribute(const std::wstring& tag, const std::wstring& name) {
  std::wstring lower = Lower(tag);
  size_t at = lower.find(name);
  while (at != std::wstring::npos) {
    size_t p = at + name.size();
    bool wordStart = at == 0 || std::iswspace(lower[at - 1]);
    while (p < tag.size() && std::iswspace(tag[p])) ++p;
    if (wordStart && p < tag.size() && tag[p] == L'=') {
      ++p;
      while (p < tag.size() && std::iswspace(tag[p])) ++p;
      if (p >= tag.size()) return {};
      wchar_t quote = tag[p];
      if (quote == L'"' || quote == L'\'') {
        size_t end = tag.find(quote, p + 1);
        return tag.substr(p + 1, end == std::wstring::npos ? std::wstring::npos : end - p - 1);
      }
      size_t end = p;
      while (end < tag.size() && !std::iswspace(tag[end]) && tag[end] != L'/') ++end;
      return tag.substr(p, end - p);
    }
    at = lower.find(name, at + 1);
  }
  return {};
}

bool Blank(const std::wstring& text) {
  for (wchar_t c : text) {
    if (!std::iswspace(c)) return false;
  }
  return true;
}

void AppendText(PopupContent* content, const std::wstring& text, bool bold) {
  if (text.empty()) return;
  bool lineStart = content->lines.empty() || !content->lines.back().image.empty() || content->lines.back().runs.empty();
  // Blanks between tags (after a picture, before a line break) start no text.
  if (lineStart && Blank(text)) return;
  if (content->lines.empty() || !content->lines.back().image.empty()) content->lines.emplace_back();
  auto& runs = content->lines.back().runs;
  if (!runs.empty() && runs.back().bold == bold) {
    runs.back().text += text;
  } else {
    runs.push_back({text, bold});
  }
}

std::wstring DecodeEntities(const std::wstring& text) {
  static const struct {
    const wchar_t* entity;
    wchar_t c;
  } kEntities[] = {{L"&amp;", L'&'},   {L"&lt;", L'<'},   {L"&gt;", L'>'},   {L"&quot;", L'"'},
                   {L"&#39;", L'\''}, {L"&nbsp;", L' '}, {L"&nbsp", L' '}};  // pages take the old form without ";" too
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    bool replaced = false;
    if (text[i] == L'&') {
      for (const auto& e : kEntities) {
        if (text.compare(i, wcslen(e.entity), e.entity) == 0) {
          out += e.c;
          i += wcslen(e.entity) - 1;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i];
  }
  return out;
}

}  // namespace

PopupContent ParsePopupHtml(const std::wstring& source) {
  std::wstring html = source.substr(0, kMaxPopupChars);
  PopupContent content;
  int boldDepth = 0;
  int spanDepth = 0;
  std::vector<bool> spanBold;
  size_t i = 0;
  while (i < html.size()) {
    size_t open = html.find(L'<', i);
    AppendText(&content, DecodeEntities(html.substr(i, open == std::wstring::npos ? std::wstring::npos : open - i)),
               boldDepth > 0);
    if (open == std::wstring::npos) break;
    size_t close = html.find(L'>', open);
    if (close == std::wstring::npos) break;  // an unfinished tag is dropped
    std::wstring tag = html.substr(open + 1, close - open - 1);
    std::wstring lower = Lower(tag);
    if (lower.rfind(L"br", 0) == 0) {
      content.lines.emplace_back();
    } else if (lower.rfind(L"img", 0) == 0) {
      PopupLine line;
      line.image = Attribute(tag, L"src");
      if (!line.image.empty()) content.lines.push_back(line);
    } else if (lower.rfind(L"span", 0) == 0) {
      bool bold = Attribute(tag, L"class") == L"b";
      spanBold.push_back(bold);
      if (bold) ++boldDepth;
      ++spanDepth;
    } else if (lower.rfind(L"/span", 0) == 0 && spanDepth > 0) {
      if (spanBold.back()) --boldDepth;
      spanBold.pop_back();
      --spanDepth;
    }
    i = close + 1;
  }
  while (!content.lines.empty() && content.lines.back().runs.empty() && content.lines.back().image.empty()) {
    content.lines.pop_back();
  }
  return content;
}

}  // namespace vuz
