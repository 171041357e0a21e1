#include "qt/HttpStub.h"

#include <sys/socket.h>
#include <unistd.h>

#include "qt/Loopback.h"

namespace qt {

HttpStub::HttpStub(Responder responder) : m_responder(std::move(responder)) {
  m_listener = ListenOnLoopback(8, &m_port);
  m_thread = std::thread([this] { Serve(); });
}

HttpStub::~HttpStub() {
  shutdown(m_listener, SHUT_RDWR);
  m_thread.join();
  close(m_listener);
  for (int client : m_held) close(client);
}

std::vector<std::string> HttpStub::Targets() {
  std::lock_guard guard(m_lock);
  return m_targets;
}

std::string HttpStub::Reply(int status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void HttpStub::Serve() {
  for (int client; (client = accept(m_listener, nullptr, nullptr)) >= 0;) Answer(client);
}

void HttpStub::Answer(int client) {
  char buffer[4096];
  std::string received;
  while (received.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = recv(client, buffer, sizeof(buffer), 0);
    if (n <= 0) break;
    received.append(buffer, static_cast<size_t>(n));
  }
  size_t begin = received.find(' ');
  size_t end = begin == std::string::npos ? begin : received.find(' ', begin + 1);
  std::string target = end == std::string::npos ? std::string() : received.substr(begin + 1, end - begin - 1);
  {
    std::lock_guard guard(m_lock);
    m_targets.push_back(target);
  }
  std::string reply = m_responder(target);
  if (reply.empty()) {
    m_held.push_back(client);
    return;
  }
  send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
  close(client);
}

}  // namespace qt
