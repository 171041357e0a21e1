#include "afxinet.h"
#include "qt/HttpStub.h"
#include "qt/Loopback.h"
#include "qt/TestClock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "win/httppins.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <future>
#include <string>
#include <thread>

namespace {

// A one-connection HTTP server on a free loopback port. It answers with
// `head`, then sends each body part after the test releases it.
class LoopbackServer {
 public:
  LoopbackServer() { m_listener = qt::ListenOnLoopback(1, &m_port); }
  ~LoopbackServer() {
    shutdown(m_listener, SHUT_RDWR);
    if (m_client >= 0) shutdown(m_client, SHUT_RDWR);
    if (m_thread.joinable()) m_thread.join();
    if (m_client >= 0) close(m_client);
    close(m_listener);
  }

  // Serves `head` then the parts; part i > 0 waits for Release().
  void Serve(std::string head, std::vector<std::string> parts) {
    m_thread = std::thread([this, head, parts] {
      m_client = accept(m_listener, nullptr, nullptr);
      if (m_client < 0) return;
      char request[4096];
      std::string received;
      while (received.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(m_client, request, sizeof(request), 0);
        if (n <= 0) return;
        received.append(request, n);
      }
      m_requestSeen.set_value(received);
      if (head.empty()) return;  // never answers
      send(m_client, head.data(), head.size(), MSG_NOSIGNAL);
      for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) m_released.get_future().wait();
        send(m_client, parts[i].data(), parts[i].size(), MSG_NOSIGNAL);
      }
      shutdown(m_client, SHUT_WR);
    });
  }
  void Release() { m_released.set_value(); }
  std::string WaitForRequest() { return m_requestSeen.get_future().get(); }
  CString Url(const wchar_t* path) const {
    CString url;
    url.Format(L"http://127.0.0.1:%u%s", m_port, path);
    return url;
  }

  int m_listener = -1;
  int m_client = -1;
  unsigned m_port = 0;
  std::thread m_thread;
  std::promise<void> m_released;
  std::promise<std::string> m_requestSeen;
};

TEST(InternetSessionTest, StatusLengthAndStreamedBody) {
  LoopbackServer server;
  server.Serve("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\n", {"01234", "56789"});
  CInternetSession session;
  session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 30000);
  CHttpFile* file = static_cast<CHttpFile*>(session.OpenURL(
      server.Url(L"/logo.png"), 1, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | FTP_TRANSFER_TYPE_BINARY));
  EXPECT_NE(server.WaitForRequest().find("GET /logo.png"), std::string::npos);
  DWORD status = 0;
  EXPECT_TRUE(file->QueryInfoStatusCode(status));
  EXPECT_EQ(status, 200u);
  CString text;
  EXPECT_TRUE(file->QueryInfo(HTTP_QUERY_STATUS_CODE, text));
  EXPECT_STREQ(text, L"200");
  DWORD length = 0;
  EXPECT_TRUE(file->QueryInfo(HTTP_QUERY_CONTENT_LENGTH, length));
  EXPECT_EQ(length, 10u);

  char buffer[8192];
  // The first part arrives while the server still holds the second back.
  EXPECT_EQ(file->Read(buffer, 5), 5u);
  EXPECT_EQ(std::string(buffer, 5), "01234");
  server.Release();
  UINT total = 0;
  for (UINT n; (n = file->Read(buffer + total, sizeof(buffer) - total)) > 0;) total += n;
  EXPECT_EQ(std::string(buffer, total), "56789");
  file->Close();
  delete file;
}

TEST(InternetSessionTest, NotFoundAndMissingLengthAreReported) {
  LoopbackServer server;
  server.Serve("HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\n", {""});
  CInternetSession session;
  CHttpConnection* connection = session.GetHttpConnection(L"127.0.0.1", static_cast<INTERNET_PORT>(server.m_port));
  CHttpFile* file = connection->OpenRequest(HTTP_VERB_GET, L"/none");
  file->SendRequest();
  DWORD status = 0;
  file->QueryInfoStatusCode(status);
  EXPECT_EQ(status, 404u);
  CString length;
  EXPECT_FALSE(file->QueryInfo(HTTP_QUERY_CONTENT_LENGTH, length));
  delete file;
  delete connection;
}

TEST(InternetSessionTest, RefusedConnectionThrows) {
  unsigned port;
  {
    LoopbackServer unused;
    port = unused.m_port;
  }
  CInternetSession session;
  CString url;
  url.Format(L"http://127.0.0.1:%u/", port);
  try {
    delete session.OpenURL(url);
    FAIL() << "no exception";
  } catch (CInternetException* e) {
    EXPECT_EQ(e->m_dwError, static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT));
    e->Delete();
  }
}

TEST(InternetSessionTest, SilentServerTimesOutOnTheClock) {
  qt::ManualClock clock;
  LoopbackServer server;
  server.Serve("", {});
  CInternetSession session;
  session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, 5000);
  std::atomic<DWORD> error{0};
  std::atomic<bool> done{false};
  std::thread opener([&] {
    try {
      delete session.OpenURL(server.Url(L"/"));
    } catch (CInternetException* e) {
      error = e->m_dwError;
      e->Delete();
    }
    done = true;
  });
  server.WaitForRequest();
  while (!done) {
    clock.Advance(1000);
    std::this_thread::yield();
  }
  opener.join();
  EXPECT_EQ(error.load(), static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
}

// Answers every connection with a redirect to the same address, counting them.
class RedirectLoopServer {
 public:
  RedirectLoopServer() {
    m_listener = qt::ListenOnLoopback(4, &m_port);
    m_thread = std::thread([this] { Serve(); });
  }
  ~RedirectLoopServer() {
    shutdown(m_listener, SHUT_RDWR);
    m_thread.join();
    close(m_listener);
  }
  CString Url() const {
    CString url;
    url.Format(L"http://127.0.0.1:%u/again", m_port);
    return url;
  }
  std::atomic<int> m_connections{0};

 private:
  void Serve() {
    const std::string reply = "HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n";
    for (int client; (client = accept(m_listener, nullptr, nullptr)) >= 0;) {
      ++m_connections;
      char request[4096];
      std::string received;
      while (received.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(client, request, sizeof(request), 0);
        if (n <= 0) break;
        received.append(request, n);
      }
      send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
      close(client);
    }
  }

  int m_listener = -1;
  unsigned m_port = 0;
  std::thread m_thread;
};

TEST(InternetSessionTest, EndlessRedirectsEndWithAnError) {
  RedirectLoopServer server;
  CInternetSession session;
  try {
    delete session.OpenURL(server.Url());
    FAIL() << "no exception";
  } catch (CInternetException* e) {
    e->Delete();
  }
  EXPECT_LE(server.m_connections.load(), 31);
}

// An https server is trusted by the certificate pinned for its endpoint, as
// the WinHTTP requests trust it; an unknown one is refused before any request.
TEST(InternetSessionTest, HttpsTrustsOnlyAPinnedCertificate) {
  qt::HttpStub stub([](const std::string&) { return qt::HttpStub::Reply(200, "{}"); }, qt::HttpStub::Scheme::Https);
  const std::string pins = "/tmp/qvinetpins-" + std::to_string(::getpid());
  CString url;
  url.Format(L"https://127.0.0.1:%u/p.jpg", stub.Port());
  for (bool pinned : {false, true}) {
    SCOPED_TRACE(pinned);
    std::ofstream(pins) << (pinned ? stub.PinLine() : std::string());
    qw::SetHttpPinFile(pins);
    CInternetSession session;
    try {
      CStdioFile* file = session.OpenURL(url);
      EXPECT_TRUE(pinned);
      char body[8] = {};
      EXPECT_EQ(2u, file->Read(body, sizeof(body)));
      EXPECT_STREQ("{}", body);
      delete file;
    } catch (CInternetException* e) {
      EXPECT_FALSE(pinned);
      EXPECT_EQ(e->m_dwError, static_cast<DWORD>(ERROR_INTERNET_SEC_CERT_ERRORS));
      e->Delete();
    }
  }
  EXPECT_EQ(1u, stub.Targets().size()) << "only the trusted server was asked";
  qw::SetHttpPinFile(std::string());
  std::remove(pins.c_str());
}

}  // namespace
