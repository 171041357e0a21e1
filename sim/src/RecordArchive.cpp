#include "RecordArchive.h"

#include <chrono>
#include <cstdio>

namespace qorvisim {
namespace {

constexpr int kRecordingsPerDay = 6;
constexpr int kHoursApart = 4;
constexpr int kRecordingSeconds = 600;
constexpr int kAudioSeconds = 60;
constexpr int kAlarmEvery = 3;
constexpr int kAlarmBits = 0x1;

std::tm LocalDay(std::time_t when) {
  std::tm day{};
  localtime_r(&when, &day);
  day.tm_hour = 12;  // noon: days stay apart across daylight-saving changes
  day.tm_min = day.tm_sec = 0;
  day.tm_isdst = -1;
  return day;
}

int SecondOfDay(std::time_t when) {
  std::tm parts{};
  localtime_r(&when, &parts);
  return parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec;
}

const char* Extension(int fileType) {
  switch (fileType) {
    case kArchivePicture: return "jpg";
    case kArchiveAudio: return "g711a";
    default: return "264";
  }
}

std::string FileName(const std::string& idno, const ArchiveFile& file) {
  char name[96];
  std::snprintf(name, sizeof(name), "/%04d-%02d-%02d/CH%d_%02d%02d%02d.%s", file.year, file.month, file.day,
                file.channel + 1, file.beginSecond / 3600, file.beginSecond / 60 % 60, file.beginSecond % 60,
                Extension(file.fileType));
  return "/record/" + idno + name;
}

bool KeptThere(const ArchiveFile& file, const ArchiveQuery& query) {
  const bool alarm = file.recordType == 1;
  if (query.location == kArchiveDownloadServer && !alarm) return false;
  if (query.alarmMask != 0 && (static_cast<unsigned>(file.alarmBits) & query.alarmMask) == 0) return false;
  if (query.resourceType == 1 && file.fileType == kArchiveRecording) return false;
  if (query.resourceType == 2 && file.fileType == kArchiveAudio) return false;
  if (query.streamType == 2) return false;
  return query.storageType != 2 || alarm;
}

bool Matches(const ArchiveFile& file, const ArchiveQuery& query) {
  if (file.fileType != query.fileType || !KeptThere(file, query)) return false;
  if (query.channel >= 0 && file.channel != query.channel) return false;
  if (query.recordType >= 0 && file.recordType != query.recordType) return false;
  if (query.alarmType != 0 && (file.alarmBits & query.alarmType) == 0) return false;
  return file.endSecond >= query.beginSecond && file.beginSecond <= query.endSecond;
}

}  // namespace

std::time_t EndOfDay(std::time_t when) { return when + (86399 - SecondOfDay(when)); }

RecordArchive::RecordArchive(std::time_t now, int days) : now_(now), days_(days) {}

// Calendar arithmetic, not mktime: the C library's time-zone set-up behind
// mktime is not safe to run from the sim's connection threads at once.
int RecordArchive::DaysBack(int year, int month, int day) const {
  if (month < 1 || month > 12 || day < 1 || day > 31) return -1;
  using namespace std::chrono;
  const std::tm today = LocalDay(now_);
  const sys_days todayDays{std::chrono::year{today.tm_year + 1900} / (today.tm_mon + 1) / today.tm_mday};
  const sys_days askedDays{std::chrono::year{year} / month / day};
  const long daysBack = static_cast<long>((todayDays - askedDays).count());
  return daysBack >= 0 && daysBack < days_ ? static_cast<int>(daysBack) : -1;
}

std::vector<ArchiveFile> RecordArchive::Day(const std::string& idno, int channels, int year, int month,
                                            int day) const {
  std::vector<ArchiveFile> files;
  const int daysBack = DaysBack(year, month, day);
  if (daysBack < 0) return files;
  const int recordedUntil = daysBack > 0 ? 86400 : SecondOfDay(now_);
  for (int slot = 0; slot < kRecordingsPerDay; ++slot) {
    for (int channel = 0; channel < channels; ++channel) {
      for (int type : {kArchiveRecording, kArchivePicture, kArchiveAudio}) {
        ArchiveFile file;
        file.fileType = type;
        file.year = year;
        file.month = month;
        file.day = day;
        file.channel = channel;
        file.beginSecond = slot * kHoursApart * 3600;
        file.endSecond = file.beginSecond + (type == kArchiveRecording ? kRecordingSeconds
                                             : type == kArchiveAudio   ? kAudioSeconds
                                                                       : 0);
        if (file.endSecond > recordedUntil) continue;
        file.recordType = slot % kAlarmEvery == kAlarmEvery - 1 ? 1 : 0;
        file.alarmBits = file.recordType == 1 ? kAlarmBits : 0;
        file.name = FileName(idno, file);
        files.push_back(std::move(file));
      }
    }
  }
  return files;
}

std::vector<ArchiveFile> RecordArchive::Search(const std::string& idno, int channels,
                                               const ArchiveQuery& query) const {
  std::vector<ArchiveFile> found;
  for (auto& file : Day(idno, channels, query.year, query.month, query.day)) {
    if (Matches(file, query)) found.push_back(std::move(file));
  }
  return found;
}

bool RecordArchive::Find(const std::string& idno, int channels, const std::string& name, ArchiveFile* file) const {
  int year = 0, month = 0, day = 0;
  const std::string prefix = "/record/" + idno + "/";
  if (name.compare(0, prefix.size(), prefix) != 0 ||
      std::sscanf(name.c_str() + prefix.size(), "%4d-%2d-%2d/", &year, &month, &day) != 3) {
    return false;
  }
  for (auto& candidate : Day(idno, channels, year, month, day)) {
    if (candidate.name == name) {
      *file = std::move(candidate);
      return true;
    }
  }
  return false;
}

}  // namespace qorvisim
