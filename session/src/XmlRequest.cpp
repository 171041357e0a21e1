#include "XmlRequest.h"

#include <tinyxml.h>

#include <algorithm>
#include <map>
#include <string_view>

#include "StringHelpers.h"
#include "xFileLog.h"
#include "xUtility.h"
#include "xtTable.h"

CXmlRequest::CXmlRequest(std::map<std::wstring, std::wstring> params, const std::wstring& action)
    : m_mapParams(std::move(params)) {
  m_mapParams[L"Action"] = action;
}

std::wstring CXmlRequest::Build() const {
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  auto* request = new TiXmlElement("Request");
  document.LinkEndChild(request);
  for (const auto& [name, value] : m_mapParams) {
    auto* element = new TiXmlElement(xWStringToUtf8(name).c_str());
    element->LinkEndChild(new TiXmlText(xWStringToUtf8(value).c_str()));
    request->LinkEndChild(element);
  }
  TiXmlPrinter printer;
  printer.SetIndent("    ");
  printer.SetLineBreak("\n");
  document.Accept(&printer);
  return xUtf8ToWString(printer.Str());
}

namespace {

constexpr int kMaxNesting = 256;

// TinyXML parses element by element recursively; a reply nested deeper than
// any real reply is refused before it can exhaust the stack. Depth is counted
// by tags as the parser meets them: "</" or "/>" inside text, attribute values,
// comments or sections opens or closes nothing.
size_t SkipPast(std::string_view text, size_t from, std::string_view end) {
  const size_t found = text.find(end, from);
  return found == std::string_view::npos ? text.size() : found + end.size();
}

// The end of the start tag at `from` (its '>'), with quoted values skipped.
size_t StartTagEnd(std::string_view text, size_t from) {
  char quote = 0;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return text.size();
}

bool NestsTooDeep(const std::string& reply) {
  const std::string_view text(reply.c_str());  // the parser stops at a zero byte
  int depth = 0;
  size_t i = 0;
  while ((i = text.find('<', i)) != std::string_view::npos) {
    const std::string_view tag = text.substr(i);
    if (tag.starts_with("<!--")) {
      i = SkipPast(text, i + 4, "-->");
    } else if (tag.starts_with("<![CDATA[")) {
      i = SkipPast(text, i + 9, "]]>");
    } else if (tag.starts_with("</")) {
      depth = std::max(depth - 1, 0);
      i = SkipPast(text, i, ">");
    } else if (tag.starts_with("<?") || tag.starts_with("<!")) {
      i = SkipPast(text, i, ">");
    } else {
      const size_t end = StartTagEnd(text, i + 1);
      if (end == text.size()) break;
      if (text[end - 1] != '/' && ++depth > kMaxNesting) return true;
      i = end + 1;
    }
  }
  return false;
}

}  // namespace

CXmlReply::CXmlReply() = default;
CXmlReply::~CXmlReply() = default;

bool CXmlReply::Load(const std::string& text, int length) {
  if (!m_pDocument) m_pDocument = std::make_unique<TiXmlDocument>();
  m_pDocument->Clear();
  std::string bytes = text;
  bytes.resize(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (NestsTooDeep(bytes)) {
    xFileLog::GetInstance().Write(L"Failed to load xml, error in %s:%s", L"", L"nested too deeply");
    m_bLoaded = false;
    return false;
  }
  xtTable::ParseText(*m_pDocument, bytes);
  m_bLoaded = !m_pDocument->Error();
  if (!m_bLoaded) {
    xFileLog::GetInstance().Write(L"Failed to load xml, error in %s:%s", xCharToWString(m_pDocument->Value()).c_str(),
                                  xCharToWString(m_pDocument->ErrorDesc()).c_str());
  }
  return m_bLoaded;
}

const TiXmlElement* CXmlReply::Root() const { return m_pDocument ? m_pDocument->RootElement() : nullptr; }

const TiXmlElement* CXmlReply::FindChild(const TiXmlElement* element, const std::wstring& name) {
  if (element == nullptr) return nullptr;
  for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    if (xCharToWString(child->Value()) == name) return child;
  }
  return nullptr;
}

std::wstring CXmlReply::GetText(const std::wstring& name, const std::wstring& defaultValue) const {
  const TiXmlElement* element = FindChild(Root(), name);
  if (element == nullptr) return defaultValue;
  const char* text = element->GetText();
  return text != nullptr ? xUtf8ToWString(text) : std::wstring();
}

int CXmlReply::GetInt(const std::wstring& name, int defaultValue) const {
  return xWStrToInt64(GetText(name, std::to_wstring(defaultValue)), defaultValue);
}

std::vector<xtTable*> CXmlReply::GetTables(const std::wstring& prefix, int count) const {
  std::map<int, const TiXmlElement*> numbered;  // the first element of each number
  const TiXmlElement* root = Root();
  for (const TiXmlElement* child = root != nullptr ? root->FirstChildElement() : nullptr; child != nullptr;
       child = child->NextSiblingElement()) {
    const std::wstring name = xCharToWString(child->Value());
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::wstring digits = name.substr(prefix.size());
    if (digits.size() > 10 || (digits.size() > 1 && digits[0] == L'0') ||
        digits.find_first_not_of(L"0123456789") != std::wstring::npos) {
      continue;
    }
    const long long number = std::stoll(digits);
    if (number < count) numbered.emplace(static_cast<int>(number), child);
  }
  std::vector<xtTable*> tables;
  for (const auto& [number, element] : numbered) tables.push_back(new xtTable(element));
  return tables;
}
