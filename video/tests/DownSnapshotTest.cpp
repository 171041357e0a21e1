// Remote snapshots against an in-process media server of the sim: the codes
// the library reports, pictures written block by block, and a series whose
// every picture arrives although one of them is lost on the way.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DownSnapshot.h"
#include "DownSnapshotMultiple.h"
#include "RecordRecvFixture.h"
#include "qt/MessageRecorder.h"

namespace {

// Returns an empty string both for a file that cannot be opened and for an empty one. IsWholeJpeg
// refuses such a result by its length, so a missing picture fails the check.
std::string ReadWholeFile(const wchar_t* path) {
  std::string bytes;
  FILE* file = _wfopen(path, L"rb");
  if (file == nullptr) return bytes;
  char buffer[4096];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  fclose(file);
  return bytes;
}

// Checks only that the bytes start with FF D8 and end with FF D9, the JPEG start and end markers;
// what lies between is not decoded. The length test comes first because size() - 2 would wrap
// around on a shorter string and make compare throw.
bool IsWholeJpeg(const std::string& bytes) {
  return bytes.size() > 4 && bytes.compare(0, 2, "\xFF\xD8") == 0 && bytes.compare(bytes.size() - 2, 2, "\xFF\xD9") == 0;
}

class DownSnapshotTest : public recordtest::RecordRecvFixture {
 protected:
  // Pumps before reading, so that notices still waiting in the queue are recorded and an empty
  // result means that none was sent.
  std::vector<qt::RecordedMessage> Outcomes(UINT message) {
    qt::PumpUntilIdle();
    return recorder_.MessagesOf(message);
  }

  qt::MessageRecorder recorder_;
};

// When reported is false, wParam and lParam are not compared.
struct CodeCase {
  int code;
  bool reported;
  WPARAM wParam;
  LPARAM lParam;
};

// Feeds each code straight into DoRealMsgCB without starting a download. Codes 0, -5 and -7 send
// nothing, -12 arrives as outcome 3 with lParam 0, and -9, -15 and 1 arrive as outcome 1 with the
// code itself in lParam.
TEST_F(DownSnapshotTest, LibraryCodesReachTheOwnerAsOutcomes) {
  const CodeCase cases[] = {
      {0, false, 0, 0},        {-5, false, 0, 0},    {-7, false, 0, 0},
      {-12, true, 3, 0},       {-9, true, 1, -9},    {-15, true, 1, -15},
      {1, true, 1, 1},
  };
  CDownSnapshot single;
  CDownSnapshotMultiple series;
  single.SetNotify(recorder_.hwnd(), WM_SNAPSHOT_DONE);
  series.SetNotify(recorder_.hwnd(), WM_SNAPSHOT_MULTIPLE_RESULT);
  for (const CodeCase& c : cases) {
    // The casts give both pointers the one type the initializer list needs, so a single loop
    // covers the single snapshot and the series.
    for (CDownObject* object : {static_cast<CDownObject*>(&single), static_cast<CDownObject*>(&series)}) {
      recorder_.Clear();
      object->DoRealMsgCB(c.code);
      const auto got = Outcomes(object == &single ? WM_SNAPSHOT_DONE : WM_SNAPSHOT_MULTIPLE_RESULT);
      // Has to stop the test on a mismatch, because got[0] is read below.
      ASSERT_EQ(got.size(), c.reported ? 1u : 0u) << "code " << c.code;
      if (!c.reported) continue;
      EXPECT_EQ(got[0].wParam, c.wParam) << "code " << c.code;
      EXPECT_EQ(got[0].lParam, c.lParam) << "code " << c.code;
    }
  }
  recorder_.Clear();
  // Outcome 2 is not passed on to the owner.
  single.Notify(2, 7);
  EXPECT_TRUE(Outcomes(WM_SNAPSHOT_DONE).empty());
  EXPECT_TRUE(single.IsIdle());
  EXPECT_TRUE(series.IsIdle());
}

struct Block {
  int offset;
  std::string bytes;
};

struct BlocksCase {
  std::vector<Block> blocks;
  std::string file;
};

TEST_F(DownSnapshotTest, BlocksLandAtTheirOffsetsWithZerosInGaps) {
  // The strings with zeros inside are given an explicit length, since construction from a plain
  // literal would stop at the first zero.
  const BlocksCase cases[] = {
      {{{0, "ABCD"}, {4, "EFGH"}}, "ABCDEFGH"},
      {{{4, "EFGH"}, {0, "ABCD"}}, "ABCDEFGH"},
      {{{0, "AB"}, {6, "GH"}}, std::string("AB\0\0\0\0GH", 8)},
      // A block beyond the end after one written before earlier bytes: what
      // lies between stays.
      {{{4, "EF"}, {0, "AB"}, {8, "IJ"}}, std::string("AB\0\0EF\0\0IJ", 10)},
      {{{0, "ABCD"}, {1, "x"}}, "AxCD"},
  };
  const std::wstring path = (scene_.Root() / "blocks.jpg").wstring();
  // The cases share one path, so each also shows that Start empties the file: the last expects the
  // four bytes "AxCD" although the one before left ten.
  for (const BlocksCase& c : cases) {
    {
      // An unknown device: the start fails, the emptied file stays open.
      CDownSnapshot snapshot;
      snapshot.SetNotify(recorder_.hwnd(), WM_SNAPSHOT_DONE);
      snapshot.SetDownFileName(path.c_str());
      snapshot.SetDevice(-77, 0);
      EXPECT_FALSE(snapshot.Start());
      for (const Block& block : c.blocks) {
        snapshot.OnData(block.bytes.data(), static_cast<int>(block.bytes.size()), block.offset);
      }
    }
    // Read after the inner scope has destroyed the snapshot that held the file open.
    EXPECT_EQ(ReadWholeFile(path.c_str()), c.file);
  }
  // The recorder is not cleared between cases, so the failed starts add up to one notice per case.
  const auto failures = Outcomes(WM_SNAPSHOT_DONE);
  ASSERT_EQ(failures.size(), std::size(cases));
  EXPECT_EQ(failures[0].wParam, 1u);
}

TEST_F(DownSnapshotTest, OneSnapshotWritesTheDevicesPicture) {
  CVehicleBase* van = AddVan("Snap van");
  StartServer({van});
  CDownSnapshot snapshot;
  const std::wstring path = (scene_.Root() / "one.jpg").wstring();
  snapshot.SetDownFileName(path.c_str());
  snapshot.SetDevice(van->GetId(), 1);
  snapshot.SetNotify(recorder_.hwnd(), WM_SNAPSHOT_DONE);
  ASSERT_TRUE(snapshot.Start());
  EXPECT_FALSE(snapshot.IsIdle());
  // A second Start is refused while the first download is running.
  EXPECT_FALSE(snapshot.Start());
  ASSERT_TRUE(recordtest::PumpUntil([&] { return recorder_.Count(WM_SNAPSHOT_DONE) > 0; }));
  const auto outcome = recorder_.MessagesOf(WM_SNAPSHOT_DONE);
  EXPECT_EQ(outcome[0].wParam, 3u);
  // Stop still succeeds once after the finished notice and is what makes the object idle; the next
  // Stop finds nothing to end and returns false.
  EXPECT_TRUE(snapshot.Stop());
  EXPECT_TRUE(snapshot.IsIdle());
  EXPECT_FALSE(snapshot.Stop());
  EXPECT_TRUE(IsWholeJpeg(ReadWholeFile(path.c_str())));
}

// Three pictures a second apart. While the owner handles the second
// picture's notice the library reports a lost picture: the series goes on.
TEST_F(DownSnapshotTest, ASeriesDownloadsEveryPictureEvenWhenOneIsLost) {
  CVehicleBase* van = AddVan("Series van");
  StartServer({van});
  CDownSnapshotMultiple series;
  series.SetDevice(van->GetId(), 0);
  series.SetTimes(0, 2000, 1000);
  series.SetNotify(recorder_.hwnd(), WM_SNAPSHOT_MULTIPLE_RESULT);
  std::vector<std::wstring> notices;
  std::vector<std::string> pictures;
  // A notice carries the path of the picture completed before it, so the first path is empty and
  // the second and third name finished files, which are read on the spot.
  recorder_.SetHandler([&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_SNAPSHOT_MULTIPLE_RESULT || wParam != SNAPSHOT_PICTURE_READY) return std::nullopt;
    const auto* path = reinterpret_cast<const wchar_t*>(lParam);
    notices.emplace_back(path);
    if (path[0] != L'\0') pictures.push_back(ReadWholeFile(path));
    if (notices.size() == 2) series.DoRealMsgCB(-7);
    return 0;
  });
  ASSERT_TRUE(series.Start());
  // Waits for any outcome other than a picture notice, so a failure also ends the wait and then
  // shows up in the list compared below.
  ASSERT_TRUE(recordtest::PumpUntil([&] {
    for (const auto& m : recorder_.MessagesOf(WM_SNAPSHOT_MULTIPLE_RESULT)) {
      if (m.wParam != SNAPSHOT_PICTURE_READY) return true;
    }
    return false;
  }));
  std::vector<WPARAM> outcomes;
  for (const auto& m : recorder_.MessagesOf(WM_SNAPSHOT_MULTIPLE_RESULT)) outcomes.push_back(m.wParam);
  EXPECT_EQ(outcomes, (std::vector<WPARAM>{5, 5, 5, 3}));
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices[0], L"");
  EXPECT_NE(notices[1], notices[2]);
  // No later notice names the last picture; its path comes from the series itself, and its file is
  // read only after Stop.
  const std::wstring last = series.GetDownFileName();
  EXPECT_NE(last, notices[2]);
  EXPECT_TRUE(series.Stop());
  pictures.push_back(ReadWholeFile(last.c_str()));
  ASSERT_EQ(pictures.size(), 3u);
  for (const std::string& picture : pictures) EXPECT_TRUE(IsWholeJpeg(picture));
  for (const std::wstring& path : {notices[1], notices[2], last}) _wremove(path.c_str());
}

}  // namespace
