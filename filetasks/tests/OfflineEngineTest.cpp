// The offline-file engine against the sim: a file uploaded with its
// description and assigned to devices; failures told with their texts; the
// interval timer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CodeText.h"
#include "Language.h"
#include "OflFileRecords.h"
#include "qt/FleetFixture.h"
#include "qt/Pump.h"
#include "qt/SimLogin.h"
#include "xOffLineFileAssigner.h"
#include "xOffLineFileUploader.h"
#include "xTimerNotifier.h"
#include "wirox.h"

namespace {

// Drives the upload and assignment notifiers and the interval timer through a real message loop,
// since their reports arrive as queued messages. A test logs in to the sim, binds an Events
// recorder to a notifier, starts a request and pumps until the expected report is seen, then
// compares the whole list of events. The id that an upload leaves in m_nDestFileId is what the
// assigner needs to hand the file to devices. The fixture supplies the English texts and a scratch
// folder; the timer test needs no login.
class OfflineEngineTest : public qt::MainWindowFixture {
 protected:
  OfflineEngineTest() : qt::MainWindowFixture(REAL_CLOCK) {}
  void SetUp() override {
    qt::MainWindowFixture::SetUp();
    // A fatal assertion in SetUp keeps gtest from running the test body, so no test compares texts
    // without the language file loaded.
    const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr);
    CLanguage::GetInstance()->SetLangFile(CString(programDir) + L"/Language/english");
    // The process id keeps two runs on the same machine from sharing, and deleting, one another's
    // files.
    dir_ = std::filesystem::temp_directory_path() / ("qorvi-offline-engine-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // The overload taking an error code does not throw, so a folder that cannot be removed does
    // not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    qt::MainWindowFixture::TearDown();
  }
  std::filesystem::path WriteFile(const char* name, size_t size) {
    const std::filesystem::path path = dir_ / name;
    std::ofstream out(path, std::ios::binary);
    // The cast keeps the low eight bits, so byte 37 holds 259 - 256 = 3. The pattern repeats every
    // 256 bytes.
    for (size_t i = 0; i < size; ++i) out.put(static_cast<char>(i * 7));
    return path;
  }
  static OflFileInfo Description(const char* name, int type) {
    OflFileInfo info{};
    // The struct was zeroed above and the copy stops one short of the field, so even a name that
    // is too long stays terminated.
    std::strncpy(info.szName, name, sizeof(info.szName) - 1);
    info.nFileType = type;
    std::strcpy(info.szVersion, "v2026.12.15,area");
    return info;
  }
  // Every event of a notifier, in order.
  struct Events {
    std::vector<std::string> seen;
    // The callbacks capture this recorder by address: it must neither move nor be copied while the
    // notifier can still report. Binding again replaces nothing in seen, so a test that reuses a
    // recorder clears the list itself.
    void Bind(xCallBackNotifierBase& notifier) {
      notifier.SetDoneCallback([this](void*) { seen.push_back("success"); });
      notifier.SetFailureCallback([this](void*, const CString& text) { seen.push_back("error"); error = text; });
      notifier.SetProgressCallback([this](void*, int p) { seen.push_back("progress " + std::to_string(p)); });
      notifier.SetStopCallback([this](void*) { seen.push_back("stop"); });
    }
    CString error;
  };
  std::filesystem::path dir_;
};

TEST_F(OfflineEngineTest, AnUploadedFileIsAssignedToDevices) {
  qt::SimLogin login("offline-engine", 2, 71);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  xOffLineFileUploader uploader;
  Events upload;
  upload.Bind(uploader);
  const OflFileInfo info = Description("a.par", OFL_FILE_DEV_PARAM);
  ASSERT_TRUE(uploader.Start(CStringW(WriteFile("a.par", 300000).wstring().c_str()), &info));
  // Waits for the last event to be the success, not just for the first event, because a progress
  // report comes before it.
  ASSERT_TRUE(qt::PumpUntil([&] { return !upload.seen.empty() && upload.seen.back() == "success"; }, 20000));
  // Progress reports closer than three seconds are dropped; the end says 100.
  EXPECT_EQ((std::vector<std::string>{"progress 100", "success"}), upload.seen);
  EXPECT_GT(uploader.m_nDestFileId, 0);
  EXPECT_EQ(LangText(40102), uploader.GetResult());
  EXPECT_TRUE(uploader.IsOpen()) << "the owner closes a finished upload";

  xOffLineFileAssigner assigner;
  Events assign;
  assign.Bind(assigner);
  int finished = 0;
  // The finished callback comes on top of the success or failure one: each case below expects
  // exactly one call, whichever way the request ends.
  assigner.SetFinishedCallback([&](void*) { ++finished; });
  // One case that works and two refusals: a known device with a file id the sim does not hold, and
  // an unknown device with a real file. No case expects progress events.
  const struct {
    std::vector<std::string> idnos;
    int fileId;
    int succeeded;
    std::vector<std::string> seen;
  } cases[] = {
      {{login.GetFleet().vehicles[0].devices[0].idno, login.GetFleet().vehicles[1].devices[0].idno},
       uploader.m_nDestFileId, 1, {"success"}},
      {{login.GetFleet().vehicles[0].devices[0].idno}, 987654, 0, {"error"}},
      {{"NO-SUCH-DEVICE"}, uploader.m_nDestFileId, 0, {"error"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileId);
    assign.seen.clear();
    finished = 0;
    // Start takes the device ids as one block of 32-byte slots, so the second id begins at byte
    // 32. Copying at most 31 bytes into zeroed slots leaves each id terminated.
    std::vector<char> slots(32 * c.idnos.size(), 0);
    for (size_t i = 0; i < c.idnos.size(); ++i) std::strncpy(&slots[32 * i], c.idnos[i].c_str(), 31);
    ASSERT_TRUE(assigner.Start(slots.data(), static_cast<int>(c.idnos.size()), c.fileId, OFL_FILE_DEV_PARAM));
    ASSERT_TRUE(qt::PumpUntil([&] { return finished > 0; }, 10000));
    // Lets reports still in the queue arrive, so that a second finish or a stray event would show
    // in the checks.
    qt::PumpUntilIdle();
    EXPECT_EQ(1, finished);
    EXPECT_EQ(c.succeeded, assigner.m_bSucceeded);
    EXPECT_EQ(c.seen, assign.seen);
    if (c.succeeded) {
      EXPECT_EQ(LangText(69514), assigner.GetResult());
    } else {
      // The failure text is the general message followed by the text of error code 2; both refused
      // cases end with that same code.
      EXPECT_EQ(LangText(69515) + GetErrorCodeText(2), assigner.GetResult());
      EXPECT_FALSE(assigner.IsOpen()) << "a failure closes the request";
    }
    // A success leaves the request open, so it is closed here before the same assigner starts the
    // next case.
    assigner.Close();
  }
  uploader.Close();
  EXPECT_FALSE(uploader.IsOpen());
}

TEST_F(OfflineEngineTest, AFailedOrStoppedUploadIsToldOnce) {
  qt::SimLogin login("offline-failed", 1, 72);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  xOffLineFileUploader uploader;
  Events events;
  events.Bind(uploader);
  const OflFileInfo info = Description("missing.par", OFL_FILE_DEV_PARAM);
  // Start may turn the missing file down at once or accept it and report later. Both are allowed;
  // only the second has events to check.
  if (uploader.Start(CStringW((dir_ / "missing.par").wstring().c_str()), &info)) {
    ASSERT_TRUE(qt::PumpUntil([&] { return !events.seen.empty(); }, 10000));
    EXPECT_EQ((std::vector<std::string>{"error"}), events.seen);
    // Find gives the position of the match, so 0 means the text begins with the message and may
    // carry a reason after it.
    EXPECT_EQ(0, events.error.Find(LangText(40103)));
    EXPECT_FALSE(uploader.IsOpen());
  }
  // A stop with notification closes the upload and tells the owner; a
  // report reaching a closed upload is ignored.
  events.seen.clear();
  ASSERT_TRUE(uploader.Start(CStringW(WriteFile("b.par", 1000).wstring().c_str()), &info));
  uploader.Stop(true);
  EXPECT_FALSE(uploader.IsOpen());
  // Posted by hand after the close, so it reaches an upload that is no longer open. If it were
  // handled, a success or error would follow the stop in the list.
  uploader.PostNotify(xOffLineFileUploader::kUploadFinished, 0);
  qt::PumpUntilIdle();
  EXPECT_EQ((std::vector<std::string>{"stop"}), events.seen);
}

// A stop may come while the library's last report of the request waits in
// the queue; the next request of the same notifier must not take it as its own.
TEST_F(OfflineEngineTest, AReportQueuedBeforeAStopIsNotTakenByTheNextRequest) {
  qt::SimLogin login("offline-stale", 1, 73);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  char unknown[32] = "NO-SUCH-DEVICE";
  xOffLineFileAssigner assigner;
  Events assign;
  assign.Bind(assigner);
  int finished = 0;
  assigner.SetFinishedCallback([&](void*) { ++finished; });
  // The device is unknown, so the honest answer to either request is an error. A success in the
  // list could only come from the report posted by hand below.
  ASSERT_TRUE(assigner.Start(unknown, 1, 1, OFL_FILE_DEV_PARAM));
  // Puts the report in the queue without pumping, so it is still waiting when the request is
  // stopped and the next one begins.
  assigner.PostNotify(WIROX_CMD_SUCCESS, 0);
  assigner.Stop(false);
  ASSERT_TRUE(assigner.Start(unknown, 1, 1, OFL_FILE_DEV_PARAM));
  ASSERT_TRUE(qt::PumpUntil([&] { return finished > 0; }, 10000));
  qt::PumpUntilIdle();
  EXPECT_EQ((std::vector<std::string>{"error"}), assign.seen);
  EXPECT_EQ(1, finished);

  xOffLineFileUploader uploader;
  Events upload;
  upload.Bind(uploader);
  const OflFileInfo info = Description("c.par", OFL_FILE_DEV_PARAM);
  const CStringW path(WriteFile("c.par", 1000).wstring().c_str());
  ASSERT_TRUE(uploader.Start(path, &info));
  // The same race for an upload. Taken by the second request, this report would end it before its
  // own progress and before its file had an id.
  uploader.PostNotify(xOffLineFileUploader::kUploadFinished, 0);
  uploader.Stop(false);
  ASSERT_TRUE(uploader.Start(path, &info));
  ASSERT_TRUE(qt::PumpUntil([&] { return !upload.seen.empty() && upload.seen.back() == "success"; }, 20000));
  qt::PumpUntilIdle();
  EXPECT_EQ((std::vector<std::string>{"progress 100", "success"}), upload.seen);
  EXPECT_GT(uploader.m_nDestFileId, 0) << "the server's id of this upload's file";
  uploader.Close();
}

// An upload is done only once the server has given its file an id: an end
// told without one is a failure, and no device is given file 0.
TEST_F(OfflineEngineTest, AnUploadEndWithoutTheServersFileIdIsAFailure) {
  qt::SimLogin login("offline-no-id", 1, 74);
  std::string error;
  ASSERT_TRUE(login.Start(&error)) << error;
  // Makes the sim answer the upload with a storage error, so no file id comes back.
  login.Sim().Update([](qorvisim::SimSettings& s) { s.uploadResult = WIROX_RESULT_STORAGE; });
  xOffLineFileUploader uploader;
  Events events;
  events.Bind(uploader);
  const OflFileInfo info = Description("d.par", OFL_FILE_DEV_PARAM);
  ASSERT_TRUE(uploader.Start(CStringW(WriteFile("d.par", 1000).wstring().c_str()), &info));
  // Says the upload is finished while m_nDestFileId is still 0. Together with the sim's own
  // refusal this gives two possible endings, of which the owner must hear just one.
  uploader.PostNotify(xOffLineFileUploader::kUploadFinished, 0);
  ASSERT_TRUE(qt::PumpUntil([&] { return !events.seen.empty(); }, 10000));
  qt::PumpUntilIdle();
  EXPECT_EQ((std::vector<std::string>{"error"}), events.seen);
  EXPECT_EQ(0, events.error.Find(LangText(40103)));
  EXPECT_EQ(0, uploader.m_nDestFileId);
  EXPECT_FALSE(uploader.IsOpen());
}

TEST_F(OfflineEngineTest, TheTimerTicksOnlyWhileEnabled) {
  xTimerNotifier timer;
  timer.m_nInterval = 20;
  int ticks = 0;
  timer.SetTimerCallback([&](xTimerNotifier* sender) {
    EXPECT_EQ(&timer, sender);
    ++ticks;
  });
  timer.Enable(true);
  // The second call checks that enabling a running timer is harmless; the pair of Enable(false)
  // calls below does the same for a stopped one.
  timer.Enable(true);
  EXPECT_TRUE(timer.IsRunning());
  ASSERT_TRUE(qt::PumpUntil([&] { return ticks >= 3; }, 5000));
  timer.Enable(false);
  timer.Enable(false);
  EXPECT_FALSE(timer.IsRunning());
  // Delivers ticks queued before the timer was disabled, so that they are counted before the
  // snapshot and not mistaken for later ones.
  qt::PumpUntilIdle();
  const int stopped = ticks;
  // The condition is never met, so the loop is pumped until the timeout, long enough for a timer
  // still running to tick again.
  qt::PumpUntil([] { return false; }, 100);
  EXPECT_EQ(stopped, ticks);
}

}  // namespace
