#include "MediaConnection.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "PinStore.h"

namespace strell {
namespace {
constexpr size_t kMaxLine = 64 * 1024;

// OpenSSL writes to the socket with write(2): a server that has gone would
// raise SIGPIPE in the program. The signal is held back on this thread while
// OpenSSL works and swallowed if that raised it.
class NoPipeSignal {
 public:
  NoPipeSignal() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~NoPipeSignal() {
    sigset_t pending;
    sigpending(&pending);
    if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
      const timespec now{};
      sigtimedwait(&pipe_, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  NoPipeSignal(const NoPipeSignal&) = delete;
  NoPipeSignal& operator=(const NoPipeSignal&) = delete;

 private:
  sigset_t pipe_;
  sigset_t old_;
  bool wasPending_ = false;
};

// Trust comes from the session's pin, checked after the handshake.
SSL_CTX* ClientContext() {
  static SSL_CTX* context = [] {
    SSL_CTX* made = SSL_CTX_new(TLS_client_method());
    if (made != nullptr) {
      SSL_CTX_set_min_proto_version(made, TLS1_2_VERSION);
      SSL_CTX_set_verify(made, SSL_VERIFY_NONE, nullptr);
      SSL_CTX_set_mode(made, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    }
    return made;
  }();
  return context;
}

bool ShowsPinnedCertificate(SSL* ssl, const std::string& fingerprint) {
  X509* certificate = SSL_get1_peer_certificate(ssl);
  if (certificate == nullptr) return false;
  const bool same = wiroxwire::PinStore::Fingerprint(certificate) == fingerprint;
  X509_free(certificate);
  return same;
}

// `"token":"…",` as JSON, right after the request's opening brace.
std::string WithToken(const std::string& request, const std::string& token) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.String(token.c_str(), static_cast<rapidjson::SizeType>(token.size()));
  const bool more = request.size() > 1 && request[1] != '}';
  return "{\"token\":" + std::string(buffer.GetString()) + (more ? "," : "") + request.substr(1);
}

}  // namespace

MediaConnection::MediaConnection() : wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

MediaConnection::~MediaConnection() {
  Close();
  if (wake_ >= 0) ::close(wake_);
}

void MediaConnection::Close() {
  std::lock_guard lock(sendLock_);
  {
    std::lock_guard sslLock(sslLock_);
    if (ssl_ != nullptr) SSL_free(ssl_);
    ssl_ = nullptr;
  }
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  token_.clear();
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

int MediaConnection::OpenSocket(const ServerAddress& server, int timeoutMs) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(server.host.c_str(), std::to_string(server.port).c_str(), &hints, &found) != 0 || !found) return -1;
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
  if (fd < 0) return -1;
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  return fd;
}

bool MediaConnection::Handshake(SSL* ssl, int fd, int timeoutMs) {
  for (;;) {
    ERR_clear_error();
    NoPipeSignal noSignal;
    const int done = SSL_connect(ssl);
    if (done == 1) return true;
    const int error = SSL_get_error(ssl, done);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return false;
    if (WaitFor(fd, error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, timeoutMs) != Wait::Ready) return false;
  }
}

bool MediaConnection::Connect(const ServerAddress& server, int timeoutMs) {
  Close();
  if (server.token.empty() || server.fingerprint.empty() || ClientContext() == nullptr) return false;
  const int fd = OpenSocket(server, timeoutMs);
  if (fd < 0) return false;
  SSL* ssl = SSL_new(ClientContext());
  const bool trusted = ssl != nullptr && SSL_set_fd(ssl, fd) == 1 && Handshake(ssl, fd, timeoutMs) &&
                       ShowsPinnedCertificate(ssl, server.fingerprint);
  if (!trusted) {
    SSL_free(ssl);
    ::close(fd);
    return false;
  }
  std::lock_guard lock(sendLock_);
  std::lock_guard sslLock(sslLock_);
  socket_ = fd;
  ssl_ = ssl;
  token_ = server.token;
  return true;
}

bool MediaConnection::Connect(int timeoutMs) {
  const std::optional<ServerAddress> server = MediaServerAddress();
  if (!server) {
    Close();
    return false;
  }
  return Connect(*server, timeoutMs);
}

bool MediaConnection::StillVouched() const {
  const std::optional<ServerAddress> server = MediaServerAddress();
  return server && server->token == token_;
}

bool MediaConnection::SendRequest(const std::string& request) {
  if (request.empty() || request[0] != '{') return false;
  return Send(WithToken(request, token_));
}

bool MediaConnection::Send(const std::string& bytes) {
  std::lock_guard lock(sendLock_);
  size_t sent = 0;
  while (ssl_ != nullptr && sent < bytes.size()) {
    int error = SSL_ERROR_NONE;
    {
      std::lock_guard sslLock(sslLock_);
      ERR_clear_error();
      NoPipeSignal noSignal;
      const int n = SSL_write(ssl_, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
      if (n > 0) {
        sent += static_cast<size_t>(n);
        continue;
      }
      error = SSL_get_error(ssl_, n);
    }
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return false;
    if (WaitFor(socket_, error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, 5000) != Wait::Ready) return false;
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
  bool buffered;
  {
    std::lock_guard sslLock(sslLock_);
    buffered = ssl_ != nullptr && SSL_pending(ssl_) > 0;
  }
  if (!buffered) {
    const Wait wait = WaitFor(socket_, POLLIN, timeoutMs);
    if (wait == Wait::Stop) return false;
    if (wait == Wait::Timeout) return true;
  }
  char buffer[16384];
  std::lock_guard sslLock(sslLock_);
  if (ssl_ == nullptr) return false;
  ERR_clear_error();
  NoPipeSignal noSignal;
  const int n = SSL_read(ssl_, buffer, sizeof(buffer));
  if (n > 0) {
    bytes->append(buffer, static_cast<size_t>(n));
    return true;
  }
  const int error = SSL_get_error(ssl_, n);
  return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE;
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
