// The lines of one profile file, with the Windows rules for finding sections
// and keys: names compare without regard to case, blanks around names and
// values are ignored, the first match wins. Lines that an edit does not touch
// keep their bytes, so a write changes only the lines it has to.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "profile/TextCodec.h"

namespace qw {

class IniDocument {
 public:
  using Entry = std::pair<std::wstring, std::wstring>;

  // A document for a file that does not exist yet.
  IniDocument(TextEncoding encoding, unsigned ansiCodePage);
  // Reads a file's bytes: UTF-16LE or UTF-8 after their byte-order mark, else the ANSI code page.
  static IniDocument FromBytes(const std::string& bytes, unsigned ansiCodePage);
  std::string ToBytes() const;

  std::vector<std::wstring> SectionNames() const;
  bool HasSection(const std::wstring& section) const;
  // The value without surrounding blanks; quotes are left as they are.
  std::optional<std::wstring> Value(const std::wstring& section, const std::wstring& key) const;
  std::vector<Entry> Entries(const std::wstring& section) const;

  // Each edit returns whether the document changed.
  bool SetValue(const std::wstring& section, const std::wstring& key, const std::wstring& value);
  bool DeleteKey(const std::wstring& section, const std::wstring& key);
  bool DeleteSection(const std::wstring& section);
  bool ReplaceSection(const std::wstring& section, const std::vector<std::wstring>& lines);
  bool AddSection(const std::wstring& section);

 private:
  struct Line {
    std::wstring text;
    std::string body;  // encoded text
    std::string end;   // encoded line ending, empty on an unterminated last line
  };

  Line MakeLine(const std::wstring& text) const;
  void SplitLines(const std::string& bytes, size_t offset);
  std::optional<size_t> FindSection(const std::wstring& section) const;
  size_t SectionEnd(size_t header) const;
  std::optional<size_t> FindKey(size_t header, const std::wstring& key) const;
  size_t InsertionPoint(size_t header) const;
  void InsertLines(size_t at, const std::vector<std::wstring>& texts);
  void AppendSection(const std::wstring& section, const std::vector<std::wstring>& lines);

  TextCodec codec_;
  std::string bom_;
  std::wstring newLine_ = L"\r\n";
  std::vector<Line> lines_;
};

}  // namespace qw
