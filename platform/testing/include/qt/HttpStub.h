// A plain HTTP server on a free loopback port for tests that play a web
// server: every request is answered by the test's responder and its
// request target is kept.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qt {

class HttpStub {
 public:
  // The whole reply (status line, headers, body) for a request target; an
  // empty reply keeps the connection open without answering until the stub
  // ends.
  using Responder = std::function<std::string(const std::string& target)>;

  explicit HttpStub(Responder responder);
  ~HttpStub();
  HttpStub(const HttpStub&) = delete;
  HttpStub& operator=(const HttpStub&) = delete;

  unsigned Port() const { return m_port; }
  std::vector<std::string> Targets();
  // "HTTP/1.1 <status> X" with a JSON content type and the body.
  static std::string Reply(int status, const std::string& body);

 private:
  void Serve();
  void Answer(int client);

  Responder m_responder;
  int m_listener = -1;
  unsigned m_port = 0;
  std::mutex m_lock;
  std::vector<std::string> m_targets;
  std::vector<int> m_held;
  std::thread m_thread;
};

}  // namespace qt
