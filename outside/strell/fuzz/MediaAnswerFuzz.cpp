// What the media server sends back to the library, chosen by the first byte:
// the answer to a remote file search with its file lines, or the answer to a
// snapshot with each picture's size line and bytes, served over TLS by a
// loopback peer that shows the certificate the library was told to trust,
// sends the input and closes; and the answer and file line parsers over the
// input alone.
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Certificate.h"
#include "PinStore.h"
#include "RemoteSearch.h"
#include "ServerAddress.h"
#include "SnapshotSession.h"
#include "StreamAnswer.h"

namespace {

constexpr int kWaitMs = 5000;

// A server context with a certificate made for this process; its fingerprint
// is the pin the library is given.
SSL_CTX* ServerContext(std::string* fingerprint) {
  // A library that has read what it wanted may close before the reply is out.
  std::signal(SIGPIPE, SIG_IGN);
  std::string key;
  std::string certificate;
  std::string error;
  if (!qorvisim::Certificate::InMemory(&key, &certificate, &error)) std::abort();
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  BIO* keyText = BIO_new_mem_buf(key.data(), static_cast<int>(key.size()));
  BIO* certificateText = BIO_new_mem_buf(certificate.data(), static_cast<int>(certificate.size()));
  EVP_PKEY* privateKey = PEM_read_bio_PrivateKey(keyText, nullptr, nullptr, nullptr);
  X509* x509 = PEM_read_bio_X509(certificateText, nullptr, nullptr, nullptr);
  if (context == nullptr || privateKey == nullptr || x509 == nullptr || SSL_CTX_use_certificate(context, x509) != 1 ||
      SSL_CTX_use_PrivateKey(context, privateKey) != 1) {
    std::abort();
  }
  *fingerprint = wiroxwire::PinStore::Fingerprint(x509);
  X509_free(x509);
  EVP_PKEY_free(privateKey);
  BIO_free(certificateText);
  BIO_free(keyText);
  return context;
}

struct TlsServer {
  std::string fingerprint;
  SSL_CTX* context = ServerContext(&fingerprint);
};

const TlsServer& Server() {
  static const TlsServer server;
  return server;
}

int Listener() {
  static const int listener = [] {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      std::abort();
    }
    strell::SetMediaServerAddress(strell::ServerAddress{"127.0.0.1", ntohs(address.sin_port), "fuzz", Server().fingerprint});
    return fd;
  }();
  return listener;
}

bool WaitReadable(int fd) {
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, kWaitMs) == 1;
}

// Takes the library's connection, reads its request line, sends `reply` and
// waits until the library has read what it wanted and closed. Reads and writes
// block for at most the wait.
void Serve(const std::string& reply) {
  if (!WaitReadable(Listener())) return;
  const int peer = ::accept4(Listener(), nullptr, nullptr, SOCK_CLOEXEC);
  if (peer < 0) return;
  const timeval wait{kWaitMs / 1000, 0};
  ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
  ::setsockopt(peer, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof(wait));
  SSL* tls = SSL_new(Server().context);
  SSL_set_fd(tls, peer);
  if (SSL_accept(tls) == 1) {
    char buffer[4096];
    std::string request;
    while (request.find('\n') == std::string::npos) {
      const int got = SSL_read(tls, buffer, sizeof(buffer));
      if (got <= 0) break;
      request.append(buffer, static_cast<size_t>(got));
    }
    for (size_t sent = 0; sent < reply.size();) {
      const int put = SSL_write(tls, reply.data() + sent, static_cast<int>(reply.size() - sent));
      if (put <= 0) break;
      sent += static_cast<size_t>(put);
    }
    SSL_shutdown(tls);
    while (SSL_read(tls, buffer, sizeof(buffer)) > 0) {
    }
  }
  SSL_free(tls);
  ::close(peer);
}

void OnFileMessage(int, int, void*) {}
void OnFile(const RecFileInfo* file, void*) {
  if (file->name[sizeof(file->name) - 1] != '\0' || file->devIdno[sizeof(file->devIdno) - 1] != '\0') __builtin_trap();
}
void OnSnapMessage(int, void*) {}
void OnSnapData(const char* data, int length, int offset, void* user) {
  if (length <= 0 || offset < 0 || data == nullptr) __builtin_trap();
  *static_cast<size_t*>(user) += static_cast<size_t>(length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string reply(reinterpret_cast<const char*>(data) + 1, size - 1);
  strell::StreamAnswer answer;
  strell::ParseStreamAnswer(reply, &answer);
  RecFileInfo file;
  strell::ParseFileLine(reply, "10001", 1, &file);
  Listener();
  if (data[0] & 1) {
    size_t received = 0;
    strell::SnapshotSession session("10001", 0, 1 + data[0] / 2 % 3, (data[0] & 2) != 0);
    session.SetMessageCallback(OnSnapMessage, nullptr);
    session.SetDataCallback(OnSnapData, &received);
    if (!session.Start()) __builtin_trap();
    Serve(reply);
    session.Stop();
    // The pictures come out of the bytes served, never more.
    if (received > reply.size()) __builtin_trap();
  } else {
    strell::RemoteSearch search("10001", 1, 2);
    search.SetMessageCallback(OnFileMessage, nullptr);
    search.SetFileCallback(OnFile, nullptr);
    strell::SearchQuery query;
    if (!search.Start(query)) __builtin_trap();
    Serve(reply);
    search.Stop();
  }
  return 0;
}
