// Request lines as a client of the sim's media server may send them (the
// opening line and any control lines after it), over a loopback TLS
// connection closed for sending after the input: whatever comes back opens
// with one JSON answer line. An opening line that names no token gets the
// token of a live session, so the requests behind the check are reached; one
// that names its own is checked as it stands. A stream is read for a few frames after its
// answer and closed, so that the server's own pace does not set the
// fuzzer's.
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "MediaServer.h"

namespace {

constexpr int kReadMs = 100;
constexpr int kAfterAnswerMs = 15;
constexpr size_t kReadBytes = 64 * 1024;
constexpr const char* kToken = "fuzz";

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
    media->Passes()->Grant(kToken, 0);
    return media;
  }();
  return *server;
}

// libFuzzer's timer signal, once a second, cuts blocking calls short: a connect it
// interrupted goes on by itself, and a handshake it interrupted is taken up again.
bool Connected(int fd) {
  if (errno != EINTR) return false;
  pollfd entry{fd, POLLOUT, 0};
  while (::poll(&entry, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  int error = 0;
  socklen_t length = sizeof(error);
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return false;
  errno = error;
  return error == 0;
}

int Connect(unsigned short port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (fd < 0 || (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 && !Connected(fd))) {
    std::fprintf(stderr, "cannot reach the media server on port %u: %s\n", port, std::strerror(errno));
    std::abort();
  }
  return fd;
}

bool Handshake(SSL* ssl) {
  for (;;) {
    const int connected = SSL_connect(ssl);
    if (connected == 1) return true;
    const int reason = SSL_get_error(ssl, connected);
    if ((reason != SSL_ERROR_WANT_READ && reason != SSL_ERROR_WANT_WRITE) || errno != EINTR) {
      std::fprintf(stderr, "no TLS session with the media server: SSL error %d, %s\n", reason, std::strerror(errno));
      return false;
    }
  }
}

SSL_CTX* Context() {
  static SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  return context;
}

std::string WithSessionToken(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  const std::string first = input.substr(0, input.find('\n'));
  if (input.empty() || input[0] != '{' || first.find("\"token\"") != std::string::npos) return input;
  return std::string("{\"token\":\"") + kToken + "\"" + (input.size() > 1 && input[1] != '}' ? "," : "") + input.substr(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = Connect(Server().Port());
  SSL* ssl = SSL_new(Context());
  if (ssl == nullptr || SSL_set_fd(ssl, fd) != 1 || !Handshake(ssl)) std::abort();
  const std::string input = WithSessionToken(data, size);
  if (!input.empty()) SSL_write(ssl, input.data(), static_cast<int>(input.size()));
  SSL_shutdown(ssl);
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
    const int got = SSL_read(ssl, buffer, sizeof(buffer));
    if (got <= 0) break;
    reply.append(buffer, static_cast<size_t>(got));
  }
  SSL_free(ssl);
  ::close(fd);
  if (!reply.empty() && reply[0] != '{') __builtin_trap();
  return 0;
}
