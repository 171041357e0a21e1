// The Winsock socket calls: start-up, sockets, transfers, select, ioctls and options.
#include <climits>
#include <cstring>
#include <vector>

#include "net/SockaddrCodec.h"
#include "net/SocketCalls.h"
#include "net/WinsockState.h"
#include "ws2tcpip.h"

namespace {

using qw::net::Endpoint;
using qw::net::Option;
using qw::net::OptionValue;
using qw::net::SockaddrCodec;

// Lets a call report an error in one expression: the code goes to WSASetLastError and SOCKET_ERROR
// comes back. Calls that return a SOCKET set the error themselves, because they must return
// INVALID_SOCKET.
int Fail(int error) {
  WSASetLastError(error);
  return SOCKET_ERROR;
}

// The descriptor behind a SOCKET; -1 with WSAENOTSOCK for a value that cannot be one.
int Descriptor(SOCKET s) {
  // INVALID_SOCKET has every bit set, so it lands here too. Without the range check the cast below
  // could turn a large handle into some other, valid descriptor.
  if (s > static_cast<SOCKET>(INT_MAX)) {
    WSASetLastError(WSAENOTSOCK);
    return -1;
  }
  return static_cast<int>(s);
}

// Narrows a transfer count to the int Winsock returns. The callers pass an int length, so a count
// within that length fits. No error code is set here; the last error stays as the transfer left
// it.
int Result(long value) { return value < 0 ? SOCKET_ERROR : static_cast<int>(value); }

// Looks the pair up by level and name together, since the same number can mean different options
// at different levels. On false, option is left unassigned, so callers must not read it.
bool OptionFor(int level, int name, Option& option) {
  struct Entry {
    int level;
    int name;
    Option option;
  };
  // SO_LINGER and SO_DONTLINGER share Option::Linger. DecodeOption and EncodeOption therefore also
  // take the Windows name, to tell the two buffer layouts and their opposite meanings apart.
  static const Entry kOptions[] = {
      {SOL_SOCKET, SO_REUSEADDR, Option::ReuseAddress},     {SOL_SOCKET, SO_KEEPALIVE, Option::KeepAlive},
      {SOL_SOCKET, SO_BROADCAST, Option::Broadcast},        {SOL_SOCKET, SO_DONTROUTE, Option::DontRoute},
      {SOL_SOCKET, SO_OOBINLINE, Option::OobInline},        {SOL_SOCKET, SO_SNDBUF, Option::SendBuffer},
      {SOL_SOCKET, SO_RCVBUF, Option::ReceiveBuffer},       {SOL_SOCKET, SO_SNDTIMEO, Option::SendTimeoutMs},
      {SOL_SOCKET, SO_RCVTIMEO, Option::ReceiveTimeoutMs},  {SOL_SOCKET, SO_LINGER, Option::Linger},
      {SOL_SOCKET, SO_DONTLINGER, Option::Linger},          {SOL_SOCKET, SO_ERROR, Option::Error},
      {SOL_SOCKET, SO_TYPE, Option::Type},                  {SOL_SOCKET, SO_ACCEPTCONN, Option::AcceptConnections},
      {IPPROTO_TCP, TCP_NODELAY, Option::NoDelay},          {IPPROTO_IP, IP_TTL, Option::IpTtl},
      {IPPROTO_IP, IP_MULTICAST_TTL, Option::MulticastTtl}, {IPPROTO_IP, IP_MULTICAST_LOOP, Option::MulticastLoop},
      {IPPROTO_IP, IP_MULTICAST_IF, Option::MulticastInterface},
      {IPPROTO_IP, IP_ADD_MEMBERSHIP, Option::AddMembership},
      {IPPROTO_IP, IP_DROP_MEMBERSHIP, Option::DropMembership},
      {IPPROTO_IPV6, IPV6_V6ONLY, Option::V6Only}};
  for (const Entry& entry : kOptions) {
    if (entry.level == level && entry.name == name) {
      option = entry.option;
      return true;
    }
  }
  return false;
}

// Reads a Windows option buffer; BOOL options may come as a single byte.
bool DecodeOption(Option option, int name, const char* data, int length, OptionValue& value) {
  if (!data || length < 1) return false;
  switch (option) {
    case Option::Linger: {
      // SO_DONTLINGER is a BOOL with the opposite sense: 1 turns lingering off, 0 turns it on.
      // lingerSeconds is not touched on this path.
      if (name == SO_DONTLINGER) {
        int dontLinger = 0;
        // The int starts at zero because a short buffer fills only its first byte, which is the
        // low one on a little-endian machine; a length of 2 or 3 also reads just that byte.
        std::memcpy(&dontLinger, data, length >= 4 ? 4 : 1);
        value.lingerOn = dontLinger == 0;
        return true;
      }
      if (length < static_cast<int>(sizeof(LINGER))) return false;
      LINGER linger;
      std::memcpy(&linger, data, sizeof(linger));
      value.lingerOn = linger.l_onoff != 0;
      value.lingerSeconds = linger.l_linger;
      return true;
    }
    case Option::AddMembership:
    case Option::DropMembership: {
      if (length < static_cast<int>(sizeof(IP_MREQ))) return false;
      // IP_MREQ holds the group address first and the interface address after it, four bytes each.
      // They are copied byte for byte, so they stay in network order.
      std::memcpy(value.group, data, 4);
      std::memcpy(value.interfaceAddress, data + 4, 4);
      return true;
    }
    case Option::MulticastInterface:
      if (length < 4) return false;
      std::memcpy(value.interfaceAddress, data, 4);
      return true;
    default:
      if (length >= 4) {
        std::memcpy(&value.number, data, 4);
      } else {
        // The cast to unsigned char keeps a single byte in 0 to 255; a byte of 0xFF gives 255,
        // where a signed char would give -1.
        value.number = static_cast<unsigned char>(data[0]);
      }
      return true;
  }
}

// Writes either a LINGER or a 32-bit number. Both take four bytes (LINGER is two 16-bit fields),
// so one length check covers them and the reported length is 4 either way. A buffer shorter than
// that is refused and left unwritten.
bool EncodeOption(Option option, int name, const OptionValue& value, char* data, int* length) {
  if (!data || !length || *length < 4) return false;
  if (option == Option::Linger && name == SO_LINGER) {
    const LINGER linger{static_cast<u_short>(value.lingerOn ? 1 : 0), value.lingerSeconds};
    std::memcpy(data, &linger, sizeof(linger));
  } else {
    // Option::Linger can reach this line only as SO_DONTLINGER, so the flag is inverted: lingering
    // on reads back as 0, off as 1.
    const int32_t number = option == Option::Linger ? (value.lingerOn ? 0 : 1) : value.number;
    std::memcpy(data, &number, sizeof(number));
  }
  *length = 4;
  return true;
}

// Finds the entry for a descriptor or appends one, so a socket named in several sets is polled
// once with its wants combined. The reference is good only until the next append, which may move
// the vector's storage.
qw::net::PollEntry& EntryFor(std::vector<qw::net::PollEntry>& entries, int fd) {
  for (auto& entry : entries) {
    if (entry.fd == fd) return entry;
  }
  entries.push_back(qw::net::PollEntry{});
  entries.back().fd = fd;
  return entries.back();
}

// Marks one kind of interest, chosen by the member pointer, for each socket in the set. A null set
// adds nothing and succeeds. A bad handle stops the walk with WSAENOTSOCK already set by
// Descriptor.
bool AddSet(std::vector<qw::net::PollEntry>& entries, const fd_set* set, bool qw::net::PollEntry::*want) {
  if (!set) return true;
  for (u_int i = 0; i < set->fd_count; ++i) {
    const int fd = Descriptor(set->fd_array[i]);
    if (fd < 0) return false;
    EntryFor(entries, fd).*want = true;
  }
  return true;
}

// Compacts the set in place to its ready sockets and returns how many stay. With handles 5, 7, 9
// and only 5 and 9 ready, 9 moves to slot 1 and fd_count becomes 2.
int KeepReady(std::vector<qw::net::PollEntry>& entries, fd_set* set, bool qw::net::PollEntry::*ready) {
  if (!set) return 0;
  u_int kept = 0;
  for (u_int i = 0; i < set->fd_count; ++i) {
    // AddSet has already range-checked these handles and made their entries, so the cast keeps the
    // value and EntryFor finds an entry without appending. kept never passes i, so no slot is
    // overwritten before it is read.
    if (EntryFor(entries, static_cast<int>(set->fd_array[i])).*ready) set->fd_array[kept++] = set->fd_array[i];
  }
  set->fd_count = kept;
  return static_cast<int>(kept);
}

}  // namespace

int WSAAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
  // The major version is in the low byte and the minor in the high byte, so version 1.1 is 0x0101.
  // The two refusals come before Start, so a failed call needs no WSACleanup.
  if (LOBYTE(wVersionRequested) < 1) return WSAVERNOTSUPPORTED;
  if (!lpWSAData) return WSAEFAULT;
  std::memset(lpWSAData, 0, sizeof(*lpWSAData));
  // Requests above 2.2 are answered with 2.2, so 2.3 and 3.0 both come back as 2.2, while 1.1 is
  // echoed unchanged.
  const bool above22 = LOBYTE(wVersionRequested) > 2 || (LOBYTE(wVersionRequested) == 2 && HIBYTE(wVersionRequested) > 2);
  lpWSAData->wVersion = above22 ? MAKEWORD(2, 2) : wVersionRequested;
  lpWSAData->wHighVersion = MAKEWORD(2, 2);
  std::strcpy(lpWSAData->szDescription, "WinSock 2.0");
  std::strcpy(lpWSAData->szSystemStatus, "Running");
  qw::net::WinsockState::Start();
  return 0;
}

int WSAAPI WSACleanup(void) { return qw::net::WinsockState::Stop() ? 0 : Fail(WSANOTINITIALISED); }

// Winsock errors share the thread's ordinary last-error value, so a Win32 call made between a
// failure and this one can replace the code.
int WSAAPI WSAGetLastError(void) { return static_cast<int>(GetLastError()); }

void WSAAPI WSASetLastError(int iError) { SetLastError(static_cast<DWORD>(iError)); }

int WSAAPI __WSAFDIsSet(SOCKET fd, fd_set* set) {
  for (u_int i = 0; set && i < set->fd_count; ++i) {
    if (set->fd_array[i] == fd) return 1;
  }
  return 0;
}

SOCKET WSAAPI socket(int af, int type, int protocol) {
  // Tested before the arguments, so a process that has not started Winsock gets WSANOTINITIALISED
  // whatever family it asks for.
  if (!qw::net::WinsockState::RequireStarted()) return INVALID_SOCKET;
  qw::net::Family family;
  if (!SockaddrCodec::ToFamily(af, family) || family == qw::net::Family::Unspecified) {
    WSASetLastError(WSAEAFNOSUPPORT);
    return INVALID_SOCKET;
  }
  const int fd = qw::net::OpenSocket(family, type, protocol);
  return fd < 0 ? INVALID_SOCKET : static_cast<SOCKET>(fd);
}

int WSAAPI closesocket(SOCKET s) {
  const int fd = Descriptor(s);
  return fd < 0 ? SOCKET_ERROR : qw::net::CloseSocket(fd);
}

int WSAAPI bind(SOCKET s, const struct sockaddr* name, int namelen) {
  Endpoint endpoint;
  const int fd = Descriptor(s);
  // The descriptor is tested first, so a bad handle reports WSAENOTSOCK even when the address is
  // bad as well. For a refused address no code is set here; the last error is what ToEndpoint
  // left.
  if (fd < 0 || !SockaddrCodec::ToEndpoint(name, namelen, endpoint)) return SOCKET_ERROR;
  return qw::net::Bind(fd, endpoint);
}

int WSAAPI listen(SOCKET s, int backlog) {
  const int fd = Descriptor(s);
  // Caps the queue length from above only: 100000 becomes 4096, while smaller values go through as
  // given.
  return fd < 0 ? SOCKET_ERROR : qw::net::Listen(fd, backlog > 4096 ? 4096 : backlog);
}

SOCKET WSAAPI accept(SOCKET s, struct sockaddr* addr, int* addrlen) {
  const int fd = Descriptor(s);
  if (fd < 0) return INVALID_SOCKET;
  // Checked before Accept, so a buffer that could not hold even an IPv4 address fails the call
  // while the connection is still waiting in the queue.
  if (addr && (!addrlen || *addrlen < static_cast<int>(sizeof(SOCKADDR_IN)))) {
    WSASetLastError(WSAEFAULT);
    return INVALID_SOCKET;
  }
  Endpoint remote;
  const int accepted = qw::net::Accept(fd, &remote);
  if (accepted < 0) return INVALID_SOCKET;
  if (addr && !SockaddrCodec::FromEndpoint(remote, addr, addrlen)) {
    // The caller will never see this descriptor, so it has to be closed here or it would leak. The
    // error is set after the close so that closing cannot replace it.
    qw::net::CloseSocket(accepted);
    WSASetLastError(WSAEFAULT);
    return INVALID_SOCKET;
  }
  return static_cast<SOCKET>(accepted);
}

int WSAAPI connect(SOCKET s, const struct sockaddr* name, int namelen) {
  Endpoint endpoint;
  const int fd = Descriptor(s);
  if (fd < 0 || !SockaddrCodec::ToEndpoint(name, namelen, endpoint)) return SOCKET_ERROR;
  return qw::net::Connect(fd, endpoint);
}

int WSAAPI send(SOCKET s, const char* buf, int len, int flags) {
  const int fd = Descriptor(s);
  if (fd < 0) return SOCKET_ERROR;
  // A negative length would become a huge size_t in the cast below. A null buffer is accepted with
  // a length of zero.
  if (len < 0 || (!buf && len > 0)) return Fail(WSAEFAULT);
  return Result(qw::net::Send(fd, buf, static_cast<size_t>(len), flags, nullptr));
}

int WSAAPI recv(SOCKET s, char* buf, int len, int flags) {
  const int fd = Descriptor(s);
  if (fd < 0) return SOCKET_ERROR;
  if (len < 0 || (!buf && len > 0)) return Fail(WSAEFAULT);
  return Result(qw::net::Receive(fd, buf, static_cast<size_t>(len), flags, nullptr));
}

int WSAAPI sendto(SOCKET s, const char* buf, int len, int flags, const struct sockaddr* to, int tolen) {
  const int fd = Descriptor(s);
  if (fd < 0) return SOCKET_ERROR;
  if (len < 0 || (!buf && len > 0)) return Fail(WSAEFAULT);
  // Without an address this is the same as send, and tolen is ignored.
  if (!to) return Result(qw::net::Send(fd, buf, static_cast<size_t>(len), flags, nullptr));
  Endpoint endpoint;
  if (!SockaddrCodec::ToEndpoint(to, tolen, endpoint)) return SOCKET_ERROR;
  return Result(qw::net::Send(fd, buf, static_cast<size_t>(len), flags, &endpoint));
}

int WSAAPI recvfrom(SOCKET s, char* buf, int len, int flags, struct sockaddr* from, int* fromlen) {
  const int fd = Descriptor(s);
  if (fd < 0) return SOCKET_ERROR;
  if (len < 0 || (!buf && len > 0)) return Fail(WSAEFAULT);
  Endpoint endpoint;
  const long received = qw::net::Receive(fd, buf, static_cast<size_t>(len), flags, &endpoint);
  if (received < 0) return SOCKET_ERROR;
  // A null from means the caller does not want the sender, and fromlen is then not looked at.
  if (from && !SockaddrCodec::FromEndpoint(endpoint, from, fromlen)) return SOCKET_ERROR;
  return static_cast<int>(received);
}

int WSAAPI shutdown(SOCKET s, int how) {
  const int fd = Descriptor(s);
  if (fd < 0) return SOCKET_ERROR;
  if (how < SD_RECEIVE || how > SD_BOTH) return Fail(WSAEINVAL);
  return qw::net::Shutdown(fd, how);
}

// Merges the three sets into one poll list, waits, then cuts each set down to its ready sockets.
// The sets are rewritten only after Poll succeeds, so a failed call leaves them as passed. nfds is
// not read.
int WSAAPI select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const struct timeval* timeout) {
  std::vector<qw::net::PollEntry> entries;
  if (!AddSet(entries, readfds, &qw::net::PollEntry::wantRead) ||
      !AddSet(entries, writefds, &qw::net::PollEntry::wantWrite) ||
      !AddSet(entries, exceptfds, &qw::net::PollEntry::wantExcept))
    return SOCKET_ERROR;
  // With no socket in any set there is nothing to wait for, so select cannot be used here as a
  // plain sleep.
  if (entries.empty()) return Fail(WSAEINVAL);
  // Microseconds are rounded up so that a short wait does not turn into a mere poll: 1 gives 1 ms
  // and 1500 gives 2 ms, while 0 stays 0. A null timeout becomes -1.
  const int timeoutMs =
      timeout ? static_cast<int>(timeout->tv_sec * 1000 + (timeout->tv_usec + 999) / 1000) : -1;
  if (qw::net::Poll(entries, timeoutMs) < 0) return SOCKET_ERROR;
  // The result counts set memberships, not sockets: one that is both readable and writable adds 2.
  return KeepReady(entries, readfds, &qw::net::PollEntry::readable) +
         KeepReady(entries, writefds, &qw::net::PollEntry::writable) +
         KeepReady(entries, exceptfds, &qw::net::PollEntry::exceptional);
}

int WSAAPI ioctlsocket(SOCKET s, long cmd, u_long* argp) {
  const int fd = Descriptor(s);
  if (fd < 0) return SOCKET_ERROR;
  if (!argp) return Fail(WSAEFAULT);
  if (cmd == FIONBIO) return qw::net::SetNonBlocking(fd, *argp != 0);
  if (cmd == FIONREAD) {
    // Read into a local first, so argp is written only when the query succeeds.
    uint32_t available = 0;
    if (qw::net::BytesAvailable(fd, available) != 0) return SOCKET_ERROR;
    *argp = available;
    return 0;
  }
  if (cmd == SIOCATMARK) {
    *argp = TRUE;
    return 0;
  }
  return Fail(WSAEINVAL);
}

int WSAAPI WSAIoctl(SOCKET s, DWORD dwIoControlCode, LPVOID lpvInBuffer, DWORD cbInBuffer, LPVOID lpvOutBuffer,
                    DWORD cbOutBuffer, LPDWORD lpcbBytesReturned, LPWSAOVERLAPPED lpOverlapped,
                    LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine) {
  const int fd = Descriptor(s);
  if (fd < 0) return SOCKET_ERROR;
  // Cleared before the code is examined, so the paths that fail or return no data report zero
  // bytes.
  if (lpcbBytesReturned) *lpcbBytesReturned = 0;
  // Unconnected UDP sockets here never report an earlier ICMP error on the next
  // receive, so turning that report off needs nothing.
  if (dwIoControlCode == SIO_UDP_CONNRESET) return cbInBuffer >= sizeof(BOOL) && lpvInBuffer ? 0 : Fail(WSAEFAULT);
  if (dwIoControlCode == static_cast<DWORD>(FIONBIO)) {
    // The flag arrives in the input buffer here, whereas ioctlsocket takes it through argp; a
    // nonzero value means non-blocking in both.
    if (!lpvInBuffer || cbInBuffer < sizeof(ULONG)) return Fail(WSAEFAULT);
    return qw::net::SetNonBlocking(fd, *static_cast<const ULONG*>(lpvInBuffer) != 0);
  }
  if (dwIoControlCode == static_cast<DWORD>(FIONREAD)) {
    if (!lpvOutBuffer || cbOutBuffer < sizeof(ULONG)) return Fail(WSAEFAULT);
    uint32_t available = 0;
    if (qw::net::BytesAvailable(fd, available) != 0) return SOCKET_ERROR;
    *static_cast<ULONG*>(lpvOutBuffer) = available;
    if (lpcbBytesReturned) *lpcbBytesReturned = sizeof(ULONG);
    return 0;
  }
  return Fail(WSAEOPNOTSUPP);
}

int WSAAPI setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
  const int fd = Descriptor(s);
  if (fd < 0) return SOCKET_ERROR;
  Option option;
  // The option is resolved before the buffer is looked at, so an unknown option gives
  // WSAENOPROTOOPT even with a bad buffer.
  if (!OptionFor(level, optname, option)) return Fail(WSAENOPROTOOPT);
  OptionValue value;
  if (!DecodeOption(option, optname, optval, optlen, value)) return Fail(WSAEFAULT);
  return qw::net::SetOption(fd, option, value);
}

int WSAAPI getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen) {
  const int fd = Descriptor(s);
  if (fd < 0) return SOCKET_ERROR;
  Option option;
  if (!OptionFor(level, optname, option)) return Fail(WSAENOPROTOOPT);
  OptionValue value;
  if (qw::net::GetOption(fd, option, value) != 0) return SOCKET_ERROR;
  return EncodeOption(option, optname, value, optval, optlen) ? 0 : Fail(WSAEFAULT);
}

int WSAAPI getsockname(SOCKET s, struct sockaddr* name, int* namelen) {
  Endpoint endpoint;
  const int fd = Descriptor(s);
  if (fd < 0 || qw::net::LocalEndpoint(fd, endpoint) != 0) return SOCKET_ERROR;
  return SockaddrCodec::FromEndpoint(endpoint, name, namelen) ? 0 : SOCKET_ERROR;
}

int WSAAPI getpeername(SOCKET s, struct sockaddr* name, int* namelen) {
  Endpoint endpoint;
  const int fd = Descriptor(s);
  if (fd < 0 || qw::net::PeerEndpoint(fd, endpoint) != 0) return SOCKET_ERROR;
  return SockaddrCodec::FromEndpoint(endpoint, name, namelen) ? 0 : SOCKET_ERROR;
}
