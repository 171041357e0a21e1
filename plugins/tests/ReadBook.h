// A workbook read back with an independent reader of the format, for the
// tests of the spreadsheet export; texts are UTF-8.
#pragma once

#include <windows.h>
#include <atlstr.h>
#include <freexl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct ReadBook {
  struct Sheet {
    std::string name;
    std::vector<std::vector<std::string>> cells;
  };
  std::vector<Sheet> sheets;

  // Every sheet's name and text cells (other cells read as ""); a test
  // failure when the reader refuses the file.
  static ReadBook Open(const std::filesystem::path& path) {
    ReadBook book;
    const void* handle = nullptr;
    if (freexl_open(path.c_str(), &handle) != FREEXL_OK) {
      ADD_FAILURE() << "the reader refuses " << path;
      return book;
    }
    unsigned int count = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned short n = 0; n < count; ++n) {
      Sheet sheet;
      const char* name = nullptr;
      freexl_get_worksheet_name(handle, n, &name);
      sheet.name = name != nullptr ? name : "";
      freexl_select_active_worksheet(handle, n);
      unsigned int rows = 0;
      unsigned short columns = 0;
      freexl_worksheet_dimensions(handle, &rows, &columns);
      for (unsigned int r = 0; r < rows; ++r) {
        std::vector<std::string> row;
        for (unsigned short c = 0; c < columns; ++c) {
          FreeXL_CellValue value{};
          freexl_get_cell_value(handle, r, c, &value);
          const bool text = value.type == FREEXL_CELL_SST_TEXT || value.type == FREEXL_CELL_TEXT;
          row.push_back(text ? value.value.text_value : "");
        }
        sheet.cells.push_back(std::move(row));
      }
      book.sheets.push_back(std::move(sheet));
    }
    freexl_close(handle);
    return book;
  }

  static std::string Utf8(const CString& text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, text.GetLength(), out.data(), size, nullptr, nullptr);
    return out;
  }
};
