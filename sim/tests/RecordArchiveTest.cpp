/*
 * Checks which recorded files an archive lists and finds at a given device time. Each case builds
 * a RecordArchive for a chosen moment, and the files Search returns are reduced to their begin
 * hours, so an expected result reads as a short list such as 0, 4, 8. The lookups by name take
 * their names from a listing made for the end of the day.
 */
#include "RecordArchive.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace qorvisim {
namespace {

std::tm Today() {
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  return today;
}

// Today's (or an earlier day's) local time of day.
std::time_t At(int hour, int minute, int second = 0, int daysLater = 0) {
  std::tm when = Today();
  when.tm_mday += daysLater;
  when.tm_hour = hour;
  when.tm_min = minute;
  when.tm_sec = second;
  // -1 lets mktime work out whether daylight saving time applies at that moment, which may differ
  // from now.
  when.tm_isdst = -1;
  return std::mktime(&when);
}

ArchiveQuery DayQuery(int fileType, int daysBack) {
  std::tm day = Today();
  day.tm_mday -= daysBack;
  day.tm_hour = 12;
  day.tm_isdst = -1;
  // mktime brings an out-of-range day back into the calendar: on the 1st, one day back gives day
  // 0, which becomes the last day of the month before. Noon keeps a clock change from moving the
  // date.
  std::mktime(&day);
  ArchiveQuery query;
  query.fileType = fileType;
  query.year = day.tm_year + 1900;
  query.month = day.tm_mon + 1;
  query.day = day.tm_mday;
  query.channel = 0;
  return query;
}

std::vector<int> BeginHours(const std::vector<ArchiveFile>& files) {
  std::vector<int> hours;
  for (const ArchiveFile& file : files) hours.push_back(file.beginSecond / 3600);
  return hours;
}

// A device has recorded only what has ended by its current time; the days
// before today are whole.
TEST(RecordArchive, ListsOnlyFilesThatEndedBeforeTheDevicesTime) {
  const struct {
    const char* what;
    std::time_t now;
    int fileType;
    int daysBack;
    std::vector<int> hours;
  } cases[] = {
      {"recordings at 01:45", At(1, 45), kArchiveRecording, 0, {0}},
      {"pictures at 01:45", At(1, 45), kArchivePicture, 0, {0}},
      {"yesterday at 01:45", At(1, 45), kArchiveRecording, 1, {0, 4, 8, 12, 16, 20}},
      {"a recording still running at 04:05", At(4, 5), kArchiveRecording, 0, {0}},
      {"its picture at 04:05", At(4, 5), kArchivePicture, 0, {0, 4}},
      {"its sound, a minute long, at 04:05", At(4, 5), kArchiveAudio, 0, {0, 4}},
      {"the recording just ended at 04:10", At(4, 10), kArchiveRecording, 0, {0, 4}},
      {"the end of the day", At(23, 59, 59), kArchiveRecording, 0, {0, 4, 8, 12, 16, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RecordArchive archive(c.now, 3);
    EXPECT_EQ(c.hours, BeginHours(archive.Search("R1", 2, DayQuery(c.fileType, c.daysBack))));
  }
}

// A file that is not recorded yet cannot be played or downloaded by its name.
TEST(RecordArchive, AFileOfALaterHourIsNotFoundByItsName) {
  const RecordArchive archive(At(23, 59, 59), 3);
  const std::vector<ArchiveFile> day = archive.Search("R1", 1, DayQuery(kArchivePicture, 0));
  // The indexes below need the whole day: six files four hours apart, so day[4] begins at 16:00,
  // long after 01:45.
  ASSERT_EQ(6u, day.size());
  ArchiveFile file;
  EXPECT_TRUE(RecordArchive(At(1, 45), 3).Find("R1", 1, day[0].name, &file));
  EXPECT_FALSE(RecordArchive(At(1, 45), 3).Find("R1", 1, day[4].name, &file)) << day[4].name;
}

}  // namespace
}  // namespace qorvisim
