#include "HttpDown.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "qt/Loopback.h"
#include "qw/Paths.h"

namespace {

// Answers one request on a loopback port with a fixed reply, then closes.
class OneShotServer {
 public:
  explicit OneShotServer(std::string reply) : m_reply(std::move(reply)) {
    m_listener = qt::ListenOnLoopback(1, &m_port);
    m_thread = std::thread([this] { Serve(); });
  }
  ~OneShotServer() {
    m_thread.join();
    close(m_listener);
  }
  std::wstring Url() const { return L"http://127.0.0.1:" + std::to_wstring(m_port) + L"/logo.png"; }

 private:
  void Serve() {
    const int client = accept(m_listener, nullptr, nullptr);
    if (client < 0) return;
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
      if (got <= 0) break;
      request.append(buffer, got);
    }
    for (size_t sent = 0; sent < m_reply.size();) {
      const ssize_t put = send(client, m_reply.data() + sent, m_reply.size() - sent, MSG_NOSIGNAL);
      if (put <= 0) break;
      sent += put;
    }
    close(client);
  }

  std::string m_reply;
  int m_listener = -1;
  unsigned m_port = 0;
  std::thread m_thread;
};

struct Event {
  int event;
  int value;
  bool operator==(const Event& other) const { return event == other.event && value == other.value; }
};

// Records the callback's events; at the end event it notes the target's size.
class Recorder {
 public:
  static void Callback(int event, int value, void* user) { static_cast<Recorder*>(user)->Add(event, value); }

  void Add(int event, int value) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.push_back({event, value});
    if (event == 1) m_ended = true;
    if (event == 1) m_targetAtEnd = ReadTarget();
    if (event == 0 && m_holdFirstProgress && m_events.size() == 2) {
      m_firstProgress = true;
      m_changed.notify_all();
      m_changed.wait(m_lock, [this] { return m_released; });
    }
    m_changed.notify_all();
  }
  void WaitForFirstProgress() {
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [this] { return m_firstProgress; });
  }
  void WaitForEnd() {
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [this] { return m_ended; });
    m_ended = false;
  }
  void Release() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_released = true;
    m_changed.notify_all();
  }
  std::string ReadTarget() const {
    std::ifstream in(target, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

  std::string target;
  bool m_holdFirstProgress = false;
  std::vector<Event> m_events;
  std::string m_targetAtEnd;

 private:
  std::mutex m_lock;
  std::condition_variable_any m_changed;
  bool m_firstProgress = false;
  bool m_released = false;
  bool m_ended = false;
};

class HttpDownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_recorder.target = ::testing::TempDir() + "found2_down_" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin";
    std::ofstream(m_recorder.target, std::ios::binary) << "old content";
    m_down.SetCallback(&Recorder::Callback, &m_recorder);
  }
  void TearDown() override { std::remove(m_recorder.target.c_str()); }

  std::wstring Target() const { return qw::Utf8ToWide(m_recorder.target); }
  void Download(const std::wstring& url) {
    ASSERT_EQ(m_down.StartDown(url.c_str(), Target().c_str()), 1);
    m_recorder.WaitForEnd();
    m_down.StopDown();
  }

  Recorder m_recorder;
  CHttpDown m_down;
};

std::string Reply(const std::string& head, const std::string& body) { return head + "\r\n\r\n" + body; }

}  // namespace

TEST_F(HttpDownTest, SuccessReportsStartProgressAndEndAfterClose) {
  const std::string body(20000, 'b');
  OneShotServer server(Reply("HTTP/1.1 200 OK\r\nContent-Length: 20000\r\nConnection: close", body));
  Download(server.Url());
  const std::vector<Event> expected = {{2, 20000}, {0, 8192}, {0, 16384}, {0, 20000}, {1, 2}};
  EXPECT_EQ(m_recorder.m_events, expected);
  EXPECT_TRUE(m_recorder.m_targetAtEnd == body) << m_recorder.m_targetAtEnd.size();
}

TEST_F(HttpDownTest, FailuresReportOnceAndKeepTheOldFile) {
  const char* replies[] = {
      "HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\nConnection: close\r\n\r\nnope!",
      "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nno length",
      "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
      "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly a part",
  };
  for (const char* reply : replies) {
    m_recorder.m_events.clear();
    OneShotServer server(reply);
    Download(server.Url());
    ASSERT_FALSE(m_recorder.m_events.empty()) << reply;
    EXPECT_EQ(m_recorder.m_events.back(), (Event{1, 0})) << reply;
    EXPECT_EQ(std::count(m_recorder.m_events.begin(), m_recorder.m_events.end(), Event{1, 0}), 1) << reply;
    EXPECT_EQ(m_recorder.ReadTarget(), "old content") << reply;
  }
}

TEST_F(HttpDownTest, SaveFileInMissingFolderFails) {
  OneShotServer server(Reply("HTTP/1.1 200 OK\r\nContent-Length: 1", "x"));
  ASSERT_EQ(m_down.StartDown(server.Url().c_str(), L"/nonexistent_found2/dir/x.bin"), 1);
  m_recorder.WaitForEnd();
  m_down.StopDown();
  EXPECT_EQ(m_recorder.m_events, (std::vector<Event>{{1, 0}}));
  // The server still waits for its one connection.
  m_recorder.m_events.clear();
  Download(server.Url());
  EXPECT_EQ(m_recorder.ReadTarget(), "x");
}

TEST_F(HttpDownTest, StopMidTransferEndsTheDownload) {
  OneShotServer server(Reply("HTTP/1.1 200 OK\r\nContent-Length: 24576\r\nConnection: close", std::string(24576, 's')));
  m_recorder.m_holdFirstProgress = true;
  ASSERT_EQ(m_down.StartDown(server.Url().c_str(), Target().c_str()), 1);
  EXPECT_EQ(m_down.StartDown(server.Url().c_str(), Target().c_str()), 0);
  m_recorder.WaitForFirstProgress();
  SetEvent(m_down.GetStopEvent());
  m_recorder.Release();
  m_down.StopDown();
  const std::vector<Event> expected = {{2, 24576}, {0, 8192}, {1, 0}};
  EXPECT_EQ(m_recorder.m_events, expected);
  EXPECT_EQ(m_recorder.ReadTarget(), "old content");
}
