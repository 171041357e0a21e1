/*
 * Runs a private Xvfb as a child process and learns its display number through a pipe, so no
 * number has to be picked beforehand. The constructor spawns the child, closes its own write end
 * and then waits for the number; the destructor stops and reaps the child. A failure on the way
 * throws nothing and leaves the display string empty, which Running() reports as false.
 */
#include "XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr int kStartTimeoutMs = 10000;

// Xvfb writes the display number to the descriptor once it accepts clients.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  pollfd waiting{fd, POLLIN, 0};
  // The number may come in pieces, so chunks are gathered until a newline: "1" and then "2\n" give
  // "12".
  while (poll(&waiting, 1, kStartTimeoutMs) > 0) {
    char chunk[16];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    number.append(chunk, static_cast<size_t>(got));
    if (number.find('\n') != std::string::npos) return number.substr(0, number.find('\n'));
  }
  return {};
}

}  // namespace

bool XvfbServer::Installed() { return access(kXvfb, X_OK) == 0; }

XvfbServer::XvfbServer() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's copy of the write end must survive exec: dup it onto a fixed number.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  const std::string fd = "3";
  const char* argv[] = {kXvfb, "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr};
  const bool spawned =
      posix_spawn(&pid_, kXvfb, &actions, nullptr, const_cast<char* const*>(argv), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // With this copy closed, a child that dies early gives end of file at once instead of a full
  // timeout.
  close(fds[1]);
  if (!spawned) pid_ = -1;
  const std::string number = spawned ? ReadDisplayNumber(fds[0]) : std::string();
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}
