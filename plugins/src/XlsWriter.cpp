/*
 * Collects tables of text and saves them as a BIFF8 .xls workbook. AddSheet opens a sheet and must
 * come before AddRow, which appends to the last sheet and opens a further one when that is full.
 * Both store texts through AddString, so sheets hold only indexes into one shared string table.
 * Save has BuildWorkbook lay out the whole stream in memory, first the global part with sheet
 * names and strings, then the sheets, and wraps it in a compound file through libgsf.
 */
#include "XlsWriter.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <mutex>

namespace {

// Record types of the workbook stream.
constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kCodePage = 0x0042;
constexpr uint16_t kWindow1 = 0x003D;
constexpr uint16_t kFont = 0x0031;
constexpr uint16_t kXf = 0x00E0;
constexpr uint16_t kStyle = 0x0293;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kSst = 0x00FC;
constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kDimensions = 0x0200;
constexpr uint16_t kLabelSst = 0x00FD;
constexpr uint16_t kWindow2 = 0x023E;

constexpr uint16_t kBofGlobals = 0x0005;
constexpr uint16_t kBofSheet = 0x0010;
// Limits the data of one record, without its four header bytes; longer string data has to be
// split.
constexpr size_t kMaxRecordData = 8224;
// Records refer to a format by its position. WriteStyles writes the style formats as 0 to 14 and
// the cell format as 15, so this must stay equal to kStyleXfCount.
constexpr uint16_t kCellXf = 15;
constexpr int kStyleXfCount = 15;
constexpr int kFontCount = 4;
constexpr uint8_t kUncompressed = 0x01;
// A smaller stream would go to the compound file's short-stream area, which
// some readers of this format do not look in.
constexpr size_t kMinStreamSize = 4096;

// Appends little-endian values to a byte vector it does not own: 0x0809 becomes 09 08. Places are
// remembered as offsets, not pointers, because the vector may move as it grows.
class ByteSink {
 public:
  explicit ByteSink(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void Bytes(std::initializer_list<uint8_t> bytes) { out_.insert(out_.end(), bytes); }
  // Starts a record; End fills in its length.
  size_t Begin(uint16_t type) {
    U16(type);
    // Placeholder for the length. The offset returned next is that of the first data byte.
    U16(0);
    return out_.size();
  }
  void End(size_t start) {
    // Counts all bytes since Begin, so a record must be ended before the next one starts. The
    // length field is the two bytes just before start; an empty record, as in WriteEof, keeps 0.
    const size_t length = out_.size() - start;
    out_[start - 2] = static_cast<uint8_t>(length);
    out_[start - 1] = static_cast<uint8_t>(length >> 8);
  }
  size_t Size() const { return out_.size(); }
  // Overwrites four bytes that must already have been written.
  void Patch32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out_[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }

 private:
  std::vector<uint8_t>& out_;
};

// Converts to UTF-16 and stops at maxUnits. A character above 0xFFFF becomes a surrogate pair:
// U+1F600 leaves 0xF600 after the subtraction, which gives 0xD83D and 0xDE00. If only one unit is
// left, the pair is dropped as a whole rather than cut in half.
std::u16string ToUtf16(const CString& text, size_t maxUnits) {
  std::u16string out;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char32_t c = static_cast<char32_t>(text[i]);
    if (c > 0xFFFF) {
      if (out.size() + 2 > maxUnits) break;
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      if (out.size() + 1 > maxUnits) break;
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

// Spreadsheet programs reject these characters in a sheet name, so each becomes an underscore:
// "Speed/Fuel" turns into "Speed_Fuel". The length limit is applied afterwards.
std::u16string SheetName(const CString& name) {
  CString clean = name;
  for (const wchar_t bad : {L':', L'\\', L'/', L'?', L'*', L'[', L']'}) clean.Replace(bad, L'_');
  return ToUtf16(clean, CXlsWriter::kMaxSheetNameChars);
}

void WriteBof(ByteSink& out, uint16_t kind) {
  const size_t rec = out.Begin(kBof);
  out.U16(0x0600);
  out.U16(kind);
  out.U16(0x0DBB);
  out.U16(0x07CC);
  out.U32(0);
  out.U32(0x00000006);
  out.End(rec);
}

void WriteEof(ByteSink& out) { out.End(out.Begin(kEof)); }

void WriteStyles(ByteSink& out) {
  for (int i = 0; i < kFontCount; ++i) {
    const size_t rec = out.Begin(kFont);
    out.Bytes({0xC8, 0x00, 0x00, 0x00, 0xFF, 0x7F, 0x90, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    // The 5 is the number of letters that follow and must change with the font name.
    out.Bytes({5, 0x00, 'A', 'r', 'i', 'a', 'l'});
    out.End(rec);
  }
  // Runs one past the style formats; the last round writes the cell format that kCellXf refers to.
  for (int i = 0; i <= kStyleXfCount; ++i) {
    const bool style = i < kStyleXfCount;
    const size_t rec = out.Begin(kXf);
    out.U16(0);
    out.U16(0);
    out.U16(style ? 0xFFF5 : 0x0001);
    out.Bytes({0x20, 0x00, 0x00, static_cast<uint8_t>(style ? 0xF4 : 0x00)});
    out.Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x20});
    out.End(rec);
  }
  const size_t rec = out.Begin(kStyle);
  out.Bytes({0x00, 0x80, 0x00, 0xFF});
  out.End(rec);
}

// The shared string table: strings that do not fit in one record go on in
// CONTINUE records; a string cut there starts again with its option byte.
class SstWriter {
 public:
  SstWriter(ByteSink& out, uint32_t total, uint32_t unique) : out_(out) {
    Put32(total);
    Put32(unique);
  }
  void Add(const std::u16string& text) {
    // The length, the option byte and the first character must share a record. With 8219 bytes
    // buffered, 3 + 2 more make exactly 8224 and still fit; with 8220 the record is flushed first.
    if (body_.size() + 3 + (text.empty() ? 0 : 2) > kMaxRecordData) Flush(kContinue);
    Put16(static_cast<uint16_t>(text.size()));
    body_.push_back(kUncompressed);
    for (const char16_t unit : text) {
      // Characters are two bytes and are not split between records. The new record starts with the
      // option byte again, but the length is not repeated, since it already covers the whole
      // string.
      if (body_.size() + 2 > kMaxRecordData) {
        Flush(kContinue);
        body_.push_back(kUncompressed);
      }
      Put16(unit);
    }
  }
  // Writes what is still buffered; without this call the end of the table would be lost. With no
  // strings at all it still writes a record with the two counts.
  void Finish() { Flush(kContinue); }

 private:
  void Put16(uint16_t v) {
    body_.push_back(static_cast<uint8_t>(v));
    body_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void Put32(uint32_t v) {
    Put16(static_cast<uint16_t>(v));
    Put16(static_cast<uint16_t>(v >> 16));
  }
  // The first record is the table itself; later ones continue it.
  void Flush(uint16_t next) {
    // Uses the type set by the previous flush; the argument applies only to the record after this
    // one.
    const size_t rec = out_.Begin(type_);
    for (const uint8_t b : body_) out_.U8(b);
    out_.End(rec);
    body_.clear();
    type_ = next;
  }

  ByteSink& out_;
  std::vector<uint8_t> body_;
  uint16_t type_ = kSst;
};

// An empty text leaves its cell blank, as the format has no empty strings
// in its shared table.
void WriteCell(ByteSink& out, int row, int column, uint32_t string) {
  if (string == CXlsWriter::kBlank) return;
  const size_t rec = out.Begin(kLabelSst);
  out.U16(static_cast<uint16_t>(row));
  out.U16(static_cast<uint16_t>(column));
  out.U16(kCellXf);
  out.U32(string);
  out.End(rec);
}

bool WriteFileBytes(const CString& path, const guint8* data, size_t size) {
  const HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool written = true;
  while (written && size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 20));
    DWORD done = 0;
    // A short write counts as a failure, so the loop ends rather than leaving a gap.
    written = ::WriteFile(file, data, chunk, &done, nullptr) && done == chunk;
    data += chunk;
    size -= chunk;
  }
  // CloseHandle stands first so that it also runs after a failed write.
  return ::CloseHandle(file) && written;
}

// The compound document with the single stream "Workbook".
bool WriteCompoundFile(const CString& path, const std::vector<uint8_t>& workbook) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { gsf_init(); });
  GsfOutput* memory = gsf_output_memory_new();
  GsfOutfile* compound = gsf_outfile_msole_new(memory);
  GsfOutput* stream = gsf_outfile_new_child(compound, "Workbook", FALSE);
  bool built = stream != nullptr && gsf_output_write(stream, workbook.size(), workbook.data());
  if (stream != nullptr) {
    // The close comes before the test of built so that it is not skipped when an earlier step
    // failed. The stream has to be closed before the compound file that contains it.
    built = gsf_output_close(stream) && built;
    g_object_unref(stream);
  }
  built = gsf_output_close(GSF_OUTPUT(compound)) && built;
  g_object_unref(compound);
  // The target is touched only once the document is complete in memory, so a failed build leaves
  // an existing file as it was. The bytes belong to the memory object, which is therefore released
  // only after writing.
  const bool written =
      built && WriteFileBytes(path, gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory)),
                              static_cast<size_t>(gsf_output_size(memory)));
  g_object_unref(memory);
  return written;
}

}  // namespace

BOOL CXlsWriter::AddSheet(const CString& name, const std::vector<CString>& headings) {
  Sheet sheet;
  sheet.name = SheetName(name);
  sheet.columns = static_cast<int>(headings.size());
  // Checked before the headings are stored, so a refused sheet adds neither strings nor cells to
  // the counts.
  if (sheet.name.empty() || sheet.columns == 0 || sheet.columns > kMaxColumns) return FALSE;
  for (const CString& heading : headings) sheet.headings.push_back(AddString(heading));
  m_sheets.push_back(std::move(sheet));
  return TRUE;
}

void CXlsWriter::AddRow(const std::vector<CString>& cells) {
  // Without a sheet there are no columns to fill, and the row is dropped.
  if (m_sheets.empty()) return;
  if (static_cast<int>(m_sheets.back().rows.size()) == kMaxSheetRows) {
    Sheet next;
    next.columns = m_sheets.back().columns;
    next.headings = m_sheets.back().headings;
    // The base name is shortened by the number of digits, so the suffix still fits when the name
    // already has the full length.
    const std::u16string number = ToUtf16(CString(std::to_wstring(m_sheets.size() + 1).c_str()), 8);
    next.name = m_sheets.front().name.substr(0, kMaxSheetNameChars - number.size()) + number;
    // The headings are reused as indexes without going through AddString, so their cells have to
    // be added to the count here; blank ones write no cell and are left out.
    m_cellCount += static_cast<uint32_t>(std::count_if(next.headings.begin(), next.headings.end(),
                                                       [](uint32_t string) { return string != kBlank; }));
    m_sheets.push_back(std::move(next));
  }
  Sheet& sheet = m_sheets.back();
  std::vector<uint32_t> row;
  // Surplus cells are cut before AddString, so they do not reach the string table. A shorter row
  // just leaves its last columns blank.
  const int count = std::min(static_cast<int>(cells.size()), sheet.columns);
  for (int i = 0; i < count; ++i) row.push_back(AddString(cells[i]));
  sheet.rows.push_back(std::move(row));
}

// Returns the index of the text in m_strings, storing it on first use. Texts "A", "B", "A" give 0,
// 1, 0, with m_cellCount 3 and two strings; the table's header needs both numbers. Texts are cut
// to kMaxCellChars first, so long ones that differ only beyond it share an entry.
uint32_t CXlsWriter::AddString(const CString& text) {
  std::u16string units = ToUtf16(text, kMaxCellChars);
  if (units.empty()) return kBlank;
  ++m_cellCount;
  const auto found = m_stringIndex.find(units);
  if (found != m_stringIndex.end()) return found->second;
  const auto index = static_cast<uint32_t>(m_strings.size());
  m_stringIndex.emplace(units, index);
  // The move empties units, so the copy for the index map has to be made first.
  m_strings.push_back(std::move(units));
  return index;
}

std::vector<uint8_t> CXlsWriter::BuildWorkbook() const {
  std::vector<uint8_t> bytes;
  ByteSink out(bytes);
  WriteBof(out, kBofGlobals);
  size_t rec = out.Begin(kCodePage);
  out.U16(1200);
  out.End(rec);
  rec = out.Begin(kWindow1);
  out.Bytes({0, 0, 0, 0, 0xBC, 0x25, 0x72, 0x15, 0x38, 0x00, 0, 0, 0, 0, 1, 0, 0x58, 0x02});
  out.End(rec);
  WriteStyles(out);
  std::vector<size_t> positions;
  for (const Sheet& sheet : m_sheets) {
    rec = out.Begin(kBoundSheet);
    // Remembers where the sheet's offset belongs; it is written as 0 and filled in once the
    // sheet's place is known.
    positions.push_back(out.Size());
    out.U32(0);
    out.U16(0);
    out.U8(static_cast<uint8_t>(sheet.name.size()));
    out.U8(kUncompressed);
    for (const char16_t unit : sheet.name) out.U16(unit);
    out.End(rec);
  }
  // The table is written in m_strings order, which is what makes the indexes stored in the cells
  // valid.
  SstWriter sst(out, m_cellCount, static_cast<uint32_t>(m_strings.size()));
  for (const std::u16string& text : m_strings) sst.Add(text);
  sst.Finish();
  WriteEof(out);

  for (size_t n = 0; n < m_sheets.size(); ++n) {
    const Sheet& sheet = m_sheets[n];
    // The offset counts from the start of the stream, which is also the start of this vector, so
    // the current size is the position of the sheet's first record.
    out.Patch32(positions[n], static_cast<uint32_t>(out.Size()));
    WriteBof(out, kBofSheet);
    rec = out.Begin(kDimensions);
    out.U32(0);
    // The end is exclusive and includes the heading row: three data rows occupy rows 1 to 3, which
    // gives 4.
    out.U32(static_cast<uint32_t>(sheet.rows.size() + 1));
    out.U16(0);
    out.U16(static_cast<uint16_t>(sheet.columns));
    out.U16(0);
    out.End(rec);
    for (int column = 0; column < sheet.columns; ++column) WriteCell(out, 0, column, sheet.headings[column]);
    for (size_t row = 0; row < sheet.rows.size(); ++row) {
      for (size_t column = 0; column < sheet.rows[row].size(); ++column) {
        WriteCell(out, static_cast<int>(row + 1), static_cast<int>(column), sheet.rows[row][column]);
      }
    }
    rec = out.Begin(kWindow2);
    out.U16(n == 0 ? 0x06B6 : 0x00B6);
    out.Bytes({0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    out.End(rec);
    WriteEof(out);
  }
  // The zeros go behind the last sheet's end record, so the offsets patched above stay right.
  if (bytes.size() < kMinStreamSize) bytes.resize(kMinStreamSize, 0);
  return bytes;
}

// Changes nothing in the writer, so rows can be added afterwards and the workbook saved again.
// Without a sheet it gives FALSE and writes no file.
BOOL CXlsWriter::Save(const CString& path) const {
  if (m_sheets.empty()) return FALSE;
  return WriteCompoundFile(path, BuildWorkbook()) ? TRUE : FALSE;
}
