#include "xSocket.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(xSocketTextTest, DottedIPv4TextHasThreeInnerDotsAndDigitsOnly) {
  const struct {
    const char* text;
    bool dotted;
  } cases[] = {{"127.0.0.1", true}, {"999.1.1.1", true}, {".1.1.1", false}, {"1.1.1.", false},
               {"1.1.1", false},    {"1.1.1.1.1", false}, {"1.a.1.1", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(IsDottedIPv4Text(c.text), c.dotted) << c.text;
  EXPECT_FALSE(IsDottedIPv4Text(nullptr));
}

TEST(xSocketTextTest, ResolvesLoopbackAndRefusesTheAnyAddressAndOutOfRangeText) {
  ASSERT_EQ(NetStartup(), 0);
  const struct {
    const char* name;
    int result;
    const char* address;
  } cases[] = {{"127.0.0.1", 0, "127.0.0.1"}, {"localhost", 0, "127.0.0.1"}, {"0.0.0.0", 1, nullptr},
               {"999.1.1.1", 1, nullptr}};
  for (const auto& c : cases) {
    IN_ADDR address = {};
    EXPECT_EQ(ResolveHostIPv4(c.name, &address), c.result) << c.name;
    if (c.address) {
      char text[INET_ADDRSTRLEN];
      EXPECT_STREQ(inet_ntop(AF_INET, &address, text, sizeof(text)), c.address) << c.name;
    }
  }
  NetCleanup();
}

class xSocketLoopbackTest : public ::testing::Test {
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
    for (SOCKET socket : {client_, accepted_, listener_}) {
      if (socket != INVALID_SOCKET) CloseSocket(socket);
    }
    NetCleanup();
  }

  SOCKADDR_IN Loopback(uint16_t port) const {
    SOCKADDR_IN address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

  void ConnectAndAccept() {
    ASSERT_EQ(ConnectHost(&client_, "127.0.0.1", port_, 1000), 0);
    ASSERT_EQ(SelectOne(listener_, false, 1000), 1);
    accepted_ = AcceptClient(listener_);
    ASSERT_NE(accepted_, INVALID_SOCKET);
  }

  SOCKET listener_ = INVALID_SOCKET;
  SOCKET client_ = INVALID_SOCKET;
  SOCKET accepted_ = INVALID_SOCKET;
  uint16_t port_ = 0;
};

TEST_F(xSocketLoopbackTest, NonBlockingConnectCarriesDataBothWays) {
  ConnectAndAccept();
  const std::string request = "ping over loopback";
  EXPECT_EQ(SendAllTimed(client_, request.data(), int(request.size()), 1000), int(request.size()));
  char buffer[64];
  const int received = RecvTimed(accepted_, buffer, sizeof(buffer), 1000);
  ASSERT_GT(received, 0);
  EXPECT_EQ(std::string(buffer, size_t(received)), request);

  EXPECT_EQ(SendAllTimed(accepted_, "ok", 2, 1000), 2);
  ASSERT_EQ(RecvTimed(client_, buffer, sizeof(buffer), 1000), 2);
  EXPECT_EQ(std::string(buffer, 2), "ok");
}

TEST_F(xSocketLoopbackTest, TimedReceiveTellsTimeOutFromClosedPeer) {
  ConnectAndAccept();
  char buffer[16];
  EXPECT_EQ(RecvTimed(accepted_, buffer, sizeof(buffer), 0), 0);
  bool readable = true;
  bool writable = false;
  EXPECT_EQ(SelectReadWrite(accepted_, 0, &readable, &writable), 1);
  EXPECT_FALSE(readable);
  EXPECT_TRUE(writable);

  CloseSocket(client_);
  client_ = INVALID_SOCKET;
  EXPECT_EQ(RecvTimed(accepted_, buffer, sizeof(buffer), 1000), -1);
}

TEST_F(xSocketLoopbackTest, RefusedConnectClosesAndClearsTheSocket) {
  CloseSocket(listener_);
  listener_ = INVALID_SOCKET;
  SOCKET socket = 12345;
  EXPECT_EQ(ConnectAddr(&socket, Loopback(port_), 1000), 1);
  EXPECT_EQ(socket, INVALID_SOCKET);
}

TEST_F(xSocketLoopbackTest, SelectManyCountsASocketGivenTwiceOnce) {
  ConnectAndAccept();
  ASSERT_EQ(SendAllTimed(client_, "x", 1, 1000), 1);
  ASSERT_EQ(SelectOne(accepted_, false, 1000), 1);
  const SOCKET sockets[] = {accepted_, client_, accepted_};
  bool ready[3] = {};
  EXPECT_EQ(SelectMany(sockets, 3, ready, false, 0), 1);
  EXPECT_TRUE(ready[0]);
  EXPECT_FALSE(ready[1]);
  EXPECT_TRUE(ready[2]);
}

TEST(xSocketEdgeTest, ZeroLengthSendAndInvalidSocketsTouchNothing) {
  EXPECT_EQ(SendAllTimed(INVALID_SOCKET, "", 0, 1000), 0);
  EXPECT_EQ(CloseSocket(INVALID_SOCKET), 1);
  SOCKET socket = 0;
  EXPECT_EQ(ConnectHost(&socket, "999.1.1.1", 80, 0), 1);
  EXPECT_EQ(socket, INVALID_SOCKET);
}

TEST(xSocketUdpTest, DatagramReachesTheBoundSocketAndNamesItsSender) {
  ASSERT_EQ(NetStartup(), 0);
  SOCKET receiver = INVALID_SOCKET;
  SOCKET sender = INVALID_SOCKET;
  ASSERT_EQ(BindUdp(&receiver, 0), 0);
  ASSERT_EQ(BindUdp(&sender, 0), 0);
  SOCKADDR_IN bound = {};
  int length = sizeof(bound);
  ASSERT_EQ(getsockname(receiver, reinterpret_cast<SOCKADDR*>(&bound), &length), 0);
  SOCKADDR_IN senderBound = {};
  length = sizeof(senderBound);
  ASSERT_EQ(getsockname(sender, reinterpret_cast<SOCKADDR*>(&senderBound), &length), 0);

  EXPECT_EQ(SendToHostTimed(sender, "dgram", 5, "127.0.0.1", ntohs(bound.sin_port), 1000), 5);
  char buffer[16];
  SOCKADDR_IN from = {};
  ASSERT_EQ(RecvFromTimed(receiver, buffer, sizeof(buffer), &from, 1000), 5);
  EXPECT_EQ(std::string(buffer, 5), "dgram");
  EXPECT_TRUE(SockAddrEquals(from, "127.0.0.1", ntohs(senderBound.sin_port)));
  EXPECT_FALSE(SockAddrEquals(from, "127.0.0.2", ntohs(senderBound.sin_port)));
  SOCKADDR_IN copy = from;
  EXPECT_TRUE(SameSockAddr(from, copy));
  copy.sin_port = htons(uint16_t(ntohs(copy.sin_port) + 1));
  EXPECT_FALSE(SameSockAddr(from, copy));
  EXPECT_EQ(RecvFromTimed(receiver, buffer, sizeof(buffer), &from, 0), 0);

  CloseSocket(sender);
  CloseSocket(receiver);
  NetCleanup();
}

}  // namespace
