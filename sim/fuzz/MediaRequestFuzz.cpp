// Request lines as a client of the sim's media server may send them (the
// opening line and any control lines after it), over a loopback connection
// whose sending side is closed after the input: whatever comes back opens
// with one JSON answer line. A stream is read for a few frames after its
// answer and closed, so that the server's own pace does not set the
// fuzzer's.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "MediaServer.h"

namespace {

constexpr int kReadMs = 100;
constexpr int kAfterAnswerMs = 15;
constexpr size_t kReadBytes = 64 * 1024;

qorvisim::MediaServer& Server() {
  static qorvisim::MediaServer* server = [] {
    qorvisim::MediaSettings settings;
    settings.mainWidth = settings.subWidth = 64;
    settings.mainHeight = settings.subHeight = 48;
    settings.fps = 200;  // a frame every 5 ms: controls act within the read
    settings.clipFrames = 5;
    settings.gop = 5;
    settings.archiveDays = 1;
    auto* media = new qorvisim::MediaServer(qorvisim::Fleet::Generate(2, 1, ""), settings);
    std::string error;
    if (!media->Start(&error)) std::abort();
    return media;
  }();
  return *server;
}

int Connect(unsigned short port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) std::abort();
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = Connect(Server().Port());
  ::send(fd, data, size, MSG_NOSIGNAL);
  ::shutdown(fd, SHUT_WR);
  std::string reply;
  char buffer[4096];
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadMs);
  bool answered = false;
  while (reply.size() < kReadBytes) {
    if (!answered && reply.find('\n') != std::string::npos) {
      answered = true;
      until = std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(kAfterAnswerMs));
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd entry{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) != 1) break;
    const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
    if (got <= 0) break;
    reply.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  if (!reply.empty() && reply[0] != '{') __builtin_trap();
  return 0;
}
