/*
 * Searches the local disk for recordings through the TAPELI library. Search ends any earlier
 * search, opens a handle, registers the callbacks and starts. The library then calls back with
 * this object as `user`: records are converted to RecFileInfo and posted through the base class,
 * and any message is posted as the end of the search. The object must outlive its handle, which
 * the destructor ensures by calling Stop.
 */
#include "LocalRecSearch.h"

#include <cstring>
#include <ctime>
#include <string>

#include "ConfigSelvoINI.h"
#include "RecFileItem.h"
#include "StringHelpers.h"
#include "tapeli.h"

namespace {

constexpr size_t kMaxLocalNameChars = 242;
constexpr int kPathChars = 260;
// Hour, minute and second each -1.
constexpr int kUnknownSecondOfDay = -1 * 3600 - 1 * 60 - 1;

// The tm structure counts years from 1900 and months from 0, so March 2024 becomes 124 and 2. A
// daylight saving flag of -1 lets mktime work it out. Years before 1900 give 0.
std::time_t LocalCalendarTime(const SYSTEMTIME& when) {
  if (when.wYear < 1900) return 0;
  std::tm broken{};
  broken.tm_year = when.wYear - 1900;
  broken.tm_mon = when.wMonth - 1;
  broken.tm_mday = when.wDay;
  broken.tm_hour = when.wHour;
  broken.tm_min = when.wMinute;
  broken.tm_sec = when.wSecond;
  broken.tm_isdst = -1;
  return std::mktime(&broken);
}

int LocalSecondOfDay(std::time_t when) {
  std::tm broken{};
  if (localtime_r(&when, &broken) == nullptr) return kUnknownSecondOfDay;
  return broken.tm_hour * 3600 + broken.tm_min * 60 + broken.tm_sec;
}

// Stops at the terminator or after 260 characters, so a path that fills its whole array needs no
// terminator.
std::wstring WidePath(const char16_t* path) {
  std::wstring wide;
  for (int i = 0; i < kPathChars && path[i] != 0; ++i) wide.push_back(static_cast<wchar_t>(path[i]));
  return wide;
}

}  // namespace

CLocalRecSearch::CLocalRecSearch() : CSearch(REC_LOC_LOCAL_DISK, REC_FILE_RECORDING) {}

CLocalRecSearch::~CLocalRecSearch() { CLocalRecSearch::Stop(); }

int CLocalRecSearch::Search(const wchar_t* devIdno, int channel, int recordType, int year, int month, int day,
                            int beginSecond, int endSecond, int) {
  Stop();
  // What the client downloaded counts as on the local disk too.
  TAPELI_SetDownloadFolder(CConfigSelvoINI::GetInstance()->GetDownPath());
  const int opened = TAPELI_OpenSearchHandle(&m_hSearch);
  if (opened != 0) {
    // Keeps Stop from closing a handle that was never opened.
    m_hSearch = 0;
    return opened;
  }
  TAPELI_SetSearchMsgCB(m_hSearch, this, &CLocalRecSearch::OnLocalSearchMsg);
  TAPELI_SetSearchDataCB(m_hSearch, this, &CLocalRecSearch::OnLocalSearchData);
  return TAPELI_StartSearch(m_hSearch, devIdno, channel, recordType, year, month, day, beginSecond, endSecond);
}

void CLocalRecSearch::Stop() {
  if (m_hSearch == 0) return;
  TAPELI_StopSearch(m_hSearch);
  TAPELI_CloseSearchHandle(m_hSearch);
  m_hSearch = 0;
}

void CLocalRecSearch::ConvertLocalRecFile(const LocalRecFileRecord& record, RecFileInfo* file) {
  // Fields not set below stay 0, as does the date if its conversion fails.
  std::memset(file, 0, sizeof(RecFileInfo));
  const std::time_t begin = LocalCalendarTime(record.begin);
  const std::time_t end = LocalCalendarTime(record.end);
  std::tm day{};
  // The date is that of the begin alone. A recording from 23:50:00 to 00:10:00 gets the seconds
  // 85800 and 600, so the end can be smaller than the begin.
  if (localtime_r(&begin, &day) != nullptr) {
    file->year = day.tm_year + 1900;
    file->month = day.tm_mon + 1;
    file->day = day.tm_mday;
  }
  const std::string name = xWcharToAnsi(WidePath(record.path).c_str());
  // strncpy adds no terminator when it copies the full 242 bytes; the zero left by memset has to
  // end the name.
  std::strncpy(file->name, name.c_str(), kMaxLocalNameChars);
  file->beginSecond = LocalSecondOfDay(begin);
  file->endSecond = LocalSecondOfDay(end);
  file->channel = record.channel;
  file->fileSize = record.fileSize;
  file->recordType = record.recordType;
}

// Whatever the library reports ends the search.
void CLocalRecSearch::OnLocalSearchMsg(int, int, void* user) {
  static_cast<CLocalRecSearch*>(user)->PostStatus(STRELL_FILE_MSG_FINISHED, 0);
}

void CLocalRecSearch::OnLocalSearchData(const LocalRecFileRecord* record, void* user) {
  if (record == nullptr) return;
  RecFileInfo file;
  ConvertLocalRecFile(*record, &file);
  static_cast<CLocalRecSearch*>(user)->PostFile(file);
}
