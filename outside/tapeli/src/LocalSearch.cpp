#include "LocalSearch.h"

#include <pthread.h>

#include <algorithm>
#include <cctype>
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

bool IsClock(int hour, int minute, int second) { return hour <= 23 && minute <= 59 && second <= 59; }

// "CH<n>_<YYYYMMDD>-<HHMMSS>_..." (a live recording or a downloaded span) or
// "CH<n>_<HHMMSS>.<ext>" (a whole downloaded file, dated by its day folder):
// the channel and the begin time.
bool ParseName(const std::string& name, const SYSTEMTIME& day, int* channel, SYSTEMTIME* begin) {
  int ch = 0, date = 0, time = 0, ms = 0;
  char dot = 0;
  if (std::sscanf(name.c_str(), "CH%d_%8d-%6d_%d", &ch, &date, &time, &ms) == 4) {
    // A name cut short or edited by hand may hold no real date or time of day.
    const int month = date / 100 % 100, dayOfMonth = date % 100;
    if (date < 0 || time < 0 || month < 1 || month > 12 || dayOfMonth < 1 || dayOfMonth > 31) return false;
    *begin = SYSTEMTIME{};
    begin->wYear = static_cast<WORD>(date / 10000);
    begin->wMonth = static_cast<WORD>(month);
    begin->wDay = static_cast<WORD>(dayOfMonth);
  } else if (std::sscanf(name.c_str(), "CH%d_%6d%c", &ch, &time, &dot) == 3 && dot == '.' && time >= 0) {
    *begin = day;
  } else {
    return false;
  }
  const int hour = time / 10000, minute = time / 100 % 100, second = time % 100;
  if (ch < 1 || !IsClock(hour, minute, second)) return false;
  *channel = ch - 1;
  begin->wHour = static_cast<WORD>(hour);
  begin->wMinute = static_cast<WORD>(minute);
  begin->wSecond = static_cast<WORD>(second);
  return true;
}

bool IsRecordingFile(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".mp4" || extension == ".avi" || extension == ".mkv" || extension == ".grec" ||
         extension == ".264" || extension == ".h264";
}

int64_t WholeSeconds(int64_t microseconds) {
  return microseconds / AV_TIME_BASE + (microseconds % AV_TIME_BASE != 0 ? 1 : 0);
}

// A bare stream tells no duration: its pictures count, 25 a second, as the
// player shows them.
int64_t CountedMicroseconds(AVFormatContext* input) {
  constexpr int64_t kPictureMicroseconds = 40000;
  const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (video < 0) return 0;
  AVPacket* packet = av_packet_alloc();
  int64_t pictures = 0;
  while (packet != nullptr && av_read_frame(input, packet) >= 0) {
    if (packet->stream_index == video) ++pictures;
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  return pictures * kPictureMicroseconds;
}

// Whole seconds of the file's video, from the container; a day at the most.
int DurationSeconds(const std::string& path) {
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return 0;
  int64_t duration = 0;
  if (avformat_find_stream_info(input, nullptr) >= 0) {
    const bool told = input->duration > 0 && input->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE;
    duration = told ? input->duration : CountedMicroseconds(input);
  }
  avformat_close_input(&input);
  return static_cast<int>(std::min<int64_t>(WholeSeconds(duration), 86400));
}

// The day's folder of the recordings, then the same day's folders of the
// downloads for this IDNO.
std::vector<std::filesystem::path> DayFolders(const SearchQuery& query, const std::string& day) {
  namespace fs = std::filesystem;
  const Settings settings = CurrentSettings();
  std::vector<fs::path> folders{fs::path(settings.rootFolder) / query.idno / day};
  if (settings.downloadFolder.empty()) return folders;
  const std::string suffix = "(" + query.idno + ")";
  std::error_code error;
  for (fs::directory_iterator it(settings.downloadFolder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      folders.push_back(it->path() / day);
    }
  }
  return folders;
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
  pthread_setname_np(pthread_self(), "tapeli-search");
  namespace fs = std::filesystem;
  char day[16];
  std::snprintf(day, sizeof(day), "%04d-%02d-%02d", query.year, query.month, query.day);
  SYSTEMTIME dayOfQuery{};
  dayOfQuery.wYear = static_cast<WORD>(query.year);
  dayOfQuery.wMonth = static_cast<WORD>(query.month);
  dayOfQuery.wDay = static_cast<WORD>(query.day);
  std::vector<fs::path> files;
  std::error_code error;
  for (const fs::path& folder : DayFolders(query, day)) {
    std::vector<fs::path> found;
    error.clear();
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      if (it->is_regular_file() && IsRecordingFile(it->path())) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  const bool normalWanted = query.recordType == -1 || query.recordType == 0;
  for (const auto& path : files) {
    if (stop_ || !normalWanted) break;
    LocalRecFileRecord record{};
    if (!ParseName(path.filename().string(), dayOfQuery, &record.channel, &record.begin)) continue;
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
