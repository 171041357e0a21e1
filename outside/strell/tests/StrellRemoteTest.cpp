// Remote file search, downloads, playback and transparent data against
// qorvi-sim's media server and its computed recording archive.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MediaServer.h"
#include "SimFixture.h"
#include "strell.h"
#include "strell_testhook.h"

namespace {

namespace fs = std::filesystem;

// Everything the callbacks of one search, download, playback or data query report. A test waits on
// it through WaitFor and declares it locally, so the handle has to be closed or its callbacks
// removed before it goes out of scope.
struct Events {
  std::mutex lock;
  std::condition_variable changed;
  // Playback and data query messages have no parameter and are stored with 0.
  std::vector<std::pair<int, int>> messages;  // code, parameter
  std::vector<RecFileInfo> files;
  std::vector<int> frameTypes;
  // Grows in step with `arrivals`: the same index in both is the same picture.
  std::vector<int> stamps;  // video frames
  std::vector<std::chrono::steady_clock::time_point> arrivals;  // video frames
  std::vector<std::pair<int, std::string>> infos;  // stamp, extra-information block
  std::vector<std::string> texts;

  // The predicate is called with the lock held, so it reads the fields directly. A timeout after
  // 30 seconds gives false, unless the predicate has become true by then.
  template <typename Pred>
  bool WaitFor(Pred pred) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, std::chrono::seconds(30), [&] { return pred(*this); });
  }
  // Takes no lock itself, since it is called from WaitFor predicates, where the lock is already
  // held and a second lock by the same thread is not allowed.
  bool Has(int code) {
    for (const auto& m : messages) {
      if (m.first == code) return true;
    }
    return false;
  }
  // Makes one change under the lock and wakes the waiting test, so a predicate sees a callback's
  // change whole or not at all.
  template <typename Change>
  void Record(Change change) {
    std::lock_guard guard(lock);
    change(*this);
    changed.notify_all();
  }
};

void OnFileMessage(int code, int param, void* user) {
  static_cast<Events*>(user)->Record([&](Events& e) { e.messages.emplace_back(code, param); });
}
// Stores a copy of the record, so nothing depends on the pointer after the callback returns.
void OnFile(const RecFileInfo* file, void* user) {
  static_cast<Events*>(user)->Record([&](Events& e) { e.files.push_back(*file); });
}
void OnPlayMessage(int code, void* user) {
  static_cast<Events*>(user)->Record([&](Events& e) { e.messages.emplace_back(code, 0); });
}
// Sorts what arrives three ways: an extra-information block is kept with its stamp and leaves no
// frame type, an audio frame leaves only its type, and a video frame leaves type, stamp and
// arrival time.
void OnPlayData(const char* data, int length, int type, int stamp, int, int extraInfo, void* user) {
  static_cast<Events*>(user)->Record([&](Events& e) {
    if (extraInfo) {
      EXPECT_EQ(type, STRELL_FRAME_EXTRA_INFO);
      // Copied by length, as the block is binary and may contain zero bytes.
      e.infos.emplace_back(stamp, std::string(data, static_cast<size_t>(length)));
      return;
    }
    e.frameTypes.push_back(type);
    if (type == STRELL_FRAME_AUDIO) return;
    e.stamps.push_back(stamp);
    e.arrivals.push_back(std::chrono::steady_clock::now());
  });
}
void OnTranData(const char* data, int length, void* user) {
  static_cast<Events*>(user)->Record([&](Events& e) { e.texts.emplace_back(data, static_cast<size_t>(length)); });
}

std::tm Today() {
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  return today;
}

// A file that cannot be opened reads as an empty string, so callers also compare the size or the
// first bytes.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class StrellRemoteTest : public SimFixture {
 protected:
  void SetUp() override {
    // The base fixture goes first, as its server is what the tests talk to.
    SimFixture::SetUp();
    folder_ = fs::temp_directory_path() / ("strell-remote-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A search in the order the tests write it. In recordType and channel, -1 accepts every value;
  // begin and end are seconds of the day, so 0 to 86399 is the whole day; an alarm of 0 sets no
  // condition.
  struct Query {
    int fileType, recordType, channel, begin, end, alarm;
  };

  // Runs a search of today's files of device 10001 (or the given day back)
  // and waits for its end.
  void Search(const Query& q, Events& events, const char* idno = "10001", int daysBack = 0) {
    const std::time_t when = std::time(nullptr) - daysBack * 86400;
    std::tm day{};
    localtime_r(&when, &day);
    int handle = 0;
    // Location 2 is used throughout here; the other locations have a test of their own.
    ASSERT_EQ(STRELL_SFOpenSrchFile(&handle, idno, 2, q.fileType), 0);
    STRELL_SFSetSearchMsgCB(handle, &events, &OnFileMessage);
    STRELL_SFSetSearchFileCB(handle, &events, &OnFile);
    // A tm counts years from 1900 and months from 0, hence the two corrections.
    ASSERT_EQ(STRELL_SFStartSearchFile(handle, day.tm_year + 1900, day.tm_mon + 1, day.tm_mday, q.recordType,
                                       q.channel, q.begin, q.end, q.alarm),
              0);
    // The first message ends the wait, whether it says finished or failed. A fatal failure here
    // leaves only Search, not the calling test, so callers look at the messages or files
    // themselves.
    ASSERT_TRUE(events.WaitFor([](Events& e) { return !e.messages.empty(); }));
    STRELL_SFStopSearchFile(handle);
    EXPECT_EQ(STRELL_SFCloseSearchFile(handle), 0);
  }

  // With nothing found, the test is marked as failed and an empty record returned, so that callers
  // can go on without a check of their own.
  RecFileInfo FirstFile(int fileType, int channel = 0) {
    Events events;
    Search({fileType, -1, channel, 0, 86399, 0}, events);
    EXPECT_FALSE(events.files.empty());
    return events.files.empty() ? RecFileInfo{} : events.files.front();
  }

  // Registers the callbacks before any start, so that the first loading message and the first
  // frame are seen. `events` has to live until ClosePlayback.
  int OpenPlayback(Events& events) {
    int handle = 0;
    EXPECT_EQ(STRELL_PBOpenPlayBack(&handle), 0);
    STRELL_PBSetPlayMsgCallBack(handle, &events, &OnPlayMessage);
    STRELL_PBSetUsrDataCallBack(handle, &events, &OnPlayData);
    return handle;
  }

  // Takes the callbacks off before stopping, so that the stop itself adds nothing to the test's
  // events and these may go out of scope afterwards.
  static void ClosePlayback(int handle) {
    STRELL_PBSetPlayMsgCallBack(handle, nullptr, nullptr);
    STRELL_PBSetUsrDataCallBack(handle, nullptr, nullptr);
    STRELL_PBStopPlayback(handle);
    EXPECT_EQ(STRELL_PBClosePlayback(handle), 0);
  }

  fs::path folder_;
};

TEST_F(StrellRemoteTest, SearchFindsTheFilesThatMatch) {
  // Device 10001: 4 channels, recordings at 0, 4, ..., 20 h of ten minutes,
  // the third and sixth of the day are alarm recordings.
  struct Case {
    const char* what;
    Query query;
    // Follows from the layout above: 4 channels times 6 recordings make 24, two alarm recordings a
    // channel make 8, and the other four make 16. From 08:00 to 09:00 each channel has the one
    // recording at 8 h, so 4; between 01:00 and 02:00 lies none, as the first ends at 00:10 and
    // the next begins at 04:00.
    size_t count;
  } cases[] = {
      {"all recordings", {2, -1, -1, 0, 86399, 0}, 24},
      {"alarm recordings", {2, 1, -1, 0, 86399, 0}, 8},
      {"normal recordings", {2, 0, -1, 0, 86399, 0}, 16},
      {"one channel", {2, -1, 2, 0, 86399, 0}, 6},
      {"08:00 to 09:00", {2, -1, -1, 28800, 32400, 0}, 4},
      {"a span between recordings", {2, -1, -1, 3600, 7200, 0}, 0},
      {"alarm type", {2, -1, -1, 0, 86399, 1}, 8},
      {"pictures", {1, -1, 0, 0, 86399, 0}, 6},
      {"audio", {9, -1, 1, 0, 86399, 0}, 6},
      {"logs", {4, -1, -1, 0, 86399, 0}, 0},
  };
  const std::tm today = Today();
  for (const auto& c : cases) {
    Events events;
    Search(c.query, events);
    // A search ends with exactly one message, also when it finds nothing.
    ASSERT_EQ(events.messages.size(), 1u) << c.what;
    EXPECT_EQ(events.messages[0].first, STRELL_FILE_MSG_FINISHED) << c.what;
    EXPECT_EQ(events.files.size(), c.count) << c.what;
    for (const auto& file : events.files) {
      EXPECT_STREQ(file.devIdno, "10001");
      EXPECT_EQ(file.location, 2);
      EXPECT_EQ(file.year, today.tm_year + 1900);
      EXPECT_EQ(file.day, today.tm_mday);
      EXPECT_GT(file.fileSize, 0) << file.name;
      EXPECT_LE(file.beginSecond, file.endSecond);
      // A filter of -1 has no value to compare with, so this is checked only where the case names
      // a channel.
      if (c.query.channel >= 0) {
        EXPECT_EQ(file.channel, c.query.channel);
      }
      if (c.query.recordType >= 0) {
        EXPECT_EQ(file.recordType, c.query.recordType);
      }
    }
  }
}

// A device has only what it has recorded by its current time: at 01:45 the
// day holds its first files and none of the later hours.
TEST_F(StrellRemoteTest, SearchListsNoFileOfALaterHourThanTheDevicesTime) {
  std::tm early = Today();
  early.tm_hour = 1;
  early.tm_min = 45;
  early.tm_sec = 0;
  // Lets mktime work out whether summer time holds at 01:45; the flag copied from the present hour
  // could be wrong on the day the clocks change.
  early.tm_isdst = -1;
  const std::time_t quarterToTwo = std::mktime(&early);
  // Sets the server's own clock, so the result does not depend on the hour at which the test runs.
  server_->Update([&](qorvisim::MediaSettings& settings) { settings.startTime = quarterToTwo; });
  // In seconds of the day: 3600 + 2700 = 6300.
  constexpr int kQuarterToTwo = 3600 + 45 * 60;
  const struct {
    const char* what;
    Query query;
  } cases[] = {
      {"recordings", {2, -1, -1, 0, 86399, 0}},
      {"pictures", {1, -1, -1, 0, 86399, 0}},
      {"audio", {9, -1, -1, 0, 86399, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Events events;
    Search(c.query, events);
    // The recordings at midnight are over by second 600, well before 6300, while the next ones
    // begin at 14400. That leaves one file on each of the four channels.
    EXPECT_EQ(events.files.size(), 4u) << "one a channel, at midnight";
    for (const auto& file : events.files) EXPECT_LE(file.endSecond, kQuarterToTwo) << file.name;
  }
}

// The JT/T 1078 search carries its alarm mask and its resource, stream and
// storage types, and each location keeps its own files.
TEST_F(StrellRemoteTest, SearchHonoursTheLocationAndThe1078Options) {
  struct Case {
    const char* what;
    int location, fileType;
    // Either mask finds files only by a bit they carry: the lowest bit of maskLow brings the 8
    // alarm recordings, a bit in maskHigh that no file has brings none. Both at zero set no
    // condition.
    unsigned maskLow, maskHigh;
    // Zero leaves each of these filters off. A resource type also has to suit the file type: 1
    // finds the 24 sound files but no recording, and 2 finds no sound file.
    unsigned char resource, stream, storage;
    size_t count;
    // The refused location still opens and starts with 0; its failure arrives as a message, which
    // is why the calls below are asserted alike for every case.
    int finished;
  } cases[] = {
      {"device, all recordings", 1, 2, 0, 0, 0, 0, 0, 24, STRELL_FILE_MSG_FINISHED},
      {"download server keeps the alarm files", 4, 2, 0, 0, 0, 0, 0, 8, STRELL_FILE_MSG_FINISHED},
      {"alarm mask bit 0", 1, 2, 1, 0, 0, 0, 0, 8, STRELL_FILE_MSG_FINISHED},
      {"alarm mask of a bit no file has", 1, 2, 0, 32, 0, 0, 0, 0, STRELL_FILE_MSG_FINISHED},
      {"audio resources hold no recording", 1, 2, 0, 0, 1, 0, 0, 0, STRELL_FILE_MSG_FINISHED},
      {"audio resources hold the sound files", 1, 9, 0, 0, 1, 0, 0, 24, STRELL_FILE_MSG_FINISHED},
      {"video resources hold no sound file", 1, 9, 0, 0, 2, 0, 0, 0, STRELL_FILE_MSG_FINISHED},
      {"main stream", 1, 2, 0, 0, 0, 1, 0, 24, STRELL_FILE_MSG_FINISHED},
      {"sub-stream", 1, 2, 0, 0, 0, 2, 0, 0, STRELL_FILE_MSG_FINISHED},
      {"disaster-recovery storage", 1, 2, 0, 0, 0, 0, 2, 8, STRELL_FILE_MSG_FINISHED},
      {"local disk is no server's", 3, 2, 0, 0, 0, 0, 0, 0, STRELL_FILE_MSG_FAILED},
  };
  const std::tm today = Today();
  for (const auto& c : cases) {
    Events events;
    int handle = 0;
    ASSERT_EQ(STRELL_SFOpenSrchFile(&handle, "10001", c.location, c.fileType), 0);
    STRELL_SFSetSearchMsgCB(handle, &events, &OnFileMessage);
    STRELL_SFSetSearchFileCB(handle, &events, &OnFile);
    // The two -1 leave record type and channel open, so the counts depend on the 1078 options and
    // the location alone.
    ASSERT_EQ(STRELL_SFStartSearchFile1078(handle, today.tm_year + 1900, today.tm_mon + 1, today.tm_mday, -1, -1, 0,
                                           86399, c.maskLow, c.maskHigh, c.resource, c.stream, c.storage, 0),
              0);
    ASSERT_TRUE(events.WaitFor([](Events& e) { return !e.messages.empty(); })) << c.what;
    // Closed without a stop call before it, since the search has already ended by itself.
    EXPECT_EQ(STRELL_SFCloseSearchFile(handle), 0);
    EXPECT_EQ(events.messages[0].first, c.finished) << c.what;
    EXPECT_EQ(events.files.size(), c.count) << c.what;
    for (const auto& file : events.files) EXPECT_EQ(file.location, c.location) << c.what;
  }
}

TEST_F(StrellRemoteTest, SearchOutsideTheArchiveOrOfAnUnknownDevice) {
  Events old;
  // A day without files is a normal, finished search with an empty result, unlike the unknown
  // device below.
  Search({2, -1, -1, 0, 86399, 0}, old, "10001", 10);
  ASSERT_FALSE(old.messages.empty());
  EXPECT_EQ(old.messages[0].first, STRELL_FILE_MSG_FINISHED);
  EXPECT_TRUE(old.files.empty()) << "ten days back";
  Events byVehicle;
  Search({2, -1, -1, 0, 86399, 0}, byVehicle, "A12345");
  ASSERT_EQ(byVehicle.files.size(), 24u) << "the vehicle's IDNO names its main device";
  // The files carry the IDNO that was asked for, not that of the device it led to.
  EXPECT_STREQ(byVehicle.files[0].devIdno, "A12345");
  Events unknown;
  Search({2, -1, -1, 0, 86399, 0}, unknown, "99999");
  ASSERT_FALSE(unknown.messages.empty());
  // An unknown device fails the search, with -9 as the message's parameter; a download of a
  // missing file ends with the same pair.
  EXPECT_EQ(unknown.messages[0], std::make_pair(STRELL_FILE_MSG_FAILED, -9));
  // Starts at a value other than zero to show that the failing open call itself resets the handle.
  int handle = 7;
  EXPECT_NE(STRELL_SFOpenSrchFile(&handle, nullptr, 1, 2), 0);
  EXPECT_EQ(handle, 0);
}

TEST_F(StrellRemoteTest, WholeFileDownloadsWriteTheFileAsFound) {
  struct Case {
    int fileType;
    // The recording's bytes need the explicit length: made from the literal alone, the string
    // would end at its first zero, be empty and match any file.
    std::string magic;
  } cases[] = {{STRELL_FILE_RECORDING, std::string("\0\0\0\1", 4)}, {STRELL_FILE_PICTURE, "\xFF\xD8"}, {STRELL_FILE_AUDIO, ""}};
  for (const auto& c : cases) {
    const RecFileInfo file = FirstFile(c.fileType);
    const fs::path path = folder_ / ("file" + std::to_string(c.fileType));
    Events events;
    int handle = 0;
    ASSERT_EQ(STRELL_DFOpenDownFile(&handle, c.fileType), 0);
    STRELL_DFSetDFileMsgCB(handle, &events, &OnFileMessage);
    ASSERT_EQ(STRELL_DFStartDownFile(handle, &file, path.c_str()), 0);
    // Waits for either outcome, so that a failed download is reported at once and not after the
    // full 30 seconds.
    ASSERT_TRUE(events.WaitFor([](Events& e) { return e.Has(STRELL_FILE_MSG_FINISHED) || e.Has(STRELL_FILE_MSG_FAILED); }));
    // Only the call's result is checked; the rate itself depends on the machine's speed.
    int rate = -1;
    EXPECT_EQ(STRELL_DFGetFlowRate(handle, &rate), 0);
    STRELL_DFStopDownFile(handle);
    EXPECT_EQ(STRELL_DFCloseDownFile(handle), 0);
    // The end message has to be the last one: progress reported after it would fail here.
    EXPECT_EQ(events.messages.back().first, STRELL_FILE_MSG_FINISHED) << file.name;
    const std::string bytes = ReadFile(path);
    EXPECT_EQ(bytes.size(), static_cast<size_t>(file.fileSize)) << file.name;
    EXPECT_EQ(bytes.compare(0, c.magic.size(), c.magic), 0) << file.name;
    // Starting at 0 makes the first progress positive, and each later one must exceed the one
    // before. With a file of 1000 bytes, 400 then 1000 passes, while 400 then 400 or anything
    // above 1000 fails.
    int last = 0;
    for (const auto& [code, param] : events.messages) {
      if (code != STRELL_FILE_MSG_PROGRESS) continue;
      EXPECT_GT(param, last) << "progress grows";
      EXPECT_LE(param, file.fileSize);
      last = param;
    }
  }
}

TEST_F(StrellRemoteTest, FailedDownloadsLeaveNoFile) {
  RecFileInfo missing = FirstFile(STRELL_FILE_RECORDING);
  // Only the name is changed; the remaining fields still describe a real file, so it is the path
  // that the server cannot find.
  std::strcpy(missing.name, "/record/10001/1999-01-01/CH1_000000.264");
  const fs::path path = folder_ / "missing.264";
  Events events;
  int handle = 0;
  ASSERT_EQ(STRELL_DFOpenDownFile(&handle, 2), 0);
  STRELL_DFSetDFileMsgCB(handle, &events, &OnFileMessage);
  ASSERT_EQ(STRELL_DFStartDownFile(handle, &missing, path.c_str()), 0);
  // Any first message ends the wait, so the failure has to come without progress before it.
  ASSERT_TRUE(events.WaitFor([](Events& e) { return !e.messages.empty(); }));
  EXPECT_EQ(events.messages.back(), std::make_pair(STRELL_FILE_MSG_FAILED, -9));
  EXPECT_FALSE(fs::exists(path));
  const RecFileInfo file = FirstFile(STRELL_FILE_RECORDING);
  // The same handle is tried again after its failed download. This time the error is the call's
  // own return value, because the folder of the local path does not exist.
  EXPECT_NE(STRELL_DFStartDownFile(handle, &file, (folder_ / "no-folder" / "x.264").c_str()), 0)
      << "a local file that cannot be made";
  STRELL_DFCloseDownFile(handle);
}

TEST_F(StrellRemoteTest, PlaybackLoadsSeeksAndReportsPlayTime) {
  const RecFileInfo file = FirstFile(STRELL_FILE_RECORDING);
  Events events;
  const int handle = OpenPlayback(events);
  // Begins at 60000 ms, one minute into the recording.
  ASSERT_EQ(STRELL_PBStartPlaybackEx(handle, &file, file.channel, 60000, 0, 0, nullptr, 0, 2 << 20), 0);
  // LOADED alone does not show that pictures flow, so three stamps are awaited as well.
  ASSERT_TRUE(events.WaitFor([](Events& e) { return e.Has(STRELL_PB_MSG_LOADED) && e.stamps.size() >= 3; }));
  {
    std::lock_guard guard(events.lock);
    EXPECT_EQ(events.messages.front().first, STRELL_PB_MSG_LOADING);
    // Playback can begin only at a key frame, so the first stamp may lie a little before the asked
    // time but not after it.
    EXPECT_GE(events.stamps.front(), 59000) << "from the key frame at or before the begin";
    EXPECT_LE(events.stamps.front(), 60000);
    // Empties the list so that the check after the seek sees only what arrives from here on.
    events.stamps.clear();
  }
  ASSERT_EQ(STRELL_PBSetPlayTime(handle, 300000), 0);
  int ms = 0;
  EXPECT_EQ(STRELL_PBGetPlayTime(handle, &ms), 0);
  EXPECT_EQ(ms, 300000) << "the new position at once";
  // Waits for the last stamp, as frames of the old position may still come in first.
  ASSERT_TRUE(events.WaitFor([](Events& e) { return !e.stamps.empty() && e.stamps.back() >= 300000; }));
  {
    std::lock_guard guard(events.lock);
    // Frames already on their way when the seek was made may still be from the first minute, hence
    // the allowance up to 70000. The new position begins at a key frame just before 300000. A
    // stamp between the two would mean that the playback ran on instead of jumping.
    for (int stamp : events.stamps) EXPECT_TRUE(stamp < 70000 || stamp >= 299000) << stamp;
  }
  STRELL_PBGetPlayTime(handle, &ms);
  EXPECT_GE(ms, 299000);
  // The stamp is reported as the frame arrives; the picture to capture is there once the player
  // has decoded it after the seek's flush.
  const std::string shot = (folder_ / "shot.bmp").string();
  int captured = STRELL_PBCaptureBMP(handle, shot.c_str());
  // 300 tries of 100 ms make 30 seconds, the same limit as WaitFor has.
  for (int tries = 0; captured != 0 && tries < 300; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    captured = STRELL_PBCaptureBMP(handle, shot.c_str());
  }
  ASSERT_EQ(captured, 0);
  // A BMP file begins with the letters BM.
  EXPECT_EQ(ReadFile(folder_ / "shot.bmp").compare(0, 2, "BM"), 0);
  ClosePlayback(handle);
}

// A control given at once after the start reaches the server before its
// answer: it is sent with the answer, not lost on a connection not yet open
// nor sent ahead of the request.
TEST_F(StrellRemoteTest, ControlsGivenBeforeTheAnswerTakeEffect) {
  const RecFileInfo file = FirstFile(STRELL_FILE_RECORDING);
  Events events;
  const int handle = OpenPlayback(events);
  ASSERT_EQ(STRELL_PBStartPlaybackEx(handle, &file, file.channel, 60000, 0, 0, nullptr, 0, 2 << 20), 0);
  // Nothing is awaited between the start and these calls. The pause is taken back at once; were
  // the second call lost, the playback would stand still and the wait below would time out.
  ASSERT_EQ(STRELL_PBPause(handle, 1), 0);
  ASSERT_EQ(STRELL_PBPause(handle, 0), 0);
  ASSERT_EQ(STRELL_PBSetPlayTime(handle, 300000), 0);
  ASSERT_TRUE(events.WaitFor([](Events& e) { return !e.stamps.empty() && e.stamps.back() >= 300000; }));
  {
    std::lock_guard guard(events.lock);
    // Stricter than in the test before: here no picture from the original begin at 60000 may
    // appear at all, since the seek was given before the first one.
    for (int stamp : events.stamps) EXPECT_GE(stamp, 299000) << "nothing before the seek is handed on";
  }
  ClosePlayback(handle);
}

TEST_F(StrellRemoteTest, PlaybackModesAndTheEnd) {
  const RecFileInfo file = FirstFile(STRELL_FILE_RECORDING);
  struct Case {
    const char* what;
    // In milliseconds of a ten-minute recording, that is 600000. The first two cases start 4 and 3
    // seconds before its end, and the backward one 3 seconds after its start, so each soon reaches
    // END.
    int begin;
    bool iframeOnly;
    int fast;
    int back;
    bool rising;
  } cases[] = {
      {"fast to the end", 596000, false, 3, 0, true},
      {"key frames only to the end", 597000, true, 1, 0, true},
      {"key frames backwards to the start", 3000, false, 0, 3, false},
  };
  for (const auto& c : cases) {
    Events events;
    const int handle = OpenPlayback(events);
    // Both modes are set before the start, so they hold from the first picture on.
    STRELL_PBSetPlayFast(handle, c.fast);
    STRELL_PBSetIFrameBack(handle, c.back);
    ASSERT_EQ(STRELL_PBStartPlayback(handle, &file, file.channel, c.begin, 0, c.iframeOnly, nullptr, 0), 0);
    ASSERT_TRUE(events.WaitFor([](Events& e) { return e.Has(STRELL_PB_MSG_END); })) << c.what;
    ClosePlayback(handle);
    std::lock_guard guard(events.lock);
    // With fewer than two stamps the loop below would compare nothing and pass.
    ASSERT_GE(events.stamps.size(), 2u) << c.what;
    for (size_t i = 1; i < events.stamps.size(); ++i) {
      // Compares the outcome with the wanted direction: 597200 after 597000 is rising, 2800 after
      // 3000 is not. A repeated stamp counts as not rising and so fails the forward cases.
      EXPECT_EQ(events.stamps[i] > events.stamps[i - 1], c.rising) << c.what;
    }
    // Playing backwards hands on key frames only, even though that case does not set iframeOnly.
    if (c.iframeOnly || c.back > 0) {
      for (int type : events.frameTypes) EXPECT_EQ(type, STRELL_FRAME_VIDEO_I) << c.what;
    }
  }
}

// Slow play, asked for before the start or while playing: every picture
// comes at least the asked time after the one before.
TEST_F(StrellRemoteTest, SlowPlaySpacesThePictures) {
  const RecFileInfo file = FirstFile(STRELL_FILE_RECORDING);
  constexpr int kSlowMs = 150;
  for (const bool whilePlaying : {false, true}) {
    Events events;
    const int handle = OpenPlayback(events);
    if (!whilePlaying) {
      EXPECT_EQ(STRELL_PBSetBackTimes(handle, kSlowMs), 0);
    }
    ASSERT_EQ(STRELL_PBStartPlayback(handle, &file, file.channel, 60000, 0, 0, nullptr, 0), 0);
    // One picture shows that the playback is under way, so the call below really changes a running
    // one.
    ASSERT_TRUE(events.WaitFor([](Events& e) { return !e.stamps.empty(); }));
    size_t from = 0;
    if (whilePlaying) {
      EXPECT_EQ(STRELL_PBSetBackTimes(handle, kSlowMs), 0);
      // Pictures already on their way still come at the normal pace.
      std::lock_guard guard(events.lock);
      // Leaves out what has arrived and three pictures more. With 4 received, measuring starts at
      // index 7 and the wait below asks for 12 pictures.
      from = events.stamps.size() + 3;
    }
    ASSERT_TRUE(events.WaitFor([&](Events& e) { return e.stamps.size() >= from + 5; })) << whilePlaying;
    ClosePlayback(handle);
    std::lock_guard guard(events.lock);
    // Five pictures have four gaps between them, so at 150 ms each the span is at least 600 ms. At
    // the normal pace of 40 ms a picture it would be about 160 ms.
    const auto spent = events.arrivals[from + 4] - events.arrivals[from];
    EXPECT_GE(spent, std::chrono::milliseconds(4 * kSlowMs)) << (whilePlaying ? "while playing" : "before the start");
  }
  // Zero is what the open calls leave when they fail, so it names no playback.
  int handle = 0;
  EXPECT_NE(STRELL_PBSetBackTimes(handle, kSlowMs), 0) << "no such handle";
}

// Each key frame of a playback comes after the device's extra-information
// block: where the vehicle was, with the key frame's time stamp.
TEST_F(StrellRemoteTest, PlaybackHandsOnTheExtraInformation) {
  const RecFileInfo file = FirstFile(STRELL_FILE_RECORDING);
  Events events;
  const int handle = OpenPlayback(events);
  ASSERT_EQ(STRELL_PBStartPlayback(handle, &file, file.channel, 60000, 0, 0, nullptr, 0), 0);
  // Two blocks, so that the checks cover one from the middle of the run as well as the first.
  ASSERT_TRUE(events.WaitFor([](Events& e) { return e.infos.size() >= 2; }));
  ClosePlayback(handle);
  std::lock_guard guard(events.lock);
  // Reads two bytes, the low one first. The casts to uint8_t matter: a plain char of 0x80 or more
  // may be negative and would spoil the upper bits.
  auto u16 = [](const std::string& b, size_t at) {
    return static_cast<int>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
  };
  auto u32 = [&](const std::string& b, size_t at) {
    return static_cast<uint32_t>(u16(b, at)) | static_cast<uint32_t>(u16(b, at + 2)) << 16;
  };
  for (const auto& [stamp, block] : events.infos) {
    // 12 bytes of header and 51 of position.
    ASSERT_EQ(block.size(), 63u);
    EXPECT_EQ(u16(block, 0), 0x08) << "the position only";
    EXPECT_EQ(u16(block, 2), 63) << "its own length";
    // Pictures are 40 ms apart, so a key frame falls on each multiple of 200.
    EXPECT_EQ(stamp % 200, 0) << "a key frame's stamp (one every five pictures)";
    // The offsets below count from here, not from the start of the block.
    const std::string gps = block.substr(12);
    EXPECT_EQ(gps[0], 'A');
    EXPECT_EQ(gps[18], 'N');
    EXPECT_EQ(gps[19], 'E');
    // Degrees, minutes and seconds, the seconds scaled by 1e7. The fraction is summed in units of
    // 1e-7 degree and cut to a whole number. With 22 degrees, 32 minutes and 240000000 (24
    // seconds) it is 5333333.3 + 66666.7, about 5400000, which makes 22.54 degrees.
    const double lat = static_cast<uint8_t>(gps[4]) +
                       std::floor(static_cast<uint8_t>(gps[5]) / 60.0 * 1e7 + u32(gps, 8) / 3600.0) * 1e-7;
    const double lng = static_cast<uint8_t>(gps[6]) +
                       std::floor(static_cast<uint8_t>(gps[7]) / 60.0 * 1e7 + u32(gps, 12) / 3600.0) * 1e-7;
    EXPECT_NEAR(lat, 22.54, 0.5) << "around the sim's city";
    EXPECT_NEAR(lng, 114.06, 0.5);
    EXPECT_LT(u16(gps, 20), 360) << "heading";
  }
  // Like the pictures, the blocks start at the key frame at or before the asked 60000.
  EXPECT_GE(events.infos.front().first, 59000);
}

TEST_F(StrellRemoteTest, PasswordRequestWaitsForTheAnswer) {
  server_->Update([](qorvisim::MediaSettings& s) { s.playbackPassword = "2580"; });
  const RecFileInfo file = FirstFile(STRELL_FILE_RECORDING);
  // The owner answers each request in turn with these; none left: no answer.
  struct Owner {
    Events events;
    int handle = 0;
    std::vector<const char*> answers;
  };
  // Plays the owner at the password dialog: takes the next answer off the list, records the
  // message and then sends the answer. The answer and the handle are copied before the message is
  // recorded, because recording wakes the test, which may finish the case and destroy the owner.
  // The password still holds then, as it points to a string literal.
  auto onMessage = [](int code, void* user) {
    auto* owner = static_cast<Owner*>(user);
    const bool answer = code == STRELL_PB_MSG_PASSWORD && !owner->answers.empty();
    const char* password = answer ? owner->answers.front() : nullptr;
    if (answer) owner->answers.erase(owner->answers.begin());
    const int handle = owner->handle;
    OnPlayMessage(code, &owner->events);
    if (answer) STRELL_PBSetPassword(handle, password);  // the owner may be gone once this returns
  };
  struct Case {
    const char* what;
    std::vector<const char*> answers;
    // A wrong password brings a second request and not a failure, so the case that gives two
    // answers counts 2.
    int requests;
    int outcome;
  } cases[] = {
      {"right at once", {"2580"}, 1, STRELL_PB_MSG_LOADED},
      {"wrong, then right", {"1111", "2580"}, 2, STRELL_PB_MSG_LOADED},
      {"never answered", {}, 1, STRELL_PB_MSG_FAILED},
  };
  // Shortened so that the unanswered case fails soon; the last line of the test sets a long
  // timeout again for the tests that follow.
  StrellHookSetPasswordTimeout(300);
  for (const auto& c : cases) {
    Owner owner;
    owner.answers = c.answers;
    ASSERT_EQ(STRELL_PBOpenPlayBack(&owner.handle), 0);
    STRELL_PBSetPlayMsgCallBack(owner.handle, &owner, onMessage);
    ASSERT_EQ(STRELL_PBStartPlayback(owner.handle, &file, 0, 0, 0, 0, nullptr, 0), 0);
    ASSERT_TRUE(owner.events.WaitFor([&](Events& e) { return e.Has(c.outcome); })) << c.what;
    // Detached before the owner goes out of scope at the end of this round.
    STRELL_PBSetPlayMsgCallBack(owner.handle, nullptr, nullptr);
    STRELL_PBStopPlayback(owner.handle);
    STRELL_PBClosePlayback(owner.handle);
    int requests = 0;
    // The comparison adds 1 for each password request and 0 for any other message.
    for (const auto& m : owner.events.messages) requests += m.first == STRELL_PB_MSG_PASSWORD;
    EXPECT_EQ(requests, c.requests) << c.what;
  }
  StrellHookSetPasswordTimeout(60000);
}

// The owner's UI thread stops the playback while the request it is answering
// is still open (the operator cancelled the password dialog).
TEST_F(StrellRemoteTest, StopWhileThePasswordRequestIsOpen) {
  server_->Update([](qorvisim::MediaSettings& s) { s.playbackPassword = "2580"; });
  const RecFileInfo file = FirstFile(STRELL_FILE_RECORDING);
  // Outlives the test: the request's thread leaves it after the test ends.
  static struct Dialog {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false, closed = false;
  } dialog;
  // Holds the library's callback inside the password request until the test sets `closed`, as an
  // open dialog would. The wait releases the lock, so the test can see `open` meanwhile.
  auto onMessage = [](int code, void* user) {
    if (code != STRELL_PB_MSG_PASSWORD) return;
    auto* d = static_cast<Dialog*>(user);
    std::unique_lock guard(d->lock);
    d->open = true;
    d->changed.notify_all();
    d->changed.wait(guard, [&] { return d->closed; });
  };
  int handle = 0;
  ASSERT_EQ(STRELL_PBOpenPlayBack(&handle), 0);
  STRELL_PBSetPlayMsgCallBack(handle, &dialog, onMessage);
  ASSERT_EQ(STRELL_PBStartPlayback(handle, &file, 0, 0, 0, 0, nullptr, 0), 0);
  {
    std::unique_lock guard(dialog.lock);
    // The stop below has a meaning only once the callback is inside the request.
    ASSERT_TRUE(dialog.changed.wait_for(guard, std::chrono::seconds(30), [&] { return dialog.open; }));
  }
  // `closed` is set only further down, so a stop that waited for the callback would hang here for
  // good.
  EXPECT_EQ(STRELL_PBStopPlayback(handle), 0) << "returns while the request is open";
  EXPECT_EQ(STRELL_PBClosePlayback(handle), 0);
  {
    std::lock_guard guard(dialog.lock);
    dialog.closed = true;
  }
  // Notified after the lock is released, so the woken callback can take it at once.
  dialog.changed.notify_all();
}

TEST_F(StrellRemoteTest, SpanDownloadThroughAPlaybackHandle) {
  const RecFileInfo file = FirstFile(STRELL_FILE_RECORDING);
  Events events;
  const int handle = OpenPlayback(events);
  const fs::path path = folder_ / "span.grec";
  // Asks for the span from 10000 to 20000 ms of the recording, written to a local file.
  ASSERT_EQ(STRELL_PBStartDown(handle, &file, file.channel, 10000, 20000, 0, path.c_str(), 1), 0);
  ASSERT_TRUE(events.WaitFor([](Events& e) { return e.Has(STRELL_PB_MSG_DOWN_FINISHED); }));
  int ms = 0;
  EXPECT_EQ(STRELL_PBGetDownTime(handle, &ms), 0);
  // The time reached is that of the last picture within the span, so it comes close to 20000 but
  // stays below it.
  EXPECT_GE(ms, 19000);
  EXPECT_LT(ms, 20000);
  STRELL_PBStopDown(handle);
  ClosePlayback(handle);
  const std::string bytes = ReadFile(path);
  EXPECT_GT(bytes.size(), 0u);
  // The explicit length keeps the zero bytes in the expected string, as in the whole-file test.
  EXPECT_EQ(bytes.compare(0, 4, std::string("\0\0\0\1", 4)), 0);
  // Ten seconds are a sixtieth of the recording. A tenth as the limit leaves room for uneven
  // picture sizes and still catches a download of the whole file.
  EXPECT_LT(bytes.size(), static_cast<size_t>(file.fileSize) / 10) << "ten seconds of ten minutes";
}

TEST_F(StrellRemoteTest, TransparentDataRoundTrips) {
  Events events;
  int handle = 0;
  ASSERT_EQ(STRELL_QTOpenQueryTransparent(&handle, "10001"), 0);
  STRELL_QTSetQueryTransparentMsgCB(handle, &events, &OnPlayMessage);
  STRELL_QTSetQueryTransparentDataCB(handle, &events, &OnTranData);
  const std::string long_text(3000, 'x');
  // A short text, bytes outside ASCII and a long one. They are passed as C strings, so none may
  // contain a zero byte.
  for (const std::string& text : {std::string("hello"), std::string("\xC4\xE3\xBA\xC3"), long_text}) {
    EXPECT_EQ(STRELL_QTSendTranData(handle, text.c_str()), 0);
  }
  // Counts whole texts: were the long one handed on in pieces, its comparison below would fail.
  ASSERT_TRUE(events.WaitFor([](Events& e) { return e.texts.size() >= 3; }));
  STRELL_QTStopQueryTransparent(handle);
  EXPECT_EQ(STRELL_QTCloseQueryTransparent(handle), 0);
  // The answers are compared by position, so they also have to come back in the order sent.
  EXPECT_EQ(events.texts[0], "hello");
  EXPECT_EQ(events.texts[1], "\xC4\xE3\xBA\xC3");
  EXPECT_EQ(events.texts[2], long_text) << "split into packets and joined again";

  Events unknown;
  // An unknown device is not refused on opening. What becomes of the text is not checked; the stop
  // and the close follow right after the send, without waiting for an answer.
  ASSERT_EQ(STRELL_QTOpenQueryTransparent(&handle, "99999"), 0);
  STRELL_QTSetQueryTransparentMsgCB(handle, &unknown, &OnPlayMessage);
  STRELL_QTSendTranData(handle, "lost");
  STRELL_QTStopQueryTransparent(handle);
  STRELL_QTCloseQueryTransparent(handle);
}

}  // namespace
