#include "XmlRequest.h"

#include <tinyxml.h>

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
// any real reply is refused before it can exhaust the stack.
bool NestsTooDeep(const std::string& text) {
  int depth = 0;
  for (size_t i = 0; i + 1 < text.size() && text[i] != '\0'; ++i) {
    if (text[i] == '<') {
      const char next = text[i + 1];
      if (next == '/') {
        --depth;
      } else if (next != '?' && next != '!' && ++depth > kMaxNesting) {
        return true;
      }
    } else if (text[i] == '/' && text[i + 1] == '>') {
      --depth;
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

xtTable* CXmlReply::GetTable(const std::wstring& name) const {
  const TiXmlElement* element = FindChild(Root(), name);
  return element != nullptr ? new xtTable(element) : nullptr;
}
