// Writes a workbook of text cells in the Excel 97-2003 format (".xls"): one
// sheet or more, each with a heading row and its data rows. The compound
// document around the workbook stream is written with libgsf.
#pragma once

#include <atlstr.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CXlsWriter {
 public:
  // A sheet holds at most this many rows after its heading row; further rows
  // go on to a new sheet named after the first with a number added (2, 3...).
  static constexpr int kMaxSheetRows = 65535;
  static constexpr int kMaxColumns = 256;
  static constexpr int kMaxSheetNameChars = 31;
  static constexpr int kMaxCellChars = 32767;
  // The string index of a blank cell.
  static constexpr uint32_t kBlank = 0xFFFFFFFF;

  // Starts a sheet; the name is cut to 31 characters and characters that a
  // sheet name cannot hold become '_'. FALSE when there is no column, more
  // than 256, or no name.
  BOOL AddSheet(const CString& name, const std::vector<CString>& headings);
  // Adds a row to the last sheet; cells past the headings are dropped,
  // longer texts cut to 32767 characters.
  void AddRow(const std::vector<CString>& cells);
  int GetSheetCount() const { return static_cast<int>(m_sheets.size()); }

  // Writes the workbook to the file (created or replaced); FALSE when there
  // is no sheet or the file cannot be written.
  BOOL Save(const CString& path) const;

 private:
  struct Sheet {
    std::u16string name;
    int columns = 0;
    std::vector<uint32_t> headings;
    std::vector<std::vector<uint32_t>> rows;
  };

  uint32_t AddString(const CString& text);
  std::vector<uint8_t> BuildWorkbook() const;

  std::vector<Sheet> m_sheets;
  std::vector<std::u16string> m_strings;
  std::unordered_map<std::u16string, uint32_t> m_stringIndex;
  uint32_t m_cellCount = 0;
};
