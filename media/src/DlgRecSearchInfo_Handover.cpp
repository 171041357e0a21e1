// What the results window hands over elsewhere: a row's span to the track
// replay, a recording's related files to the playback grid, a file to the
// FTP task editor; and the listing of the snapshots kept on this computer.
#include "DlgRecSearchInfo.h"

#include <shlwapi.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ATLComTime.h"
#include "ConfigSelvoINI.h"
#include "DlgFtpTaskAdd.h"
#include "DlgPaneTrackNew.h"
#include "FtpTaskRecord1078.h"
#include "Language.h"
#include "RecSearchMsg.h"
#include "TextHelpers.h"
#include "TrakonDlg.h"
#include "UnitText.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"

namespace {

// Inclusive: recordings beginning 5 seconds apart still count as related, 6 seconds apart do not.
constexpr int kRelatedBeginSeconds = 5;
constexpr int kPictureTextLimit = 1024;
constexpr int kPixelOffsetField = 10;
constexpr int kLocalPictureText = 10016;

// The name array may be filled to its last byte with no terminator, so strnlen stops at the
// array's size.
std::string HandoverFileName(const RecFileInfo& file) {
  return std::string(file.name, strnlen(file.name, sizeof(file.name)));
}

// A decimal field; an empty field, one without digits or out of range gives
// `otherwise`.
int DecimalField(const std::string& field, int otherwise) {
  // Nine digits at most keeps std::stoi from throwing, since 999999999 still fits an int. The
  // length counts leading zeros, so "0000000001" also gives `otherwise`.
  if (field.empty() || field.size() > 9 || field.find_first_not_of("0123456789") != std::string::npos) return otherwise;
  return std::stoi(field);
}

// Two hexadecimal digits a byte, the first pair into the lowest byte.
uint64_t HexAlarmMask(const std::string& text) {
  // "0102" gives 0x0201. Eight pairs fill the mask; later digits and an odd last digit are
  // ignored.
  uint64_t mask = 0;
  for (size_t i = 0; i + 1 < text.size() && i / 2 < sizeof(mask); i += 2) {
    unsigned value = 0;
    // A pair that sscanf can't read as hexadecimal ends the loop, and the bytes gathered before it
    // stay in the mask.
    if (std::sscanf(text.substr(i, 2).c_str(), "%2x", &value) != 1) break;
    // The value is widened before the shift because the eighth pair moves up by 56 bits, more than
    // a 32-bit operand allows.
    mask |= uint64_t{value & 0xFF} << (8 * (i / 2));
  }
  return mask;
}

// Empty parts are kept, so "a//b" gives "a", "" and "b" and the field positions hold. Text without
// the separator comes back as one part, so the result is never empty.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t begin = 0;
  for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, begin)) {
    parts.push_back(text.substr(begin, at - begin));
    begin = at + 1;
  }
  parts.push_back(text.substr(begin));
  return parts;
}

// `second` counts from midnight: 3725 becomes 01:02:05. It has to stay below 86400, as an hour of
// 24 makes the COleDateTime invalid.
COleDateTime HandoverMoment(const SYSTEMTIME& day, int second) {
  return COleDateTime(day.wYear, day.wMonth, day.wDay, second / 3600, second / 60 % 60, second % 60);
}

}  // namespace

// Recognises a row by what ListLocalPictures put there: the same language text in column 1 and no
// item behind the row. Changing that text in one place only would stop the match.
bool CDlgRecSearchInfo::IsLocalPictureRow(int row) const {
  return CConfigSelvoINI::GetInstance()->IsOpenDbMenu() && row >= 0 && row < m_lstFile.GetItemCount() &&
         GetRowItem(row) == nullptr && m_lstFile.GetItemText(row, 1) == LangText(kLocalPictureText);
}

// The span is read back from the text shown in column 0, so the format of that column is part of
// what this method depends on. A row whose text doesn't fit is passed over silently.
void CDlgRecSearchInfo::ReplayTrackOf(int row) {
  if (row < 0 || row >= m_lstFile.GetItemCount()) return;
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  CDlgPaneTrackNew* track = main != nullptr ? main->GetPaneTrack() : nullptr;
  if (track == nullptr) return;
  int year = 0, month = 0, day = 0, beginHour = 0, beginMinute = 0, beginSecond = 0, endHour = 0, endMinute = 0,
      endSecond = 0;
  const CStringA time(m_lstFile.GetItemText(row, 0));
  // Three numbers for the date, three for the begin and three for the end, as in "2024-05-06
  // 08:00:00 - 09:30:00". The skipped separators aren't counted by sscanf, and each must hold at
  // least one character that isn't a digit. Text with a date and a single time gives 6 and is
  // refused.
  if (std::sscanf(time.GetString(),
                  "%d%*[^0-9]%d%*[^0-9]%d%*[^0-9]%d%*[^0-9]%d%*[^0-9]%d%*[^0-9]%d%*[^0-9]%d%*[^0-9]%d", &year, &month,
                  &day, &beginHour, &beginMinute, &beginSecond, &endHour, &endMinute, &endSecond) != 9) {
    return;
  }
  const COleDateTime begin(year, month, day, beginHour, beginMinute, beginSecond);
  const COleDateTime end(year, month, day, endHour, endMinute, endSecond);
  // COleDateTime doesn't throw on an impossible date such as month 13; it only sets its status,
  // which has to be asked.
  if (begin.GetStatus() != COleDateTime::valid || end.GetStatus() != COleDateTime::valid) return;
  track->ReplayTrack(m_lstFile.GetItemText(row, 2), begin, end);
}

bool CDlgRecSearchInfo::IsRelatedFile(const RecFileItem& selected, const RecFileItem& other) {
  // Only `other` has to be a recording. A selected recording matches itself, so it becomes part of
  // its own related list.
  if (other.nFileType != REC_FILE_RECORDING || _stricmp(selected.info.devIdno, other.info.devIdno) != 0) return false;
  if (std::abs(other.info.beginSecond - selected.info.beginSecond) > kRelatedBeginSeconds) return false;
  const std::string a = HandoverFileName(selected.info);
  const std::string b = HandoverFileName(other.info);
  // Names must be equally long and differ in at most one position, case aside: "rec_01" goes with
  // "rec_02" but not with "rec_12".
  if (a.size() != b.size()) return false;
  int differing = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter because std::tolower is undefined for negative values, which bytes above
    // 0x7F become where char is signed.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) ++differing;
  }
  return differing <= 1;
}

// The pane plays the files one per cell and frees the list; the items stay
// the rows'.
void CDlgRecSearchInfo::PlayRelatedFiles(int row) {
  const RecFileItem* selected = row >= 0 && row < m_lstFile.GetItemCount() ? GetRowItem(row) : nullptr;
  if (selected == nullptr) return;
  // The unique_ptr frees the list on the early return below; ownership leaves this method only
  // when the message is sent.
  auto related = std::make_unique<std::vector<RecFileItem*>>();
  for (int other = 0; other < m_lstFile.GetItemCount(); ++other) {
    RecFileItem* item = GetRowItem(other);
    if (item != nullptr && IsRelatedFile(*selected, *item)) related->push_back(item);
  }
  CWnd* pane = GetParent();
  if (related->empty() || pane == nullptr) return;
  // After release() the receiver is the list's only owner. SendMessage returns once the handler
  // has finished, so the rows can't change through this method meanwhile.
  pane->SendMessage(WM_REC_PLAY_FILES, reinterpret_cast<WPARAM>(related.release()), 0);
}

// "20240506080910" becomes 2024-05-06 08:09:10. Any other length or a character that isn't a digit
// gives an all-zero moment, and OpenFtpTaskOf takes wYear 0 as the sign of that.
SYSTEMTIME CDlgRecSearchInfo::ParseDateTime14(const std::string& text) {
  SYSTEMTIME moment{};
  if (text.size() != 14 || text.find_first_not_of("0123456789") != std::string::npos) return moment;
  moment.wYear = static_cast<WORD>(std::stoi(text.substr(0, 4)));
  moment.wMonth = static_cast<WORD>(std::stoi(text.substr(4, 2)));
  moment.wDay = static_cast<WORD>(std::stoi(text.substr(6, 2)));
  moment.wHour = static_cast<WORD>(std::stoi(text.substr(8, 2)));
  moment.wMinute = static_cast<WORD>(std::stoi(text.substr(10, 2)));
  moment.wSecond = static_cast<WORD>(std::stoi(text.substr(12, 2)));
  return moment;
}

// Takes the part between the first two slashes and splits it at the dashes, where field 0 is
// unused. "a/x-1-2-0-3-01-20240506080000-20240506083000/b" gives storage 1, resource 2, stream 0,
// channel 3, mask 1 and a half-hour span. Both counts are checked before anything is stored, so
// false leaves `fields` untouched; true doesn't promise that the two times could be read.
bool CDlgRecSearchInfo::ParseRecFileName(const std::string& name, RecFileNameFields* fields) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char clock[32] = {};
  std::snprintf(clock, sizeof(clock), "%02d:%02d:%02d", now.wHour, now.wMinute, now.wSecond);
  std::printf("[%s][%05u] ", clock, static_cast<unsigned>(GetCurrentThreadId() % 100000));
  std::printf("CDlgRecSearchInfo::ParseRecFileName recFile=%s\n", name.c_str());
  const std::vector<std::string> parts = SplitAt(name, '/');
  if (parts.size() < 3) return false;
  const std::vector<std::string> field = SplitAt(parts[1], '-');
  if (field.size() < 8) return false;
  fields->nStorage = DecimalField(field[1], 0);
  fields->nResource = DecimalField(field[2], 0);
  fields->nStream = DecimalField(field[3], 0);
  // Channels count from 1 here, hence the different fallback.
  fields->nChannel = DecimalField(field[4], 1);
  fields->strText = AnsiToCString(field[5].c_str());
  fields->uAlarmMask = HexAlarmMask(field[5]);
  fields->stBegin = ParseDateTime14(field[6]);
  fields->stEnd = ParseDateTime14(field[7]);
  return true;
}

// A file whose name tells no JT/T 1078 task keeps its own device, channel,
// day and span.
void CDlgRecSearchInfo::OpenFtpTaskOf(const RecFileItem& item) {
  const RecFileInfo& file = item.info;
  // The editor is created on first use and then kept, so each call must set all the members below,
  // or values from the previous file would show through.
  if (m_pFtpTaskAdd == nullptr) {
    m_pFtpTaskAdd = new CDlgFtpTaskAdd(this);
    m_pFtpTaskAdd->Create(CDlgFtpTaskAdd::IDD, this);
    m_pFtpTaskAdd->CenterWindow(AfxGetMainWnd());
  }
  CDlgFtpTaskAdd& editor = *m_pFtpTaskAdd;
  editor.m_strIdno = AnsiToCString(file.devIdno);
  RecFileNameFields fields;
  // The order matters: `fields` is looked at only after a successful parse. A name with the right
  // shape but an unreadable time also takes the other branch.
  if (ParseRecFileName(HandoverFileName(file), &fields) && fields.stBegin.wYear != 0 && fields.stEnd.wYear != 0) {
    editor.m_BeginDate = editor.m_BeginTime = COleDateTime(fields.stBegin);
    editor.m_EndDate = editor.m_EndTime = COleDateTime(fields.stEnd);
    editor.m_nChannel = fields.nChannel;
    editor.m_nType = fields.nResource;
    editor.m_nStream = fields.nStream;
    editor.m_nStorage = fields.nStorage;
    editor.m_uAlarmMask = fields.uAlarmMask;
  } else {
    SYSTEMTIME day{};
    day.wYear = static_cast<WORD>(file.year);
    day.wMonth = static_cast<WORD>(file.month);
    day.wDay = static_cast<WORD>(file.day);
    editor.m_BeginDate = editor.m_BeginTime = HandoverMoment(day, file.beginSecond);
    editor.m_EndDate = editor.m_EndTime = HandoverMoment(day, file.endSecond);
    // RecFileInfo counts channels from 0, the editor from 1.
    editor.m_nChannel = file.channel + 1;
    editor.m_nType = editor.m_nStream = editor.m_nStorage = 0;
    editor.m_uAlarmMask = 0;
  }
  // Derived after both branches so that the text always belongs to the mask just set.
  editor.m_strAlarmText = FtpAlarmMaskText(editor.m_uAlarmMask);
  editor.UpdateControls();
  editor.ShowWindow(SW_SHOW);
}

// The text sits in the fourth byte of each 4-byte pixel of a bitmap. `size` stays 0 when the file
// can't be opened or fully read, but holds the length when the file was read and merely carries no
// text.
CString CDlgRecSearchInfo::ReadPictureText(const CString& path, DWORD* size) {
  *size = 0;
  HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return CString();
  const DWORD length = GetFileSize(file, nullptr);
  // INVALID_FILE_SIZE is 0xFFFFFFFF; taken as a length it would ask for 4 GB. An empty buffer
  // makes the read below count as failed.
  std::vector<uint8_t> bytes(length == INVALID_FILE_SIZE ? 0 : length);
  DWORD read = 0;
  const BOOL ok = !bytes.empty() && ReadFile(file, bytes.data(), length, &read, nullptr) && read == length;
  CloseHandle(file);
  if (!ok) return CString();
  *size = length;
  // The offset field takes bytes 10 to 13, so at least 14 bytes are needed.
  if (bytes.size() < kPixelOffsetField + 4) return CString();
  uint32_t pixels = 0;
  // Copied rather than read through a pointer, since byte 10 is no aligned place for a 32-bit
  // value.
  std::memcpy(&pixels, bytes.data() + kPixelOffsetField, sizeof(pixels));
  std::string text;
  // With pixels starting at 54 this reads bytes 57, 61, 65 and so on. An offset beyond the file's
  // end yields no text.
  for (size_t at = size_t{pixels} + 3; at < bytes.size() && text.size() < kPictureTextLimit; at += 4) {
    // Zero or 0xFF ends the text, so a picture whose fourth bytes are all 0xFF gives an empty
    // string.
    if (bytes[at] == 0 || bytes[at] == 0xFF) break;
    text.push_back(static_cast<char>(bytes[at]));
  }
  return AnsiToCString(text.c_str());
}

// Looks in one folder per vehicle and day, such as "name(id)\2024-05-06" under the image path;
// just the day of stBegin counts. No separator is added after the image path, so the setting has
// to end with one.
void CDlgRecSearchInfo::ListLocalPictures(const RecPictureQuery& query) {
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(query.nDevId);
  const CString name = vehicle != nullptr ? vehicle->GetName() : CString();
  CString folder;
  if (vehicle != nullptr) {
    folder.Format(L"%s%s(%s)\\%04d-%02d-%02d", CConfigSelvoINI::GetInstance()->GetImgPath().GetString(),
                  name.GetString(), vehicle->GetMainDevIdnoText().GetString(), query.stBegin.wYear,
                  query.stBegin.wMonth, query.stBegin.wDay);
    // Emptied instead of returning here, so that the old rows are cleared even when there is
    // nothing to list.
    if (!PathFileExistsW(folder)) folder.Empty();
  }
  ClearFileRows();
  if (folder.IsEmpty()) return;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(folder + L"\\*.*", &found);
  if (search == INVALID_HANDLE_VALUE) return;
  const bool textColumn = CConfigSelvoINI::GetInstance()->IsOpenDbMenu() != 0;
  do {
    const CString file = found.cFileName;
    if (file == L"." || file == L".." || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const CString path = folder + L"\\" + file;
    DWORD size = 0;
    const CString text = ReadPictureText(path, &size);
    const int dash = file.Find(L'-');
    const int dot = dash >= 0 ? file.Find(L'.', dash + 1) : -1;
    // "A-093000.bmp" gives the time "093000", and "A" goes to column 3. Without a dash the time is
    // empty and column 3 gets the whole name; without a dot after the dash the time runs to the
    // end.
    const CString time = dash < 0 ? CString() : dot < 0 ? file.Mid(dash + 1) : file.Mid(dash + 1, dot - dash - 1);
    const int row = m_lstFile.InsertItem(m_lstFile.GetItemCount(), time);
    m_lstFile.SetItemText(row, 1, LangText(kLocalPictureText));
    m_lstFile.SetItemText(row, 2, name);
    m_lstFile.SetItemText(row, 3, dash < 0 ? file : file.Left(dash));
    m_lstFile.SetItemText(row, 4, LangText(27063));
    m_lstFile.SetItemText(row, 5, FormatMegabytes(static_cast<int>(size)));
    m_lstFile.SetItemText(row, 6, DisplayPath(path));
    if (textColumn) m_lstFile.SetItemText(row, 7, text);
    // No RecFileItem stands behind a picture row, so its key is 0; IsLocalPictureRow counts on
    // finding no item.
    m_lstFile.SetItemKey(row, 0);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}
