// Live video from the media server that the platform names at login: the
// sim's session and media servers on free ports, with neither the test hook
// nor QORVI_MEDIA_SERVER pointing the library anywhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SimFixture.h"
#include "SimServer.h"
#include "strell.h"
#include "strell_testhook.h"
#include "wirox.h"
#include "wirox_testhook.h"

namespace {

namespace fs = std::filesystem;
// Goes both to the generated users and to the login call, so the two agree.
constexpr const char* kPassword = "Quiet-Harbour-7";

// What one callback target has received so far. The callbacks add to it under the lock while the
// test waits, so it has to stay in scope for as long as it is registered.
struct Seen {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<int> codes;
  int frames = 0;

  // The predicate runs with the lock held: it may read the fields directly but must not lock
  // again. After 30 seconds the result is whatever the predicate says then, so a timeout comes
  // back as false.
  bool WaitFor(const std::function<bool(Seen&)>& pred) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, std::chrono::seconds(30), [&] { return pred(*this); });
  }
};

// Serves the login and the stream alike; the user pointer decides whose list the code goes to.
void OnCode(int code, void* user) {
  auto* seen = static_cast<Seen*>(user);
  std::lock_guard guard(seen->lock);
  seen->codes.push_back(code);
  seen->changed.notify_all();
}

void OnFrame(const char*, int, int, int, int, void* user) {
  auto* seen = static_cast<Seen*>(user);
  std::lock_guard guard(seen->lock);
  ++seen->frames;
  seen->changed.notify_all();
}

class StrellPlatformServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("QORVI_MEDIA_SERVER");
    StrellHookSetServer(nullptr, 0, nullptr, nullptr);
    const char* temp = std::getenv("TEST_TMPDIR");
    // The process id keeps test programs that run at the same time out of each other's folder.
    dir_ = fs::path(temp != nullptr ? temp : fs::temp_directory_path().string()) /
           ("strell-platform-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The folder has just been emptied, so each test starts without pins.
    wiroxhook::SetPinFile((dir_ / "pins").string());

    std::string error;
    ASSERT_TRUE(StartServers("sim", 0, 0, &error)) << error;
    ASSERT_NE(media_->Port(), 6604) << "a free port, not the default one";
  }

  // A session server and its media server with the certificate of `folder`.
  bool StartServers(const std::string& folder, unsigned short port, unsigned short mediaPort, std::string* error) {
    // The old pair goes first, because a caller that passes fixed ports needs them free before the
    // new servers bind.
    sim_.reset();
    media_.reset();
    qorvisim::MediaSettings settings;
    settings.mainWidth = 96;
    settings.mainHeight = 64;
    settings.clipFrames = 10;
    settings.gop = 5;
    // The folder decides the certificate: "sim" given a second time brings back the first one,
    // while "other" gets its own.
    settings.dataDir = (dir_ / folder).string();
    media_ = std::make_unique<qorvisim::MediaServer>(SmallFleet(), settings, "127.0.0.1", mediaPort);
    // Started before the session server is set up, since with port 0 the real port, read below for
    // the login answer, is settled only here.
    if (!media_->Start(error)) return false;
    qorvisim::Fleet fleet = SmallFleet();
    // Only the users are replaced, so that "admin" can log in with kPassword.
    fleet.users = qorvisim::Fleet::Generate(0, 1, kPassword).users;
    qorvisim::SimOptions options;
    options.port = port;
    options.dataDir = settings.dataDir;
    options.settings.pushIntervalMs = 0;
    options.settings.alarmPerMille = 0;
    options.settings.mediaHost = "127.0.0.1";
    options.settings.mediaPort = media_->Port();
    options.mediaPasses = media_->Passes();
    sim_ = std::make_unique<qorvisim::SimServer>(std::move(fleet), std::move(options));
    return sim_->Start(error);
  }

  void TearDown() override {
    WIROX_LogoutDirSvr();
    // One test lowers the delay to 50; without this line that would carry over into the next test.
    wiroxhook::SetReconnectDelay(2000);
    WIROX_RegLoginMsg(nullptr, nullptr);
    sim_.reset();
    media_.reset();
    fs::remove_all(dir_);
  }

  // Logs in to the sim; the session's first answer is a success.
  void LogIn(Seen* login) {
    // Registered before the login call, so that the first answer cannot be missed.
    WIROX_RegLoginMsg(login, OnCode);
    ASSERT_EQ(WIROX_LoginDirSvr("127.0.0.1", sim_->Port(), "", "admin", kPassword, 1), WIROX_OK);
    ASSERT_TRUE(login->WaitFor([](Seen& s) { return !s.codes.empty(); }));
    ASSERT_EQ(login->codes.front(), WIROX_LOGIN_SUCCESS);
  }

  // Starts device 10001's first channel into `stream`; the stream's handle.
  static int StartStream(Seen* stream) {
    // Zero stands for no stream. The result of the open call is not looked at; a handle still at
    // zero tells of the failure.
    int handle = 0;
    STRELL_OpenRealPlay("10001", 0, 0, 0, 1, &handle);
    if (handle == 0) return 0;
    // Both callbacks are in place before the start, so the first code and the first frames are
    // recorded.
    STRELL_SetRealMsgCallBack(handle, stream, OnCode);
    STRELL_SetRealDataCallBack(handle, stream, OnFrame);
    STRELL_StartRealPlay(handle, 0, 0);
    return handle;
  }

  fs::path dir_;
  // Declared before sim_ and so destroyed after it, the order that TearDown follows too.
  std::unique_ptr<qorvisim::MediaServer> media_;
  std::unique_ptr<qorvisim::SimServer> sim_;
};

TEST_F(StrellPlatformServerTest, LiveVideoComesFromTheMediaServerTheLoginNamed) {
  Seen login;
  ASSERT_NO_FATAL_FAILURE(LogIn(&login));

  Seen stream;
  const int handle = StartStream(&stream);
  ASSERT_NE(handle, 0);
  // A last code other than RUNNING also ends the wait, so a failed stream shows at once and not
  // after 30 seconds. The checks on the first code and the frame count below then tell the two
  // endings apart.
  const bool playing = stream.WaitFor([](Seen& s) {
    return s.frames >= 2 || (!s.codes.empty() && s.codes.back() != STRELL_REAL_MSG_RUNNING);
  });
  // Detached before the fatal assertions: one of them failing returns from the test and destroys
  // `stream`.
  STRELL_SetRealMsgCallBack(handle, nullptr, nullptr);
  STRELL_SetRealDataCallBack(handle, nullptr, nullptr);
  STRELL_StopRealPlay(handle);
  STRELL_CloseRealPlay(handle);
  ASSERT_TRUE(playing);
  std::lock_guard guard(stream.lock);
  ASSERT_FALSE(stream.codes.empty());
  EXPECT_EQ(stream.codes.front(), STRELL_REAL_MSG_RUNNING);
  EXPECT_GE(stream.frames, 2);
}

// The servers are replaced by others with another certificate on the same
// ports: the session refuses them, and nothing of theirs plays under the
// stream; when the pinned servers answer again, the session logs in again
// and the stream runs.
TEST_F(StrellPlatformServerTest, NothingPlaysFromAServerTheSessionRefusedAndThePinnedOneComesBack) {
  wiroxhook::SetReconnectDelay(50);
  Seen login;
  ASSERT_NO_FATAL_FAILURE(LogIn(&login));
  Seen stream;
  const int handle = StartStream(&stream);
  ASSERT_NE(handle, 0);
  ASSERT_TRUE(stream.WaitFor([](Seen& s) { return s.frames >= 2; }));

  // Read now, because StartServers destroys both servers before it makes the new ones.
  const unsigned short port = sim_->Port(), mediaPort = media_->Port();
  std::string error;
  ASSERT_TRUE(StartServers("other", port, mediaPort, &error)) << error;
  ASSERT_TRUE(login.WaitFor([](Seen& s) { return s.codes.back() == WIROX_LOGIN_NET_FAILED; }));
  ASSERT_TRUE(stream.WaitFor([](Seen& s) { return s.codes.back() == STRELL_REAL_MSG_LOST; }));
  // Counted once the loss is reported; both the silence and the recovery below are measured from
  // this number.
  int framesBefore = 0;
  {
    std::lock_guard guard(stream.lock);
    framesBefore = stream.frames;
  }
  // Time for repeated attempts at the refused server; a stream wrongly started there would raise
  // the count.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  {
    std::lock_guard guard(stream.lock);
    EXPECT_EQ(stream.frames, framesBefore) << "frames of a server the session refused";
    EXPECT_EQ(stream.codes.back(), STRELL_REAL_MSG_LOST);
  }
  // The server's side of the same check: frames dropped by the library would still leave a stream
  // open here.
  EXPECT_EQ(media_->OpenStreams(), 0);

  ASSERT_TRUE(StartServers("sim", port, mediaPort, &error)) << error;
  EXPECT_TRUE(login.WaitFor([](Seen& s) { return s.codes.back() == WIROX_LOGIN_SUCCESS; }));
  // Two frames beyond the old count, so that those from before the replacement cannot satisfy the
  // wait.
  EXPECT_TRUE(stream.WaitFor([&](Seen& s) {
    return s.codes.back() == STRELL_REAL_MSG_RUNNING && s.frames >= framesBefore + 2;
  }));
  STRELL_SetRealMsgCallBack(handle, nullptr, nullptr);
  STRELL_SetRealDataCallBack(handle, nullptr, nullptr);
  STRELL_StopRealPlay(handle);
  STRELL_CloseRealPlay(handle);
}

}  // namespace
