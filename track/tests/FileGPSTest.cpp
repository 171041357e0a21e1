// Local track files: round trip, the old kind, damaged and foreign files, a
// failed write, and the listing of the track folder.
#include <gtest/gtest.h>

#include <afxcmn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FileGPS.h"
#include "LoginInfo.h"
#include "TrackDistance.h"
#include "VehicleTrack.h"
#include "qt/FleetFixture.h"
#include "qw/Profile.h"

namespace {

namespace fs = std::filesystem;

// Runs CFileGPS against real files in a temporary folder of this process. Points and headers are
// built in memory and reach the disk through SaveTrack or as hand-made bytes; LoadTrack then reads
// them back into points taken from the fixture's pool. The login has to be set before BuildFolder,
// because the folder's name comes from the server and the user. Loaded points stay in the fixture
// until ReleaseAll gives them back, which every Load does before it reads again.
_VehicleTrack_S MakePoint(int i, bool valid = true, uint32_t mileage = 0) {
  _VehicleTrack_S point = {};
  std::strcpy(point.szVehiIDNO, "V-4101");
  std::strcpy(point.szDevIDNO, "D-4101");
  point.Gps.Time.SetYear(2026);
  point.Gps.Time.SetMonth(3);
  point.Gps.Time.SetDay(1);
  point.Gps.Time.SetHour(8);
  point.Gps.Time.SetMinute(i / 60);
  point.Gps.Time.SetSecond(i % 60);
  point.Gps.nStatus[0] = valid ? 1 : 0;
  point.Gps.nLongitude = 114000000 + i * 100;
  point.Gps.nLatitude = 22500000 + i * 100;
  point.Gps.uMileage = mileage != 0 ? mileage : 10000 + static_cast<uint32_t>(i) * 15;
  point.nJump = i % 7 == 3;
  point.uDistance = static_cast<uint32_t>(i) * 15;
  return point;
}

// A header as the file keeps it; `marker` of the chosen kind.
std::string Header(const char* marker, size_t markerBytes, const std::string& name, int32_t id) {
  // The header is 60 bytes: marker from 0, name from 16 (at most 40 bytes), id from 56. Whatever
  // is not filled stays zero.
  std::string bytes(60, '\0');
  // markerBytes counts the closing zero too: 14 for the 13 letters of "QorviTrack160", 13 for
  // "QorviTrack01".
  std::memcpy(bytes.data(), marker, markerBytes);
  std::memcpy(bytes.data() + 16, name.data(), std::min<size_t>(name.size(), 40));
  std::memcpy(bytes.data() + 56, &id, 4);
  return bytes;
}

// Only the vehicle IDNO and the Gps block are real; the filler is not zero, so a loader that took
// any other field from the record would show it.
std::string OldRecord(const _VehicleTrack_S& point) {
  std::string record(TrackLibRecord::kSize, '\x5A');
  std::memcpy(record.data() + TrackLibRecord::kVehiIdno, point.szVehiIDNO, 32);
  std::memcpy(record.data() + TrackLibRecord::kGps, &point.Gps, sizeof(point.Gps));
  return record;
}

// The client's folders are written with backslashes.
fs::path LinuxPath(const CString& folder) {
  // The path is handled as wide text, and only the separators change, so that std::filesystem sees
  // folders instead of one long name.
  std::wstring path(folder.GetString());
  for (wchar_t& c : path) {
    if (c == L'\\') c = L'/';
  }
  return fs::path(path);
}

class FileGPSTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("filegps-" + std::to_string(::getpid()));
    // A process number can come round again, so a folder left by an earlier run is emptied first.
    fs::remove_all(root_);
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    CLoginInfo::GetInstance()->SetLogin(L"127.0.0.1", 6616, L"", L"operator");
    files_.BuildFolder();
    folder_ = LinuxPath(files_.GetFolder());
  }
  void TearDown() override {
    // The list holds bare pointers, so the points must go back to the pool by hand.
    ReleaseAll();
    // Settings written behind reach the folder before it goes.
    qw::FlushProfileFiles();
    fs::remove_all(root_);
  }

  // The stream is a temporary and closes at the end of the statement, so the bytes are on file
  // before a Load follows. Writing the same name again replaces the content.
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }

  int Load(const CString& name, CString* vehiName = nullptr, int* id = nullptr) {
    ReleaseAll();
    int fileId = 0;
    CString fileName;
    // Reset to values that are no index, so a test can tell whether the loader set them.
    first_ = last_ = -1;
    gps_ = 0;
    const int result = files_.LoadTrack(name, loaded_, fileId, fileName, pool_, gps_, first_, last_);
    if (vehiName != nullptr) *vehiName = fileName;
    if (id != nullptr) *id = fileId;
    return result;
  }

  void ReleaseAll() {
    for (_VehicleTrack_S* point : loaded_) pool_.Release(point);
    loaded_.clear();
  }

  fs::path root_, folder_;
  CFileGPS files_;
  CObjPool<_VehicleTrack_S> pool_{1024, 4096};
  std::vector<_VehicleTrack_S*> loaded_;
  int gps_ = 0, first_ = -1, last_ = -1;
};

TEST_F(FileGPSTest, TheFolderIsPerServerAndUser) {
  EXPECT_TRUE(fs::is_directory(folder_));
  EXPECT_EQ(folder_.parent_path().filename(), "127.0.0.1-operator");
  // A user name with steps upwards must not move the folder: its grandparent has to stay the one
  // of the ordinary login.
  CLoginInfo::GetInstance()->SetLogin(L"host", 6616, L"", L"..\\..\\up");
  files_.BuildFolder();
  EXPECT_EQ(LinuxPath(files_.GetFolder()).parent_path().parent_path(), folder_.parent_path().parent_path());
}

TEST_F(FileGPSTest, ASavedTrackLoadsBackIdentical) {
  std::vector<_VehicleTrack_S> points;
  // Every eleventh point, from 5 on, is invalid, so both sorts have to survive the round trip.
  for (int i = 0; i < 500; ++i) points.push_back(MakePoint(i, i % 11 != 5));
  std::vector<_VehicleTrack_S*> list;
  for (_VehicleTrack_S& point : points) list.push_back(&point);

  const CString name = L"Bus 41 2026-03-01 00-00-00~2026-03-01 23-59-59.gps";
  ASSERT_TRUE(files_.SaveTrack(4101, L"Bus 41", name, list));
  // 60 bytes of header and 500 points of 160 bytes make 80060.
  EXPECT_EQ(fs::file_size(folder_ / std::wstring(name.GetString())), 60u + 500u * 160u);
  EXPECT_FALSE(files_.SaveTrack(4101, L"Bus 41", name, list)) << "an existing file is never overwritten";
  EXPECT_FALSE(files_.SaveTrack(4101, L"Bus 41", L"empty.gps", {}));
  EXPECT_FALSE(fs::exists(folder_ / "empty.gps"));

  CString vehiName;
  int id = 0;
  ASSERT_EQ(Load(name, &vehiName, &id), 1);
  EXPECT_EQ(vehiName, L"Bus 41");
  EXPECT_EQ(id, 4101);
  ASSERT_EQ(loaded_.size(), points.size());
  // The whole point is compared, nJump and uDistance included. Point 3 carries nJump 1 although
  // the points move only about 15 m a second, so a loader that worked the jumps out anew would
  // fail here.
  for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(std::memcmp(loaded_[i], &points[i], 160), 0) << i;
  // Stored values are taken as they are: no good indexes or mode from the file.
  EXPECT_EQ(first_, -1);
  EXPECT_EQ(last_, -1);
}

TEST_F(FileGPSTest, LongNamesAreCutToFortyBytes) {
  _VehicleTrack_S point = MakePoint(0);
  std::vector<_VehicleTrack_S*> list{&point};
  const CString longName(L'N', 45);
  ASSERT_TRUE(files_.SaveTrack(1, longName, L"long.gps", list));
  std::ifstream in(folder_ / "long.gps", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 220u);
  // The 40 letters fill the field and leave no closing zero. The reader must stop at 40 by itself,
  // or the id that follows at 56 would run into the name.
  EXPECT_EQ(bytes.substr(16, 40), std::string(40, 'N'));
  CString vehiName;
  ASSERT_EQ(Load(L"long.gps", &vehiName), 1);
  EXPECT_EQ(vehiName, CString(L'N', 40));
}

TEST_F(FileGPSTest, ANameThatIsNotAPlainFileNameIsRefused) {
  _VehicleTrack_S point = MakePoint(0);
  std::vector<_VehicleTrack_S*> list{&point};
  // The error code keeps the iterator's constructor from throwing; a folder that can't be opened
  // counts as zero files.
  const auto filesInFolder = [this] {
    std::error_code error;
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder_, error)) count += entry.is_regular_file() ? 1 : 0;
    return count;
  };
  const size_t before = filesInFolder();
  // The length 7 is given because the text holds a zero after the "a"; without it the string would
  // end there and be a plain name.
  const CString names[] = {L"../../x.gps", L"..\\..\\x.gps", L"a/b.gps", L"a\\b.gps", CString(L"a\0b.gps", 7),
                           CString(L'N', 10000) + L".gps"};
  for (const CString& name : names) {
    EXPECT_FALSE(files_.SaveTrack(1, L"bus", name, list)) << CStringA(name.Left(20)).GetString();
  }
  EXPECT_FALSE(fs::exists(folder_ / ".." / ".." / "x.gps"));
  // Counting the files also catches one written under a changed name, such as "a" for the name
  // with the zero inside.
  EXPECT_EQ(filesInFolder(), before);
}

TEST_F(FileGPSTest, AnOldFileIsConvertedWithJumpsAndDistances) {
  // The counters read 5000, 5100 and 5400, a minute apart, and the middle point is invalid.
  const _VehicleTrack_S a = MakePoint(0, true, 5000), b = MakePoint(60, false, 5100), c = MakePoint(120, true, 5400);
  Write("old.gps", Header("QorviTrack01", 13, "Old bus", 77) + OldRecord(a) + OldRecord(b) + OldRecord(c));
  CString vehiName;
  int id = 0;
  ASSERT_EQ(Load(L"old.gps", &vehiName, &id), 1);
  EXPECT_EQ(vehiName, L"Old bus");
  EXPECT_EQ(id, 77);
  ASSERT_EQ(loaded_.size(), 3u);
  EXPECT_STREQ(loaded_[0]->szVehiIDNO, "V-4101");
  // The old record has filler where the device IDNO lies, and the loaded point must have an empty
  // one instead.
  EXPECT_STREQ(loaded_[0]->szDevIDNO, "");
  EXPECT_EQ(loaded_[1]->nJump, 0);
  EXPECT_EQ(loaded_[1]->uDistance, 0u);
  // Measured from the last valid point: 5400 - 5000 = 400. The invalid point's 5100 plays no part.
  EXPECT_EQ(loaded_[2]->uDistance, 400u);
  EXPECT_EQ(std::memcmp(&loaded_[2]->Gps, &c.Gps, sizeof(c.Gps)), 0);
  // For an old file the loader works out the first and last good index itself, unlike for the
  // current kind, where both stay at -1.
  EXPECT_EQ(first_, 0);
  EXPECT_EQ(last_, 2);
}

// A damaged file is refused whole: nothing of it reaches the replay.
TEST_F(FileGPSTest, DamagedAndForeignFilesAreRefused) {
  _VehicleTrack_S points[3] = {MakePoint(0), MakePoint(1), MakePoint(2)};
  const std::string body(reinterpret_cast<const char*>(points), sizeof(points));
  const std::string current = Header("QorviTrack160", 14, "Bus", 5);
  std::string unterminated = body;
  // Offset 160 is the start of the second point; all 32 bytes of its vehicle IDNO are filled, so
  // no zero ends it.
  std::memset(unterminated.data() + 160, 'V', 32);
  std::string unterminatedDevice = body;
  // Offset 2 * 160 + 32 is the device IDNO of the third point, so two sound points come before the
  // damage and must not be kept.
  std::memset(unterminatedDevice.data() + 2 * 160 + 32, 'D', 32);
  const std::string old = Header("QorviTrack01", 13, "Bus", 5) + OldRecord(points[0]);
  // A header alone is a valid track of no points and gives 1, though SaveTrack refuses to write an
  // empty list. "QorviTrack01X" begins with the old marker's letters, so only comparing the
  // closing zero tells them apart.
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    size_t points;
  } cases[] = {
      {"cut inside the fourth point", current + body + std::string(50, '\x11'), 0, 0},
      {"a vehicle IDNO without its zero", current + unterminated, 0, 0},
      {"a device IDNO without its zero", current + unterminatedDevice, 0, 0},
      {"old kind cut inside its second record", old + std::string(100, '\x11'), 0, 0},
      {"old kind whole", old, 1, 1},
      {"whole", current + body, 1, 3},
      {"header only", current, 1, 0},
      {"header cut short", current.substr(0, 59), 0, 0},
      {"empty file", "", 0, 0},
      {"unknown marker", Header("SomethingElse", 14, "Bus", 5) + body, 0, 0},
      {"old marker without its zero", Header("QorviTrack01X", 14, "Bus", 5) + body, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("case.gps", c.bytes);
    EXPECT_EQ(Load(L"case.gps"), c.result);
    EXPECT_EQ(loaded_.size(), c.points);
  }
  EXPECT_EQ(Load(L"no such file.gps"), 0);
}

// A write that fails part-way leaves nothing under the track's name that a
// later load would take for the whole track.
TEST_F(FileGPSTest, AFailedWriteLeavesNoFile) {
  std::vector<_VehicleTrack_S> points;
  for (int i = 0; i < 500; ++i) points.push_back(MakePoint(i));
  std::vector<_VehicleTrack_S*> list;
  for (_VehicleTrack_S& point : points) list.push_back(&point);
  // Passing the file size limit raises SIGXFSZ, which ends the process by default. Ignored, it
  // lets the write fail with an error instead.
  const auto before = ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  rlimit small = limit;
  // Room for the header and ten points, 1660 of the 80060 bytes. Only the soft limit is lowered,
  // so it can be raised again afterwards.
  small.rlim_cur = 60 + 10 * 160;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked later, because the limit holds for the whole process and has to
  // be lifted first.
  const bool saved = files_.SaveTrack(4101, L"Bus 41", L"cut.gps", list);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  ::signal(SIGXFSZ, before);
  EXPECT_FALSE(saved);
  EXPECT_EQ(Load(L"cut.gps"), 0);
  EXPECT_TRUE(loaded_.empty());
  EXPECT_FALSE(fs::exists(folder_ / "cut.gps"));
  EXPECT_FALSE(fs::exists(folder_ / "cut.gps.part"));
  // SaveTrack refuses a name that exists, so anything left by the failed try would block this one.
  ASSERT_TRUE(files_.SaveTrack(4101, L"Bus 41", L"cut.gps", list)) << "the name is free for the next try";
  EXPECT_EQ(Load(L"cut.gps"), 1);
  EXPECT_EQ(loaded_.size(), 500u);
}

TEST_F(FileGPSTest, TheListShowsTheFilesOfKnownDevices) {
  CVehicleBase* vehicle = qt::AddFleetVehicle("Listed bus", {});
  ASSERT_NE(vehicle, nullptr);
  // Relies on ids being handed out in sequence: the one before the next belongs to the vehicle
  // just added, so nothing may take an id in between.
  const int known = qt::NextFleetId() - 1;
  // Each of the other three files differs from this one in a single deciding point: an unknown id,
  // a foreign marker, another extension.
  Write("known.gps", Header("QorviTrack160", 14, "Listed bus", known));
  Write("unknown.gps", Header("QorviTrack160", 14, "Gone", 987654));
  Write("foreign.gps", Header("Whatever", 9, "Bus", known));
  Write("notes.txt", Header("QorviTrack160", 14, "Bus", known));

  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 400, 300), &parent, 1));
  list.InsertColumn(0, L"file", LVCFMT_LEFT, 200);
  list.InsertColumn(1, L"time", LVCFMT_LEFT, 150);
  files_.ListCurrentFolder(&list);
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(list.GetItemText(0, 0), L"known.gps");
  // The time depends on when the test runs, so only the length of "2026-03-01 08:05:09" is
  // checked.
  EXPECT_EQ(list.GetItemText(0, 1).GetLength(), 19);
  EXPECT_EQ(Load(L"unknown.gps"), 1) << "an unlisted file still loads by name";
  parent.DestroyWindow();
}

TEST(FileGPSTimeText, IsDashedDateAndTime) {
  // SYSTEMTIME has the day of the week third, so the 0 is Sunday and the 1 after it is the day.
  // The single digits show the padding.
  SYSTEMTIME time = {2026, 3, 0, 1, 8, 5, 9, 0};
  EXPECT_EQ(CFileGPS::FileTimeToText(time), L"2026-03-01 08:05:09");
}

}  // namespace
