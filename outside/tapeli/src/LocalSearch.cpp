#include "LocalSearch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Settings.h"
#include "qw/Paths.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace tapeli {
namespace {

constexpr int kSearchFinished = 3;

// "CH<n>_<YYYYMMDD>-<HHMMSS>_<ms>.<ext>": the channel and the begin time.
bool ParseName(const std::string& name, int* channel, SYSTEMTIME* begin) {
  int ch = 0, date = 0, time = 0, ms = 0;
  if (std::sscanf(name.c_str(), "CH%d_%8d-%6d_%d.", &ch, &date, &time, &ms) != 4 || ch < 1) return false;
  const int month = date / 100 % 100, day = date % 100;
  const int hour = time / 10000, minute = time / 100 % 100, second = time % 100;
  // A name cut short or edited by hand may hold no real date or time of day.
  if (date < 0 || time < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
      second > 59) {
    return false;
  }
  *channel = ch - 1;
  *begin = SYSTEMTIME{};
  begin->wYear = static_cast<WORD>(date / 10000);
  begin->wMonth = static_cast<WORD>(month);
  begin->wDay = static_cast<WORD>(day);
  begin->wHour = static_cast<WORD>(hour);
  begin->wMinute = static_cast<WORD>(minute);
  begin->wSecond = static_cast<WORD>(second);
  return true;
}

// Whole seconds of the file's video, from the container.
int DurationSeconds(const std::string& path) {
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return 0;
  int seconds = 0;
  if (avformat_find_stream_info(input, nullptr) >= 0 && input->duration > 0) {
    // The container's own word: a day at the most.
    const int64_t whole = input->duration / AV_TIME_BASE + (input->duration % AV_TIME_BASE != 0 ? 1 : 0);
    seconds = static_cast<int>(std::min<int64_t>(whole, 86400));
  }
  avformat_close_input(&input);
  return seconds;
}

void CopyWide(char16_t* out, size_t capacity, const std::string& utf8) {
  const std::wstring wide = qw::Utf8ToWide(utf8);
  size_t n = std::min(wide.size(), capacity - 1);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<char16_t>(wide[i]);
  out[n] = 0;
}

}  // namespace

LocalSearch::~LocalSearch() { Stop(); }

void LocalSearch::SetMessageCallback(TAPELI_SearchMsgCB callback, void* user) {
  std::lock_guard lock(callbackLock_);
  message_ = callback;
  messageUser_ = user;
}

void LocalSearch::SetDataCallback(TAPELI_SearchDataCB callback, void* user) {
  std::lock_guard lock(callbackLock_);
  data_ = callback;
  dataUser_ = user;
}

bool LocalSearch::Start(const SearchQuery& query) {
  if (worker_.joinable()) return false;
  stop_ = false;
  worker_ = std::thread(&LocalSearch::Run, this, query);
  return true;
}

void LocalSearch::Stop() {
  stop_ = true;
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

void LocalSearch::Run(SearchQuery query) {
  namespace fs = std::filesystem;
  char day[16];
  std::snprintf(day, sizeof(day), "%04d-%02d-%02d", query.year, query.month, query.day);
  const fs::path folder = fs::path(CurrentSettings().rootFolder) / query.idno / day;
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file()) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  const bool normalWanted = query.recordType == -1 || query.recordType == 0;
  for (const auto& path : files) {
    if (stop_ || !normalWanted) break;
    LocalRecFileRecord record{};
    if (!ParseName(path.filename().string(), &record.channel, &record.begin)) continue;
    if (query.channel != -1 && record.channel != query.channel) continue;
    const int begin = record.begin.wHour * 3600 + record.begin.wMinute * 60 + record.begin.wSecond;
    const int end = std::min(86399, begin + DurationSeconds(path.string()));
    if (end < query.beginSecond || begin > query.endSecond) continue;
    record.end = record.begin;
    record.end.wHour = static_cast<WORD>(end / 3600);
    record.end.wMinute = static_cast<WORD>(end / 60 % 60);
    record.end.wSecond = static_cast<WORD>(end % 60);
    record.recordType = 0;
    record.fileSize = static_cast<int32_t>(std::min<uintmax_t>(fs::file_size(path, error), INT32_MAX));
    CopyWide(record.devIdno, 64, query.idno);
    CopyWide(record.path, 260, path.string());
    std::lock_guard lock(callbackLock_);
    if (data_) data_(&record, dataUser_);
  }
  std::lock_guard lock(callbackLock_);
  if (message_) message_(kSearchFinished, 0, messageUser_);
}

}  // namespace tapeli
