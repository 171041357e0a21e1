#include "xSocket.h"

#include <cstring>

namespace {

constexpr int kListenBacklog = 128;
constexpr int kConnectLingerSeconds = 2;
constexpr int kMulticastTtl = 10;

int Result(bool ok) { return ok ? 0 : 1; }

int SetIntOption(SOCKET socket, int level, int name, int value) {
  return Result(setsockopt(socket, level, name, reinterpret_cast<const char*>(&value), sizeof(value)) == 0);
}

TIMEVAL TimeValOf(int milliseconds) {
  TIMEVAL time = {};
  time.tv_sec = milliseconds / 1000;
  time.tv_usec = (milliseconds % 1000) * 1000;
  return time;
}

SOCKADDR_IN AnyAddress(uint16_t port) {
  SOCKADDR_IN address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  return address;
}

int Fail(SOCKET* out, SOCKET socket) {
  if (socket != INVALID_SOCKET) closesocket(socket);
  *out = INVALID_SOCKET;
  return 1;
}

bool InProgress() {
  const int error = WSAGetLastError();
  return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS;
}

bool WaitConnected(SOCKET socket, int milliseconds) {
  fd_set writable;
  fd_set failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(socket, &writable);
  FD_SET(socket, &failed);
  const TIMEVAL time = TimeValOf(milliseconds);
  if (select(0, nullptr, &writable, &failed, &time) <= 0) return false;
  int error = 0;
  int length = sizeof(error);
  return getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) == 0 && error == 0;
}

int BoundUdp(SOCKET* out, const SOCKADDR_IN* address) {
  const SOCKET udp = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (udp == INVALID_SOCKET) return Fail(out, udp);
  if (SetReuseAddr(udp) || SetNonBlocking(udp)) return Fail(out, udp);
  if (address && bind(udp, reinterpret_cast<const SOCKADDR*>(address), sizeof(*address)) != 0) return Fail(out, udp);
  *out = udp;
  return 0;
}

bool HostAddress(const char* host, uint16_t port, SOCKADDR_IN* address) {
  *address = AnyAddress(port);
  if (IsDottedIPv4Text(host)) return inet_pton(AF_INET, host, &address->sin_addr) == 1;
  return ResolveHostIPv4(host, &address->sin_addr) == 0;
}

}  // namespace

int NetStartup() {
  WSADATA data;
  return Result(WSAStartup(MAKEWORD(2, 2), &data) == 0);
}

int NetCleanup() { return Result(WSACleanup() == 0); }

bool IsDottedIPv4Text(const char* text) {
  if (!text || !*text) return false;
  const size_t length = std::strlen(text);
  if (text[0] == '.' || text[length - 1] == '.') return false;
  int dots = 0;
  for (const char* c = text; *c; ++c) {
    if (*c == '.') {
      ++dots;
    } else if (*c < '0' || *c > '9') {
      return false;
    }
  }
  return dots == 3;
}

int ResolveHostIPv4(const char* name, IN_ADDR* address) {
  if (!name || !address) return 1;
  ADDRINFOA hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  ADDRINFOA* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) == 0 && found) {
    *address = reinterpret_cast<const SOCKADDR_IN*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return Result(address->s_addr != 0);
  }
  return Result(IsDottedIPv4Text(name) && inet_pton(AF_INET, name, address) == 1);
}

int ConnectHost(SOCKET* out, const char* host, uint16_t port, int milliseconds) {
  SOCKADDR_IN address;
  if (!HostAddress(host, port, &address)) return Fail(out, INVALID_SOCKET);
  return ConnectAddr(out, address, milliseconds);
}

int ConnectAddr(SOCKET* out, const SOCKADDR_IN& address, int milliseconds) {
  const SOCKET tcp = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (tcp == INVALID_SOCKET) return Fail(out, tcp);
  if (SetReuseAddr(tcp) || SetNonBlocking(tcp) || SetLinger(tcp, true, kConnectLingerSeconds)) return Fail(out, tcp);
  if (connect(tcp, reinterpret_cast<const SOCKADDR*>(&address), sizeof(address)) != 0) {
    if (!InProgress() || !WaitConnected(tcp, milliseconds)) return Fail(out, tcp);
  }
  *out = tcp;
  return 0;
}

int ListenTcp(SOCKET* out, uint16_t port) {
  const SOCKET tcp = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (tcp == INVALID_SOCKET) return Fail(out, tcp);
  const SOCKADDR_IN address = AnyAddress(port);
  if (SetReuseAddr(tcp) || SetNonBlocking(tcp)) return Fail(out, tcp);
  if (bind(tcp, reinterpret_cast<const SOCKADDR*>(&address), sizeof(address)) != 0) return Fail(out, tcp);
  if (listen(tcp, kListenBacklog) != 0) return Fail(out, tcp);
  *out = tcp;
  return 0;
}

SOCKET AcceptClient(SOCKET listening) {
  SOCKET client = accept(listening, nullptr, nullptr);
  if (client == INVALID_SOCKET) return client;
  if (SetReuseAddr(client) || SetNonBlocking(client) || SetLinger(client, true, 0)) Fail(&client, client);
  return client;
}

int BindUdp(SOCKET* out, uint16_t port) {
  const SOCKADDR_IN address = AnyAddress(port);
  return BoundUdp(out, &address);
}

int CreateUdpSocket(SOCKET* out) { return BoundUdp(out, nullptr); }

int CloseSocket(SOCKET socket) {
  if (socket == INVALID_SOCKET) return 1;
  shutdown(socket, SD_BOTH);
  return Result(closesocket(socket) == 0);
}

void DisableUdpConnReset(SOCKET socket) {
  if (WSAGetLastError() != WSAECONNRESET) return;
  BOOL report = FALSE;
  DWORD returned = 0;
  WSAIoctl(socket, SIO_UDP_CONNRESET, &report, sizeof(report), nullptr, 0, &returned, nullptr, nullptr);
}

int SelectOne(SOCKET socket, bool write, int milliseconds) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(socket, &set);
  const TIMEVAL time = TimeValOf(milliseconds);
  return select(0, write ? nullptr : &set, write ? &set : nullptr, nullptr, &time);
}

int SelectReadWrite(SOCKET socket, int milliseconds, bool* readable, bool* writable) {
  fd_set reads;
  fd_set writes;
  FD_ZERO(&reads);
  FD_ZERO(&writes);
  FD_SET(socket, &reads);
  FD_SET(socket, &writes);
  const TIMEVAL time = TimeValOf(milliseconds);
  const int result = select(0, &reads, &writes, nullptr, &time);
  *readable = result > 0 && FD_ISSET(socket, &reads);
  *writable = result > 0 && FD_ISSET(socket, &writes);
  return result;
}

int SelectMany(const SOCKET* sockets, int count, bool* ready, bool write, int milliseconds) {
  if (count < 0 || count > FD_SETSIZE) return SOCKET_ERROR;
  fd_set set;
  FD_ZERO(&set);
  for (int i = 0; i < count; ++i) FD_SET(sockets[i], &set);
  const TIMEVAL time = TimeValOf(milliseconds);
  const int result = select(0, write ? nullptr : &set, write ? &set : nullptr, nullptr, &time);
  for (int i = 0; i < count; ++i) ready[i] = result > 0 && FD_ISSET(sockets[i], &set);
  return result;
}

int RecvRaw(SOCKET socket, char* buffer, int length) { return recv(socket, buffer, length, 0); }

int RecvTimed(SOCKET socket, char* buffer, int length, int milliseconds) {
  const int ready = SelectOne(socket, false, milliseconds);
  if (ready == 0) return 0;
  const int received = ready > 0 ? RecvRaw(socket, buffer, length) : SOCKET_ERROR;
  return received > 0 ? received : -1;
}

int RecvFromRaw(SOCKET socket, char* buffer, int length, SOCKADDR_IN* from) {
  int fromLength = sizeof(*from);
  return recvfrom(socket, buffer, length, 0, reinterpret_cast<SOCKADDR*>(from), &fromLength);
}

int RecvFromTimed(SOCKET socket, char* buffer, int length, SOCKADDR_IN* from, int milliseconds) {
  const int ready = SelectOne(socket, false, milliseconds);
  if (ready == 0) return 0;
  const int received = ready > 0 ? RecvFromRaw(socket, buffer, length, from) : SOCKET_ERROR;
  return received >= 0 ? received : -1;
}

int SendRaw(SOCKET socket, const char* data, int length) { return send(socket, data, length, 0); }

int SendAllTimed(SOCKET socket, const char* data, int length, int milliseconds) {
  int sent = 0;
  while (sent < length) {
    const int ready = SelectOne(socket, true, milliseconds);
    if (ready == 0) return sent;
    const int result = ready > 0 ? SendRaw(socket, data + sent, length - sent) : SOCKET_ERROR;
    if (result <= 0) return 0;
    sent += result;
  }
  return sent;
}

int SendToRaw(SOCKET socket, const char* data, int length, const SOCKADDR_IN& to) {
  return sendto(socket, data, length, 0, reinterpret_cast<const SOCKADDR*>(&to), sizeof(to));
}

int SendToTimed(SOCKET socket, const char* data, int length, const SOCKADDR_IN& to, int milliseconds) {
  const int ready = SelectOne(socket, true, milliseconds);
  if (ready <= 0) return ready;
  return SendToRaw(socket, data, length, to);
}

int SendToHost(SOCKET socket, const char* data, int length, const char* host, uint16_t port) {
  SOCKADDR_IN to;
  if (!HostAddress(host, port, &to)) return SOCKET_ERROR;
  return SendToRaw(socket, data, length, to);
}

int SendToHostTimed(SOCKET socket, const char* data, int length, const char* host, uint16_t port,
                    int milliseconds) {
  SOCKADDR_IN to;
  if (!HostAddress(host, port, &to)) return SOCKET_ERROR;
  return SendToTimed(socket, data, length, to, milliseconds);
}

int SetNonBlocking(SOCKET socket) {
  u_long on = 1;
  return Result(ioctlsocket(socket, FIONBIO, &on) == 0);
}

int SetReuseAddr(SOCKET socket) { return SetIntOption(socket, SOL_SOCKET, SO_REUSEADDR, 1); }

int SetBroadcast(SOCKET socket) { return SetIntOption(socket, SOL_SOCKET, SO_BROADCAST, 1); }

int SetLinger(SOCKET socket, bool on, int seconds) {
  LINGER linger = {static_cast<u_short>(on ? 1 : 0), static_cast<u_short>(seconds)};
  return Result(setsockopt(socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&linger), sizeof(linger)) == 0);
}

int SetRecvBufferSize(SOCKET socket, int bytes) { return SetIntOption(socket, SOL_SOCKET, SO_RCVBUF, bytes); }

int SetSendBufferSize(SOCKET socket, int bytes) { return SetIntOption(socket, SOL_SOCKET, SO_SNDBUF, bytes); }

int JoinMulticastGroup(SOCKET socket, const char* group) {
  IP_MREQ request = {};
  if (!group || inet_pton(AF_INET, group, &request.imr_multiaddr) != 1) return 1;
  request.imr_interface.s_addr = htonl(INADDR_ANY);
  if (SetIntOption(socket, IPPROTO_IP, IP_MULTICAST_TTL, kMulticastTtl)) return 1;
  return Result(setsockopt(socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&request),
                           sizeof(request)) == 0);
}

bool SameSockAddr(const SOCKADDR_IN& a, const SOCKADDR_IN& b) {
  return a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

bool SockAddrEquals(const SOCKADDR_IN& address, const char* dotted, uint16_t port) {
  IN_ADDR expected;
  return dotted && inet_pton(AF_INET, dotted, &expected) == 1 && address.sin_port == htons(port) &&
         address.sin_addr.s_addr == expected.s_addr;
}
