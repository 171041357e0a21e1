// The recordings a simulated device keeps: for each of the last days and
// each channel, six ten-minute recordings (every fourth hour), a picture at
// the start of each and a minute of sound, of those only the files that have
// ended by the device's current time (today's later hours are not recorded
// yet). Every third recording is an alarm recording. The archive is computed,
// not stored: the same day always holds the same files, and their contents
// are the channel's looped scene.
// Where the files are kept: the device and the storage server keep them all,
// the download server only the alarm files (the alarm uploads). Recordings
// are the main stream's video without sound, in the device's main storage;
// the alarm files are mirrored to its disaster-recovery storage.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace qorvisim {

enum ArchiveFileType { kArchivePicture = 1, kArchiveRecording = 2, kArchiveLog = 4, kArchiveAudio = 9 };
enum ArchiveLocation { kArchiveDevice = 1, kArchiveStorageServer = 2, kArchiveDownloadServer = 4 };

struct ArchiveFile {
  std::string name;  // "/record/<idno>/<YYYY-MM-DD>/CH<n>_<HHMMSS>.<ext>"
  int fileType = kArchiveRecording;
  int year = 0, month = 0, day = 0;
  int channel = 0;  // 0-based
  int beginSecond = 0, endSecond = 0;
  int recordType = 0;  // 0 normal, 1 alarm
  int alarmBits = 0;
};

struct ArchiveQuery {
  int fileType = kArchiveRecording;
  int year = 0, month = 0, day = 0;
  int recordType = -1;  // -1 all
  int channel = -1;     // -1 all
  int beginSecond = 0, endSecond = 86399;
  int alarmType = 0;    // 0 all, else the alarm bits a file must share
  int location = kArchiveDevice;
  // JT/T 1078 searches; zero matches every file.
  unsigned long long alarmMask = 0;  // the alarm bits a file must share
  int resourceType = 0;              // 0 audio and video, 1 audio, 2 video, 3 video or audio and video
  int streamType = 0;                // 0 all, 1 main, 2 sub
  int storageType = 0;               // 0 all, 1 main, 2 disaster recovery
};

// The last second of `when`'s local day: a device's time by which all of
// that day's files are recorded.
std::time_t EndOfDay(std::time_t when);

class RecordArchive {
 public:
  // `now` is the device's current calendar time; `days` the days kept, today included.
  RecordArchive(std::time_t now, int days);

  // The files of a device with `channels` channels that match, in time order.
  std::vector<ArchiveFile> Search(const std::string& idno, int channels, const ArchiveQuery& query) const;
  // The file of that name, when the device keeps it.
  bool Find(const std::string& idno, int channels, const std::string& name, ArchiveFile* file) const;

 private:
  // How many days before today that day is, or -1 when it is not kept.
  int DaysBack(int year, int month, int day) const;
  std::vector<ArchiveFile> Day(const std::string& idno, int channels, int year, int month, int day) const;

  std::time_t now_;
  int days_;
};

}  // namespace qorvisim
