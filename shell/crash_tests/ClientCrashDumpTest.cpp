// The client program itself, started on a private X server and made to fault:
// the dump it leaves in its program folder's "Mdump" shows that the handler
// is installed at start-up.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "XvfbServer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::set<fs::path> DumpFiles(const fs::path& folder) {
  static const std::regex kName(R"(lumbo_\d{4}_\d{2}_\d{2} \d{2}-\d{2}-\d{2}\.dmp)");
  std::set<fs::path> files;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    if (std::regex_match(entry.path().filename().string(), kName)) files.insert(entry.path());
  }
  return files;
}

// Other clients of the suite share the program folder and may leave dumps of
// their own meanwhile: a dump is this client's when its report names its process.
bool IsReportOf(const fs::path& file, pid_t pid) {
  std::ifstream report(file);
  const std::string processLine = "Process: " + std::to_string(pid);
  for (std::string line; std::getline(report, line);) {
    if (line == processLine) return true;
  }
  return false;
}

// A process that has opened a socket (its display connection) runs its main
// function: everything set up before main, the handler among it, is in place.
bool HasOpenedASocket(pid_t pid) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
    if (fs::read_symlink(entry.path(), ignored).string().rfind("socket:", 0) == 0) return true;
  }
  return false;
}

// The program's environment: ours, with its own home, on the private display.
std::vector<std::string> ClientEnvironment(const std::string& home, const std::string& display) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (text.rfind("HOME=", 0) == 0 || text.rfind("DISPLAY=", 0) == 0 || text.rfind("QORVI_DISPLAY=", 0) == 0 ||
        text.rfind("XDG_", 0) == 0) {
      continue;
    }
    environment.push_back(text);
  }
  environment.push_back("HOME=" + home);
  environment.push_back("DISPLAY=" + display);
  environment.push_back("QORVI_DISPLAY=x11");
  return environment;
}

TEST(ClientCrashDump, AFaultOfTheRunningClientLeavesItsDump) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's own signal handling stands between the fault and the handler";
#endif
  if (!XvfbServer::Installed()) GTEST_SKIP() << "no Xvfb";
  const char* programDir = std::getenv("QORVI_PROGRAM_DIR");
  ASSERT_NE(programDir, nullptr);
  const fs::path client = fs::path(programDir) / "QorviClient";
  ASSERT_TRUE(fs::exists(client)) << client;
  XvfbServer display;
  ASSERT_TRUE(display.Running());
  const fs::path home = fs::temp_directory_path() / ("qorvi-crash-home-" + std::to_string(::getpid()));
  fs::create_directories(home);
  const fs::path dumps = fs::path(programDir) / "Mdump";

  std::vector<std::string> environment = ClientEnvironment(home.string(), display.Display());
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string path = client.string();
  char* argv[] = {path.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(0, posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()));

  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool exited = false;
  while (!HasOpenedASocket(pid) && std::chrono::steady_clock::now() < deadline) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_FALSE(exited) << "the client ended before it could be made to fault";
  ASSERT_TRUE(HasOpenedASocket(pid)) << "the client did not reach its display";
  ::kill(pid, SIGSEGV);
  ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;

  std::vector<fs::path> made;
  for (const fs::path& file : DumpFiles(dumps)) {
    if (IsReportOf(file, pid)) made.push_back(file);
  }
  EXPECT_EQ(1u, made.size());
  std::error_code ignored;
  for (const fs::path& file : made) fs::remove(file, ignored);
  fs::remove_all(home, ignored);
}

}  // namespace
