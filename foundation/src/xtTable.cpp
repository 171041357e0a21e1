#include "xtTable.h"

#include <tinyxml.h>

#include "StringHelpers.h"
#include "xUtility.h"

namespace {

// The element's text is its first child when that child is a text node.
const char* ElementText(const TiXmlElement* element) {
  const TiXmlNode* first = element->FirstChild();
  if (!first) return nullptr;
  const TiXmlText* text = first->ToText();
  return text ? text->Value() : nullptr;
}

}  // namespace

xtTable::xtTable(const TiXmlElement* recordset) {
  if (recordset) Parse(recordset);
}

xtTable::~xtTable() = default;

void xtTable::ParseText(TiXmlDocument& document, const std::string& text) {
  constexpr size_t kParserSlack = 4;
  std::string padded = text;
  padded.append(kParserSlack, '\0');
  document.Parse(padded.c_str(), nullptr, TIXML_ENCODING_UTF8);
}

void xtTable::Parse(const TiXmlElement* recordset) {
  const TiXmlElement* info = recordset->FirstChildElement("info");
  if (!info) return;
  const TiXmlElement* fields = info->FirstChildElement("fields");
  if (!fields) return;
  ReadFieldNames(fields);
  ReadFieldTypes(info);
  const TiXmlElement* rows = recordset->FirstChildElement("rows");
  if (!rows) return;
  ReadRows(rows);
  if (!m_rows.empty()) m_currentRow = 0;
  m_parsed = true;
}

void xtTable::ReadFieldNames(const TiXmlElement* fields) {
  const char* text = ElementText(fields);
  if (!text) return;
  xSplitWString(m_fieldNames, xCharToWString(text), L",");
}

void xtTable::ReadFieldTypes(const TiXmlElement* info) {
  const TiXmlElement* types = info->FirstChildElement("fieldtypes");
  if (!types) return;
  const char* text = ElementText(types);
  if (!text) return;
  std::vector<std::string> pieces;
  xSplitString(pieces, text, ",");
  for (const std::string& piece : pieces) m_fieldTypes.push_back(xStrToInt64(piece, 0));
}

void xtTable::ReadRows(const TiXmlElement* rows) {
  for (const TiXmlElement* rowElement = rows->FirstChildElement(); rowElement;
       rowElement = rowElement->NextSiblingElement()) {
    Row row;
    int position = 0;
    for (const TiXmlElement* cell = rowElement->FirstChildElement(); cell; cell = cell->NextSiblingElement()) {
      const char* text = ElementText(cell);
      row[position++] = text ? xUtf8ToWString(text) : std::wstring();
    }
    m_rows.push_back(std::move(row));
  }
}

int xtTable::FieldPosition(const std::wstring& name) const {
  for (size_t i = 0; i < m_fieldNames.size(); ++i) {
    if (m_fieldNames[i] == name) return static_cast<int>(i);
  }
  return -1;
}

std::wstring xtTable::GetFieldValue(const std::wstring& name, const std::wstring& defaultValue) const {
  const int position = FieldPosition(name);
  if (position < 0 || IsEof()) return defaultValue;
  const Row& row = m_rows[m_currentRow];
  const auto cell = row.find(position);
  return cell == row.end() ? defaultValue : cell->second;
}

int xtTable::GetFieldInt(const std::wstring& name, int defaultValue) const {
  return xWStrToInt64(GetFieldValue(name, std::to_wstring(defaultValue)), defaultValue);
}

bool xtTable::IsEof() const { return m_currentRow < 0 || m_currentRow >= static_cast<int>(m_rows.size()); }

void xtTable::MoveNext() { ++m_currentRow; }
