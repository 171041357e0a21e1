// The native side of the Winsock stand-in. This header names no system type,
// so the Winsock side (which has its own sockaddr, fd_set and constants) and
// the POSIX side never meet in one translation unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qw::net {

enum class Family { Unspecified, Inet, Inet6 };

struct Endpoint {
  Family family = Family::Inet;
  uint16_t portNetworkOrder = 0;
  uint8_t address[16] = {};  // 4 bytes for Inet, 16 for Inet6, network order
  uint32_t flowInfo = 0;
  uint32_t scopeId = 0;
};

// Message flags, in the values Winsock gives them.
constexpr int kMessageOob = 0x1;
constexpr int kMessagePeek = 0x2;
constexpr int kMessageDontRoute = 0x4;
constexpr int kMessageWaitAll = 0x8;

enum class Option {
  ReuseAddress, KeepAlive, Broadcast, DontRoute, OobInline, SendBuffer, ReceiveBuffer,
  SendTimeoutMs, ReceiveTimeoutMs, Linger, Error, Type, AcceptConnections,
  NoDelay, IpTtl, MulticastTtl, MulticastLoop, MulticastInterface, AddMembership, DropMembership, V6Only
};

struct OptionValue {
  int32_t number = 0;  // flags, sizes, milliseconds; for Error the Winsock code
  bool lingerOn = false;
  uint16_t lingerSeconds = 0;
  uint8_t group[4] = {};
  uint8_t interfaceAddress[4] = {};
};

struct PollEntry {
  int fd = -1;
  bool wantRead = false;
  bool wantWrite = false;
  bool wantExcept = false;
  bool readable = false;
  bool writable = false;
  bool exceptional = false;
};

// Address-information flags, in the values Winsock gives them.
constexpr int kAiPassive = 0x1;
constexpr int kAiCanonName = 0x2;
constexpr int kAiNumericHost = 0x4;
constexpr int kAiNumericService = 0x8;
constexpr int kAiAll = 0x100;
constexpr int kAiAddrConfig = 0x400;
constexpr int kAiV4Mapped = 0x800;

struct ResolveHints {
  int flags = 0;
  Family family = Family::Unspecified;
  int socketType = 0;
  int protocol = 0;
};

struct ResolvedAddress {
  int socketType = 0;
  int protocol = 0;
  Endpoint endpoint;
  std::string canonicalName;
};

// Every call below returns -1 (or false) on failure with the Winsock code in
// the calling thread's last error.
int OpenSocket(Family family, int type, int protocol);
int CloseSocket(int fd);
int Bind(int fd, const Endpoint& local);
int Connect(int fd, const Endpoint& remote);
int Listen(int fd, int backlog);
int Accept(int fd, Endpoint* remote);
long Send(int fd, const void* data, size_t length, int flags, const Endpoint* to);
long Receive(int fd, void* data, size_t length, int flags, Endpoint* from);
int Shutdown(int fd, int how);
int LocalEndpoint(int fd, Endpoint& local);
int PeerEndpoint(int fd, Endpoint& peer);
int SetOption(int fd, Option option, const OptionValue& value);
int GetOption(int fd, Option option, OptionValue& value);
int SetNonBlocking(int fd, bool nonBlocking);
int BytesAvailable(int fd, uint32_t& bytes);
// Waits up to timeoutMs (-1: no limit); the number of entries with an event.
int Poll(std::vector<PollEntry>& entries, int timeoutMs);

// 0 or the Winsock error code (WSAHOST_NOT_FOUND...).
int Resolve(const char* node, const char* service, const ResolveHints& hints, std::vector<ResolvedAddress>& results);
int LocalHostName(std::string& name);
// Strict text forms (inet_pton) and the classic IPv4 forms (inet_addr).
bool ParseAddress(Family family, const char* text, uint8_t* address);
bool ParseIpv4Loose(const char* text, uint32_t& addressNetworkOrder);
bool FormatAddress(Family family, const void* address, std::string& text);

int WsaErrorFromErrno(int error);

}  // namespace qw::net
