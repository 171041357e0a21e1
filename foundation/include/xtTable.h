// One recordset of an XML reply: field names, field types and rows of cell
// texts with a current-row cursor, read by field name.
#pragma once

#include <map>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

class xtTable {
 public:
  explicit xtTable(const TiXmlElement* recordset);
  virtual ~xtTable();

  // Parses an XML text from outside as UTF-8. The parser can step up to
  // three bytes past the end of a text that ends inside a multi-byte
  // character, so it reads a copy followed by enough zeros.
  static void ParseText(TiXmlDocument& document, const std::string& text);

  std::wstring GetFieldValue(const std::wstring& name, const std::wstring& defaultValue) const;
  int GetFieldInt(const std::wstring& name, int defaultValue) const;
  bool IsEof() const;
  void MoveNext();

  const std::vector<std::wstring>& FieldNames() const { return m_fieldNames; }
  const std::vector<int>& FieldTypes() const { return m_fieldTypes; }
  bool IsParsed() const { return m_parsed; }

 private:
  // A cell absent from a row stays distinguishable from an empty cell.
  using Row = std::map<int, std::wstring>;

  void Parse(const TiXmlElement* recordset);
  void ReadFieldNames(const TiXmlElement* info);
  void ReadFieldTypes(const TiXmlElement* info);
  void ReadRows(const TiXmlElement* rows);
  int FieldPosition(const std::wstring& name) const;

  std::vector<Row> m_rows;
  bool m_parsed = false;
  int m_currentRow = -1;
  std::vector<std::wstring> m_fieldNames;
  std::vector<int> m_fieldTypes;
};
