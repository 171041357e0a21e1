#include "xAClientSocket.h"
#include "xClientSocket.h"
#include "xSocket.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "qt/MessageRecorder.h"
#include "qt/UiThread.h"

namespace {

constexpr wchar_t kRefusedText[] = L"No connection could be made because the target machine actively refused it.";

// A listening loopback socket and the peer it accepts.
class LoopbackServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(NetStartup(), 0);
    ASSERT_EQ(ListenTcp(&listener_, 0), 0);
    SOCKADDR_IN bound = {};
    int length = sizeof(bound);
    ASSERT_EQ(getsockname(listener_, reinterpret_cast<SOCKADDR*>(&bound), &length), 0);
    port_ = ntohs(bound.sin_port);
  }
  void TearDown() override {
    ClosePeer();
    StopListening();
    NetCleanup();
  }

  void Accept() {
    ASSERT_EQ(SelectOne(listener_, false, 2000), 1);
    peer_ = AcceptClient(listener_);
    ASSERT_NE(peer_, INVALID_SOCKET);
  }
  // The peer's close is abortive: the client sees a reset.
  void ClosePeer() {
    if (peer_ != INVALID_SOCKET) CloseSocket(peer_);
    peer_ = INVALID_SOCKET;
  }
  void StopListening() {
    if (listener_ != INVALID_SOCKET) CloseSocket(listener_);
    listener_ = INVALID_SOCKET;
  }
  std::string PeerReceive(size_t length) {
    std::string received;
    char buffer[256];
    while (received.size() < length) {
      const int count = RecvTimed(peer_, buffer, sizeof(buffer), 2000);
      if (count <= 0) break;
      received.append(buffer, count);
    }
    return received;
  }
  void PeerSend(const std::string& data) {
    ASSERT_EQ(SendAllTimed(peer_, data.data(), static_cast<int>(data.size()), 2000), static_cast<int>(data.size()));
  }

  SOCKET listener_ = INVALID_SOCKET;
  SOCKET peer_ = INVALID_SOCKET;
  uint16_t port_ = 0;
};

using xClientSocketTest = LoopbackServerTest;

TEST_F(xClientSocketTest, ConnectsByAddressOrNameAndCarriesDataBothWays) {
  for (const wchar_t* host : {L"127.0.0.1", L"localhost"}) {
    xClientSocket client;
    ASSERT_TRUE(client.Connect(host, port_)) << client.GetLastErrorText();
    EXPECT_TRUE(client.IsConnected());
    Accept();
    EXPECT_EQ(client.SendAll("request", 7), 7);
    EXPECT_EQ(PeerReceive(7), "request");
    PeerSend("reply");
    client.SetReceiveTimeout(2000);
    char buffer[64];
    bool timedOut = true;
    EXPECT_EQ(client.Receive(buffer, sizeof(buffer), &timedOut), 5);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(std::string(buffer, 5), "reply");
    EXPECT_TRUE(client.GetLastErrorText().empty());
    ClosePeer();
  }
}

TEST_F(xClientSocketTest, ASilentPeerGivesTheTimeOutAndItsText) {
  xClientSocket client;
  ASSERT_TRUE(client.Connect(L"127.0.0.1", port_));
  Accept();
  client.SetReceiveTimeout(200);
  char buffer[16];
  bool timedOut = false;
  EXPECT_EQ(client.Receive(buffer, sizeof(buffer), &timedOut), 0);
  EXPECT_TRUE(timedOut);
  EXPECT_EQ(client.GetLastErrorCode(), WSAETIMEDOUT);
  EXPECT_EQ(client.GetLastErrorText(), L"The connection attempt timed out.");
}

TEST_F(xClientSocketTest, APeerThatClosesEndsTheReceiveWithoutATimeOut) {
  xClientSocket client;
  ASSERT_TRUE(client.Connect(L"127.0.0.1", port_));
  Accept();
  ASSERT_EQ(shutdown(peer_, SD_SEND), 0);
  client.SetReceiveTimeout(2000);
  char buffer[16];
  bool timedOut = true;
  EXPECT_EQ(client.Receive(buffer, sizeof(buffer), &timedOut), 0);
  EXPECT_FALSE(timedOut);
}

TEST_F(xClientSocketTest, ARefusedConnectKeepsTheWinsockErrorAndItsText) {
  StopListening();
  xClientSocket client;
  EXPECT_FALSE(client.Connect(L"127.0.0.1", port_));
  EXPECT_FALSE(client.IsConnected());
  EXPECT_EQ(client.GetLastErrorCode(), WSAECONNREFUSED);
  EXPECT_EQ(client.GetLastErrorText(), kRefusedText);
  EXPECT_FALSE(client.ConnectRetry(L"127.0.0.1", port_, 2, 0));
  EXPECT_EQ(client.GetLastErrorCode(), WSAECONNREFUSED);
}

TEST(xSocketErrorTextTest, GivesTheSystemTextOfTheLastErrorAndItsCode) {
  const struct {
    int error;
    const wchar_t* text;
  } cases[] = {{0, L""}, {WSAECONNREFUSED, kRefusedText}, {WSAETIMEDOUT, L"The connection attempt timed out."}};
  for (const auto& c : cases) {
    WSASetLastError(c.error);
    int32_t code = -1;
    EXPECT_EQ(xSocketErrorText(&code), c.text) << c.error;
    EXPECT_EQ(code, c.error);
  }
}

// The asynchronous client lives on a UI thread with a recording owner window.
class xAClientSocketTest : public LoopbackServerTest {
 protected:
  void TearDown() override {
    ui_.Run([this] {
      socket_.reset();
      recorder_.reset();
    });
    LoopbackServerTest::TearDown();
  }

  void StartClient() {
    xAClientSocket::Options options;
    options.retryPauseMs = 0;
    ui_.Run([this, options] {
      recorder_ = std::make_unique<qt::MessageRecorder>();
      socket_ = std::make_unique<xAClientSocket>("127.0.0.1", port_, recorder_->hwnd(), options);
      ASSERT_TRUE(socket_->Start());
    });
  }

  std::vector<qt::RecordedMessage> SocketMessages() const {
    std::vector<qt::RecordedMessage> found;
    for (const auto& message : recorder_->Messages()) {
      if (message.message >= xAClientSocket::kConnectMessage && message.message <= xAClientSocket::kReceivedMessage)
        found.push_back(message);
    }
    return found;
  }

  // Waits for real network events, not for a timer.
  bool WaitForMessages(size_t count) {
    for (int waited = 0; waited < 5000; waited += 2) {
      if (SocketMessages().size() >= count) return true;
      Sleep(2);
    }
    return false;
  }

  bool Send(const std::string& block) {
    bool queued = false;
    ui_.Run([&] { queued = socket_->Send(block.data(), static_cast<int>(block.size())); });
    return queued;
  }

  void ExpectMessages(const std::vector<std::pair<UINT, WPARAM>>& expected) {
    const auto messages = SocketMessages();
    ASSERT_EQ(messages.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(messages[i].message, expected[i].first) << i;
      EXPECT_EQ(messages[i].wParam, expected[i].second) << i;
      EXPECT_EQ(messages[i].lParam, reinterpret_cast<LPARAM>(socket_.get())) << i;
    }
  }

  qt::UiThread ui_;
  std::unique_ptr<qt::MessageRecorder> recorder_;
  std::unique_ptr<xAClientSocket> socket_;
};

TEST_F(xAClientSocketTest, ConnectsSendsQueuedBlocksInOrderAndReportsReceivedData) {
  StartClient();
  Accept();
  ASSERT_TRUE(WaitForMessages(1));
  for (const char* block : {"one", "two", "three"}) EXPECT_TRUE(Send(block));
  EXPECT_EQ(PeerReceive(11), "onetwothree");
  ASSERT_TRUE(WaitForMessages(4));
  PeerSend("answer");
  ASSERT_TRUE(WaitForMessages(5));
  ExpectMessages({{xAClientSocket::kConnectMessage, 1},
                  {xAClientSocket::kSentMessage, 3},
                  {xAClientSocket::kSentMessage, 3},
                  {xAClientSocket::kSentMessage, 5},
                  {xAClientSocket::kReceivedMessage, 6}});
  std::string received;
  ui_.Run([&] { received = socket_->TakeReceived(); });
  EXPECT_EQ(received, "answer");
}

TEST_F(xAClientSocketTest, AFailedConnectIsReportedAfterThreeAttemptsWithItsText) {
  StopListening();
  StartClient();
  ASSERT_TRUE(WaitForMessages(1));
  ExpectMessages({{xAClientSocket::kConnectMessage, 0}});
  std::wstring error;
  ui_.Run([&] { error = socket_->GetLastErrorText(); });
  EXPECT_EQ(error, kRefusedText);
}

TEST_F(xAClientSocketTest, ASendToAResetConnectionIsReportedAsFailed) {
  StartClient();
  Accept();
  ASSERT_TRUE(WaitForMessages(1));
  ClosePeer();
  EXPECT_TRUE(Send("lost"));
  ASSERT_TRUE(WaitForMessages(2));
  ExpectMessages({{xAClientSocket::kConnectMessage, 1}, {xAClientSocket::kSentMessage, 0}});
  std::wstring error;
  ui_.Run([&] { error = socket_->GetLastErrorText(); });
  EXPECT_FALSE(error.empty());
}

// Without a connection no send thread drains the queue.
TEST_F(xAClientSocketTest, EmptyBlocksAndBlocksBeyondTheQueueAreRefused) {
  StopListening();
  StartClient();
  EXPECT_FALSE(Send(""));
  ui_.Run([this] {
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(socket_->Send("x", 1)) << i;
    EXPECT_FALSE(socket_->Send("x", 1));
  });
}

}  // namespace
