/*
 * Drives the Winsock API over real loopback TCP sockets: a non-blocking connect with an echo, a
 * refused connect, socket options, address conversion and name lookup. The fixture brackets its
 * tests with WSAStartup and WSACleanup, and its helpers make a listener on a port the system
 * picks, so no test depends on a fixed port being free. The last test stands outside the fixture
 * because it needs the library not to be started. Error codes are read right after the failing
 * call, before another call can replace them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "winsock2.h"
#include "ws2tcpip.h"

namespace {

class WinsockTest : public testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &data));
    EXPECT_EQ(MAKEWORD(2, 2), data.wVersion);
  }
  // Startups are counted, so this must balance the one in SetUp. A leftover count would let the
  // socket call in CallsFailBeforeStartup succeed when it runs in the same process.
  void TearDown() override { EXPECT_EQ(0, WSACleanup()); }

  // Takes the port in host order and stores it in network order: 8080 is 0x1F90 and lies in memory
  // as the bytes 1F 90.
  static SOCKADDR_IN Loopback(u_short port) {
    SOCKADDR_IN address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

  // A listening socket on a free loopback port.
  static SOCKET Listen(u_short& port) {
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // Port 0 lets the system choose. The choice is known only after bind, so getsockname reads it
    // back below.
    SOCKADDR_IN address = Loopback(0);
    EXPECT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    EXPECT_EQ(0, listen(listener, SOMAXCONN));
    int length = sizeof(address);
    EXPECT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length));
    port = ntohs(address.sin_port);
    return listener;
  }
};

TEST_F(WinsockTest, NonBlockingConnectFinishedBySelectThenEcho) {
  u_short port = 0;
  SOCKET listener = Listen(port);
  ASSERT_NE(INVALID_SOCKET, listener);

  SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  u_long nonBlocking = 1;
  ASSERT_EQ(0, ioctlsocket(client, FIONBIO, &nonBlocking));
  SOCKADDR_IN server = Loopback(port);
  const int connected = connect(client, reinterpret_cast<sockaddr*>(&server), sizeof(server));
  // On loopback the connect may finish at once or still be under way. Both are accepted; only
  // another error fails the test.
  if (connected == SOCKET_ERROR) {
    EXPECT_EQ(WSAEWOULDBLOCK, WSAGetLastError());
  }

  fd_set writable;
  FD_ZERO(&writable);
  FD_SET(client, &writable);
  // A Winsock set is a counted array of sockets, so adding one twice must not store it twice.
  FD_SET(client, &writable);
  EXPECT_EQ(1u, writable.fd_count) << "a socket is in a set once";
  timeval timeout{5, 0};
  // The first argument is 0 because Winsock ignores it. Writable means only that the connect is
  // over; SO_ERROR below tells whether it went well, and error starts at -1 so that a 0 must have
  // been written.
  ASSERT_EQ(1, select(0, nullptr, &writable, nullptr, &timeout));
  EXPECT_TRUE(FD_ISSET(client, &writable));
  int error = -1;
  int length = sizeof(error);
  ASSERT_EQ(0, getsockopt(client, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length));
  EXPECT_EQ(0, error);

  SOCKADDR_IN peer;
  int peerLength = sizeof(peer);
  // One thread can connect first and accept later because the system completes the handshake for a
  // listening socket and queues the connection.
  SOCKET served = accept(listener, reinterpret_cast<sockaddr*>(&peer), &peerLength);
  ASSERT_NE(INVALID_SOCKET, served);
  EXPECT_EQ(static_cast<int>(sizeof(SOCKADDR_IN)), peerLength);
  EXPECT_STREQ("127.0.0.1", inet_ntoa(peer.sin_addr));

  const char message[] = "ping";
  ASSERT_EQ(4, send(client, message, 4, 0));
  char buffer[16] = {};
  ASSERT_EQ(4, recv(served, buffer, sizeof(buffer), 0));
  ASSERT_EQ(4, send(served, buffer, 4, 0));

  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(client, &readable);
  // FIONREAD counts only what has already arrived, so the echo has to be waited for first.
  ASSERT_EQ(1, select(0, &readable, nullptr, nullptr, &timeout));
  u_long pending = 0;
  ASSERT_EQ(0, ioctlsocket(client, FIONREAD, &pending));
  EXPECT_EQ(4u, pending);
  std::memset(buffer, 0, sizeof(buffer));
  ASSERT_EQ(4, recv(client, buffer, sizeof(buffer), 0));
  EXPECT_STREQ("ping", buffer);
  // With the connection open and nothing queued, a non-blocking read fails with WSAEWOULDBLOCK. A
  // result of 0 is kept for a peer that has closed, as checked further down.
  EXPECT_EQ(SOCKET_ERROR, recv(client, buffer, sizeof(buffer), 0));
  EXPECT_EQ(WSAEWOULDBLOCK, WSAGetLastError());

  EXPECT_EQ(0, shutdown(served, SD_BOTH));
  EXPECT_EQ(0, closesocket(served));
  // The set can be used again without filling it: select leaves the ready sockets in it, and
  // client was ready last time.
  ASSERT_EQ(1, select(0, &readable, nullptr, nullptr, &timeout));
  EXPECT_EQ(0, recv(client, buffer, sizeof(buffer), 0)) << "orderly close reads as 0";
  EXPECT_EQ(0, closesocket(client));
  EXPECT_EQ(0, closesocket(listener));
}

TEST_F(WinsockTest, RefusedConnectReportsWsaConnRefused) {
  u_short port = 0;
  // The listener serves only to find a port that was free a moment ago.
  SOCKET listener = Listen(port);
  closesocket(listener);  // nothing listens on the port any more
  SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  SOCKADDR_IN server = Loopback(port);
  EXPECT_EQ(SOCKET_ERROR, connect(client, reinterpret_cast<sockaddr*>(&server), sizeof(server)));
  EXPECT_EQ(WSAECONNREFUSED, WSAGetLastError());
  closesocket(client);
  EXPECT_EQ(SOCKET_ERROR, closesocket(client));
  EXPECT_EQ(WSAENOTSOCK, WSAGetLastError());
}

TEST_F(WinsockTest, OptionsUseWindowsUnits) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  // 1500 ms is not a whole number of seconds, so a conversion that lost the fraction would read
  // back 1000 and be noticed.
  const DWORD timeoutMs = 1500;
  ASSERT_EQ(0, setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs), sizeof(timeoutMs)));
  DWORD read = 0;
  int length = sizeof(read);
  ASSERT_EQ(0, getsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&read), &length));
  EXPECT_EQ(timeoutMs, read);
  const LINGER linger{1, 2};
  ASSERT_EQ(0, setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&linger), sizeof(linger)));
  LINGER readLinger{};
  length = sizeof(readLinger);
  ASSERT_EQ(0, getsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&readLinger), &length));
  EXPECT_EQ(1, readLinger.l_onoff);
  EXPECT_EQ(2, readLinger.l_linger);
  const BOOL on = TRUE;
  EXPECT_EQ(0, setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof(on)));
  EXPECT_EQ(0, setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof(on)));
  EXPECT_EQ(0, setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on), sizeof(on)));
  EXPECT_EQ(SOCKET_ERROR, setsockopt(s, SOL_SOCKET, 0x7777, reinterpret_cast<const char*>(&on), sizeof(on)));
  EXPECT_EQ(WSAENOPROTOOPT, WSAGetLastError());
  closesocket(s);
}

TEST_F(WinsockTest, AddressTextsAndResolution) {
  EXPECT_EQ(htonl(0x0A000001), inet_addr("10.0.0.1"));
  EXPECT_EQ(INADDR_NONE, inet_addr("1.2.3.256"));
  IN6_ADDR address6;
  EXPECT_EQ(1, inet_pton(AF_INET6, "fe80::1", &address6));
  char text[INET6_ADDRSTRLEN];
  EXPECT_STREQ("fe80::1", inet_ntop(AF_INET6, &address6, text, sizeof(text)));
  IN_ADDR address4;
  // inet_pton has three results: 1 for a valid address, 0 for text that is no address of the
  // family, and -1 for a family it does not know.
  EXPECT_EQ(0, inet_pton(AF_INET, "999.1.1.1", &address4));
  EXPECT_EQ(-1, inet_pton(99, "1.1.1.1", &address4));

  hostent* host = gethostbyname("127.0.0.1");
  ASSERT_NE(nullptr, host);
  EXPECT_EQ(AF_INET, host->h_addrtype);
  EXPECT_EQ(htonl(INADDR_LOOPBACK), reinterpret_cast<IN_ADDR*>(host->h_addr)->s_addr);

  ADDRINFOA hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  // With this flag no name is looked up, so the text that is not an address fails below without
  // asking a name server.
  hints.ai_flags = AI_NUMERICHOST;
  ADDRINFOA* result = nullptr;
  ASSERT_EQ(0, getaddrinfo("127.0.0.1", "8080", &hints, &result));
  ASSERT_NE(nullptr, result);
  EXPECT_EQ(AF_INET, result->ai_family);
  EXPECT_EQ(sizeof(SOCKADDR_IN), result->ai_addrlen);
  EXPECT_EQ(htons(8080), reinterpret_cast<SOCKADDR_IN*>(result->ai_addr)->sin_port);
  freeaddrinfo(result);
  EXPECT_EQ(WSAHOST_NOT_FOUND, getaddrinfo("not an address", nullptr, &hints, &result));

  char name[256];
  EXPECT_EQ(0, gethostname(name, sizeof(name)));
  // One byte has no room for a name and its terminator.
  EXPECT_EQ(SOCKET_ERROR, gethostname(name, 1));
  EXPECT_EQ(WSAEFAULT, WSAGetLastError());
}

TEST(WinsockStartup, CallsFailBeforeStartup) {
  EXPECT_EQ(INVALID_SOCKET, socket(AF_INET, SOCK_STREAM, 0));
  EXPECT_EQ(WSANOTINITIALISED, WSAGetLastError());
  EXPECT_EQ(SOCKET_ERROR, WSACleanup());
}

}  // namespace
