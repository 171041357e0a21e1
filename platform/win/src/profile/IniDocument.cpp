/*
 * Holds an INI file as a list of lines, each with its decoded text, its original bytes and its
 * line ending. Parsing splits the bytes once; sections and keys are not indexed but found by
 * scanning the text on every call. Edits replace, insert or erase whole lines, so writing back
 * reproduces the untouched ones byte for byte, comments and blank lines included. The editing
 * methods return whether the document changed, and line indexes hold only until the next insertion
 * or removal.
 */
#include "profile/IniDocument.h"

#include <cwctype>
#include <string_view>

namespace qw {
namespace {

const std::string kUtf8Bom = "\xEF\xBB\xBF";
const std::string kUtf16LeBom = "\xFF\xFE";

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r'; }

std::wstring_view Trim(std::wstring_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Compares character by character, so a pair that differs in length never matches, whatever the
// case rules of a language say.
bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

// "[name]": the name runs from the "[" to the first "]" after it.
std::optional<std::wstring_view> HeaderName(std::wstring_view text) {
  // Text behind the "]" is ignored: "[Mail] x" is named "Mail". "[]" is a header with an empty
  // name, while "[Mail" is no header at all.
  text = Trim(text);
  if (text.empty() || text.front() != L'[') return std::nullopt;
  const size_t close = text.find(L']');
  if (close == std::wstring_view::npos) return std::nullopt;
  return Trim(text.substr(1, close - 1));
}

// Both views point into the parsed line's text and must not be used once that line is changed or
// moved.
struct KeyLine {
  std::wstring_view key;
  std::wstring_view value;
};

// "key=value"; comment lines (";") and lines without "=" hold no key.
std::optional<KeyLine> ParseKeyLine(std::wstring_view text) {
  text = Trim(text);
  // A "[" line without a closing bracket, such as "[x=1", is therefore neither a header nor a key.
  if (text.empty() || text.front() == L';' || text.front() == L'[') return std::nullopt;
  // The first "=" divides the line, so "a=b=c" has the key "a" and the value "b=c".
  const size_t equals = text.find(L'=');
  if (equals == std::wstring_view::npos) return std::nullopt;
  const std::wstring_view key = Trim(text.substr(0, equals));
  if (key.empty()) return std::nullopt;
  return KeyLine{key, Trim(text.substr(equals + 1))};
}

}  // namespace

IniDocument::IniDocument(TextEncoding encoding, unsigned ansiCodePage) : codec_(encoding, ansiCodePage) {
  if (encoding == TextEncoding::Utf8) bom_ = kUtf8Bom;
  if (encoding == TextEncoding::Utf16Le) bom_ = kUtf16LeBom;
}

IniDocument IniDocument::FromBytes(const std::string& bytes, unsigned ansiCodePage) {
  TextEncoding encoding = TextEncoding::Ansi;
  if (bytes.rfind(kUtf16LeBom, 0) == 0) encoding = TextEncoding::Utf16Le;
  if (bytes.rfind(kUtf8Bom, 0) == 0) encoding = TextEncoding::Utf8;
  IniDocument document(encoding, ansiCodePage);
  // The constructor has set `bom_` to the mark just detected, so its size is where the text
  // begins; it is 0 for ANSI.
  document.SplitLines(bytes, document.bom_.size());
  return document;
}

// Steps by whole code units, so in UTF-16 a newline pattern lying across two characters is not
// taken for a line end. "a=1\r\nb=2" gives the body "a=1" with the end "\r\n", then "b=2" with an
// empty end.
void IniDocument::SplitLines(const std::string& bytes, size_t offset) {
  const size_t unit = codec_.UnitSize();
  const std::string newLine = codec_.Encode(L"\n");
  const std::string carriageReturn = codec_.Encode(L"\r");
  bool newLineChosen = false;
  size_t start = offset;
  while (start < bytes.size()) {
    size_t end = start;
    while (end + unit <= bytes.size() && bytes.compare(end, unit, newLine) != 0) end += unit;
    // No newline is left: the rest is the last line, including an odd byte at the end of a UTF-16
    // file.
    if (end + unit > bytes.size()) end = bytes.size();
    const bool terminated = end < bytes.size();
    size_t bodyEnd = end;
    // The size test keeps the look back for "\r" inside the current line.
    if (terminated && bodyEnd >= start + unit && bytes.compare(bodyEnd - unit, unit, carriageReturn) == 0) {
      bodyEnd -= unit;
    }
    Line line;
    line.body = bytes.substr(start, bodyEnd - start);
    line.end = terminated ? bytes.substr(bodyEnd, end + unit - bodyEnd) : std::string();
    line.text = codec_.Decode(line.body);
    // The first line ending found becomes the one for lines added later.
    if (terminated && !newLineChosen) {
      newLine_ = codec_.Decode(line.end);
      newLineChosen = true;
    }
    lines_.push_back(std::move(line));
    start = terminated ? end + unit : bytes.size();
  }
}

// Joins the stored bytes instead of encoding the text again, so characters that the code page
// cannot represent both ways survive in unedited lines.
std::string IniDocument::ToBytes() const {
  std::string bytes = bom_;
  for (const Line& line : lines_) {
    bytes += line.body;
    bytes += line.end;
  }
  return bytes;
}

IniDocument::Line IniDocument::MakeLine(const std::wstring& text) const {
  return Line{text, codec_.Encode(text), codec_.Encode(newLine_)};
}

// Names come in file order, and a section that occurs twice is listed twice.
std::vector<std::wstring> IniDocument::SectionNames() const {
  std::vector<std::wstring> names;
  for (const Line& line : lines_) {
    if (auto name = HeaderName(line.text)) names.emplace_back(*name);
  }
  return names;
}

bool IniDocument::HasSection(const std::wstring& section) const { return FindSection(section).has_value(); }

std::optional<std::wstring> IniDocument::Value(const std::wstring& section, const std::wstring& key) const {
  const auto header = FindSection(section);
  if (!header) return std::nullopt;
  const auto at = FindKey(*header, key);
  if (!at) return std::nullopt;
  // FindKey returns only lines that parse, so the result can be dereferenced. "key=" gives an
  // empty string, a missing key gives nullopt.
  return std::wstring(ParseKeyLine(lines_[*at].text)->value);
}

std::vector<IniDocument::Entry> IniDocument::Entries(const std::wstring& section) const {
  std::vector<Entry> entries;
  const auto header = FindSection(section);
  if (!header) return entries;
  const size_t end = SectionEnd(*header);
  for (size_t i = *header + 1; i < end; ++i) {
    if (auto keyLine = ParseKeyLine(lines_[i].text)) entries.emplace_back(keyLine->key, keyLine->value);
  }
  return entries;
}

bool IniDocument::SetValue(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
  const auto header = FindSection(section);
  if (!header) {
    AppendSection(section, {key + L"=" + value});
    return true;
  }
  if (const auto at = FindKey(*header, key)) {
    // The key keeps its spelling from the file, not the caller's. The whole line is compared, so
    // setting "a = 1" to 1 writes "a=1" and counts as a change.
    const std::wstring text = std::wstring(ParseKeyLine(lines_[*at].text)->key) + L"=" + value;
    if (text == lines_[*at].text) return false;
    const std::string end = lines_[*at].end;
    lines_[*at] = MakeLine(text);
    // MakeLine puts in the document's usual ending; the line's own is restored, so a last line
    // without a newline stays that way.
    lines_[*at].end = end;
    return true;
  }
  InsertLines(InsertionPoint(*header), {key + L"=" + value});
  return true;
}

bool IniDocument::DeleteKey(const std::wstring& section, const std::wstring& key) {
  const auto header = FindSection(section);
  if (!header) return false;
  const auto at = FindKey(*header, key);
  if (!at) return false;
  // Only the first match goes; a later duplicate of the key then becomes the one that is found.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*at));
  return true;
}

bool IniDocument::DeleteSection(const std::wstring& section) {
  const auto header = FindSection(section);
  if (!header) return false;
  // Removes everything up to the next header, including comments and blank lines.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*header),
               lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(*header)));
  return true;
}

bool IniDocument::ReplaceSection(const std::wstring& section, const std::vector<std::wstring>& lines) {
  const auto header = FindSection(section);
  if (!header) {
    AppendSection(section, lines);
    return true;
  }
  const size_t end = SectionEnd(*header);
  std::vector<std::wstring> old;
  // Raw texts are compared, so a difference in comments, blank lines or spacing also counts as a
  // change.
  for (size_t i = *header + 1; i < end; ++i) old.push_back(lines_[i].text);
  if (old == lines) return false;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*header + 1), lines_.begin() + static_cast<std::ptrdiff_t>(end));
  // The header sits before the erased range, so its index still holds.
  InsertLines(*header + 1, lines);
  return true;
}

bool IniDocument::AddSection(const std::wstring& section) {
  if (FindSection(section)) return false;
  AppendSection(section, {});
  return true;
}

// The first section with the name wins; later ones of the same name are out of reach for reading
// and editing.
std::optional<size_t> IniDocument::FindSection(const std::wstring& section) const {
  const std::wstring_view wanted = Trim(section);
  for (size_t i = 0; i < lines_.size(); ++i) {
    const auto name = HeaderName(lines_[i].text);
    if (name && EqualNoCase(*name, wanted)) return i;
  }
  return std::nullopt;
}

size_t IniDocument::SectionEnd(size_t header) const {
  size_t i = header + 1;
  while (i < lines_.size() && !HeaderName(lines_[i].text)) ++i;
  return i;
}

std::optional<size_t> IniDocument::FindKey(size_t header, const std::wstring& key) const {
  const std::wstring_view wanted = Trim(key);
  const size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    const auto keyLine = ParseKeyLine(lines_[i].text);
    if (keyLine && EqualNoCase(keyLine->key, wanted)) return i;
  }
  return std::nullopt;
}

// After the last line of the section that is not blank, so blank lines that
// separate it from the next section stay where they are.
size_t IniDocument::InsertionPoint(size_t header) const {
  // Starts right below the header, for a section with nothing but blank lines. With the header at
  // 0, "a=1" at 1, a blank at 2 and the next header at 3, the result is 2.
  size_t at = header + 1;
  const size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    if (!Trim(lines_[i].text).empty()) at = i + 1;
  }
  return at;
}

void IniDocument::InsertLines(size_t at, const std::vector<std::wstring>& texts) {
  // Without an ending on the line before, the first new line would run on in the same line of the
  // file.
  if (at > 0 && lines_[at - 1].end.empty()) {
    Line& last = lines_[at - 1];
    // A stray byte at the end of a UTF-16 file would misalign everything after it.
    if (last.body.size() % codec_.UnitSize()) last.body = codec_.Encode(last.text);
    last.end = codec_.Encode(newLine_);
  }
  std::vector<Line> made;
  for (const std::wstring& text : texts) made.push_back(MakeLine(text));
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), made.begin(), made.end());
}

void IniDocument::AppendSection(const std::wstring& section, const std::vector<std::wstring>& lines) {
  std::vector<std::wstring> texts{L"[" + section + L"]"};
  texts.insert(texts.end(), lines.begin(), lines.end());
  // The header and its lines go in together, and InsertLines first ends an unterminated last line.
  InsertLines(lines_.size(), texts);
}

}  // namespace qw
