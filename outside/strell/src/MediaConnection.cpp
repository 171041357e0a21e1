#include "MediaConnection.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace strell {
namespace {
constexpr size_t kMaxLine = 64 * 1024;
}

MediaConnection::MediaConnection() : wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

MediaConnection::~MediaConnection() {
  Close();
  if (wake_ >= 0) ::close(wake_);
}

void MediaConnection::Close() {
  std::lock_guard lock(sendLock_);
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  pending_.clear();
}

void MediaConnection::Wake() {
  woken_ = true;
  const uint64_t one = 1;
  if (wake_ >= 0) (void)!::write(wake_, &one, sizeof(one));
}

MediaConnection::Wait MediaConnection::WaitFor(int fd, short events, int timeoutMs) {
  pollfd fds[2] = {{fd, events, 0}, {wake_, POLLIN, 0}};
  for (;;) {
    if (woken_) return Wait::Stop;
    const int ready = ::poll(fds, 2, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (fds[1].revents & POLLIN) || woken_) return Wait::Stop;
    return ready == 0 ? Wait::Timeout : Wait::Ready;
  }
}

bool MediaConnection::Sleep(int ms) { return WaitFor(-1, 0, ms) == Wait::Timeout; }

bool MediaConnection::Connect(const std::string& host, int port, int timeoutMs) {
  Close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return false;
  int fd = -1;
  for (addrinfo* at = found; at && fd < 0 && !woken_; at = at->ai_next) {
    fd = ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
    if (fd < 0) continue;
    bool connected = ::connect(fd, at->ai_addr, at->ai_addrlen) == 0;
    if (!connected && errno == EINPROGRESS && WaitFor(fd, POLLOUT, timeoutMs) == Wait::Ready) {
      int error = 0;
      socklen_t size = sizeof(error);
      connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    if (!connected) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) return false;
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  std::lock_guard lock(sendLock_);
  socket_ = fd;
  return true;
}

bool MediaConnection::Send(const std::string& bytes) {
  std::lock_guard lock(sendLock_);
  size_t sent = 0;
  while (socket_ >= 0 && sent < bytes.size()) {
    const ssize_t n = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (WaitFor(socket_, POLLOUT, 5000) != Wait::Ready) return false;
    } else {
      return false;
    }
  }
  return sent == bytes.size();
}

bool MediaConnection::Read(std::string* bytes, int timeoutMs) {
  if (socket_ < 0) return false;
  if (!pending_.empty()) {
    bytes->append(pending_);
    pending_.clear();
    return true;
  }
  return ReadSocket(bytes, timeoutMs);
}

bool MediaConnection::ReadSocket(std::string* bytes, int timeoutMs) {
  const Wait wait = WaitFor(socket_, POLLIN, timeoutMs);
  if (wait == Wait::Stop) return false;
  if (wait == Wait::Timeout) return true;
  char buffer[16384];
  const ssize_t n = ::recv(socket_, buffer, sizeof(buffer), 0);
  if (n > 0) {
    bytes->append(buffer, static_cast<size_t>(n));
    return true;
  }
  return n < 0 && (errno == EAGAIN || errno == EINTR);
}

bool MediaConnection::ReadLine(std::string* line, int timeoutMs) {
  for (int waited = 0; waited <= timeoutMs;) {
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      line->assign(pending_, 0, end);
      pending_.erase(0, end + 1);
      return true;
    }
    if (pending_.size() > kMaxLine) return false;
    std::string more;
    if (socket_ < 0 || !ReadSocket(&more, 100)) return false;
    if (more.empty()) waited += 100;
    pending_ += more;
  }
  return false;
}

}  // namespace strell
