// An HTTP server on a free loopback port for tests that play a web server:
// every request is answered by the test's responder and its request target
// is kept. With TLS it shows a self-signed certificate made for the stub.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace qt {

class HttpStub {
 public:
  // The whole reply (status line, headers, body) for a request target; an
  // empty reply keeps the connection open without answering until the stub
  // ends.
  using Responder = std::function<std::string(const std::string& target)>;

  enum class Scheme { Http, Https };
  explicit HttpStub(Responder responder, Scheme scheme = Scheme::Http);
  ~HttpStub();
  HttpStub(const HttpStub&) = delete;
  HttpStub& operator=(const HttpStub&) = delete;

  unsigned Port() const { return m_port; }
  // The SHA-256 of the certificate (lower-case hex); empty without TLS.
  const std::string& Fingerprint() const { return m_fingerprint; }
  // A pin file line for the stub's endpoint on 127.0.0.1.
  std::string PinLine() const;
  std::vector<std::string> Targets();
  // "HTTP/1.1 <status> X" with a JSON content type and the body.
  static std::string Reply(int status, const std::string& body);

 private:
  void Serve();
  void Answer(int client);
  bool MakeCertificate();
  bool Receive(SSL* ssl, int client, std::string& received);

  Responder m_responder;
  int m_listener = -1;
  unsigned m_port = 0;
  std::mutex m_lock;
  std::vector<std::string> m_targets;
  std::vector<int> m_held;
  std::vector<SSL*> m_heldTls;
  SSL_CTX* m_tls = nullptr;
  std::string m_fingerprint;
  std::thread m_thread;
};

}  // namespace qt
