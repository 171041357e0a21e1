/*
 * Carries out the neutral socket calls with POSIX sockets and hands errors back as Winsock codes.
 * An Endpoint becomes a native address through ToNative on the way in, and native addresses come
 * back through FromNative. Most calls end in Fail or FailErrno, which store the translated code
 * and return -1, while Resolve and LocalHostName return the code itself. Options, message flags
 * and resolver flags each pass through a translation step, because their numbers differ between
 * the two systems. No state is kept between calls apart from the thread's last error.
 */
#include "net/SocketCalls.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "net/WsaErrorCodes.h"
#include "win/base.h"

namespace qw::net {
namespace {

// Returning -1 lets callers store the code and leave in one statement.
int Fail(int wsaError) {
  SetLastError(static_cast<DWORD>(wsaError));
  return -1;
}

// Must directly follow the failed call, because any library call in between may overwrite errno.
int FailErrno() { return Fail(WsaErrorFromErrno(errno)); }

int NativeFamily(Family family) {
  switch (family) {
    case Family::Inet: return AF_INET;
    case Family::Inet6: return AF_INET6;
    default: return AF_UNSPEC;
  }
}

// Fills storage and returns the length the kernel expects for that family. An endpoint that is not
// Inet6, Unspecified included, is written as IPv4.
socklen_t ToNative(const Endpoint& endpoint, sockaddr_storage& storage) {
  std::memset(&storage, 0, sizeof(storage));
  if (endpoint.family == Family::Inet6) {
    auto& in6 = reinterpret_cast<sockaddr_in6&>(storage);
    in6.sin6_family = AF_INET6;
    in6.sin6_port = endpoint.portNetworkOrder;
    in6.sin6_flowinfo = endpoint.flowInfo;
    std::memcpy(&in6.sin6_addr, endpoint.address, 16);
    in6.sin6_scope_id = endpoint.scopeId;
    return sizeof(sockaddr_in6);
  }
  auto& in4 = reinterpret_cast<sockaddr_in&>(storage);
  in4.sin_family = AF_INET;
  in4.sin_port = endpoint.portNetworkOrder;
  std::memcpy(&in4.sin_addr, endpoint.address, 4);
  return sizeof(sockaddr_in);
}

// Whatever is not AF_INET6 is read as IPv4, and the family then keeps Endpoint's default of Inet.
// Callers that may meet other families must filter them first, as Resolve does.
Endpoint FromNative(const sockaddr* address) {
  Endpoint endpoint;
  if (address->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
    endpoint.family = Family::Inet6;
    endpoint.portNetworkOrder = in6->sin6_port;
    endpoint.flowInfo = in6->sin6_flowinfo;
    std::memcpy(endpoint.address, &in6->sin6_addr, 16);
    endpoint.scopeId = in6->sin6_scope_id;
  } else {
    const auto* in4 = reinterpret_cast<const sockaddr_in*>(address);
    endpoint.portNetworkOrder = in4->sin_port;
    std::memcpy(endpoint.address, &in4->sin_addr, 4);
  }
  return endpoint;
}

// Rebuilds the mask bit by bit because the values differ: kMessageWaitAll is 0x8, while Linux's
// MSG_WAITALL is 0x100. Bits not listed here are dropped.
int NativeMessageFlags(int flags) {
  int native = MSG_NOSIGNAL;  // a closed peer is an error result, never a signal
  if (flags & kMessageOob) native |= MSG_OOB;
  if (flags & kMessagePeek) native |= MSG_PEEK;
  if (flags & kMessageDontRoute) native |= MSG_DONTROUTE;
  if (flags & kMessageWaitAll) native |= MSG_WAITALL;
  return native;
}

// A failed query counts as blocking.
bool IsNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_NONBLOCK);
}

// A time-out on a blocking socket reports EAGAIN here and WSAETIMEDOUT on Windows.
int FailTransfer(int fd) {
  // On a non-blocking socket the same errno only means "not now", and FailErrno turns it into
  // WSAEWOULDBLOCK. The descriptor's mode is what tells the two cases apart.
  if ((errno == EAGAIN || errno == EWOULDBLOCK) && !IsNonBlocking(fd)) return Fail(WSAETIMEDOUT);
  return FailErrno();
}

struct NativeOption {
  int level;
  int name;
};

// Each enumerator has a case and there is no default, so a compiler can warn when a new Option is
// left out. The final return is reached only for a value outside the enum.
NativeOption NativeOptionOf(Option option) {
  switch (option) {
    case Option::ReuseAddress: return {SOL_SOCKET, SO_REUSEADDR};
    case Option::KeepAlive: return {SOL_SOCKET, SO_KEEPALIVE};
    case Option::Broadcast: return {SOL_SOCKET, SO_BROADCAST};
    case Option::DontRoute: return {SOL_SOCKET, SO_DONTROUTE};
    case Option::OobInline: return {SOL_SOCKET, SO_OOBINLINE};
    case Option::SendBuffer: return {SOL_SOCKET, SO_SNDBUF};
    case Option::ReceiveBuffer: return {SOL_SOCKET, SO_RCVBUF};
    case Option::SendTimeoutMs: return {SOL_SOCKET, SO_SNDTIMEO};
    case Option::ReceiveTimeoutMs: return {SOL_SOCKET, SO_RCVTIMEO};
    case Option::Linger: return {SOL_SOCKET, SO_LINGER};
    case Option::Error: return {SOL_SOCKET, SO_ERROR};
    case Option::Type: return {SOL_SOCKET, SO_TYPE};
    case Option::AcceptConnections: return {SOL_SOCKET, SO_ACCEPTCONN};
    case Option::NoDelay: return {IPPROTO_TCP, TCP_NODELAY};
    case Option::IpTtl: return {IPPROTO_IP, IP_TTL};
    case Option::MulticastTtl: return {IPPROTO_IP, IP_MULTICAST_TTL};
    case Option::MulticastLoop: return {IPPROTO_IP, IP_MULTICAST_LOOP};
    case Option::MulticastInterface: return {IPPROTO_IP, IP_MULTICAST_IF};
    case Option::AddMembership: return {IPPROTO_IP, IP_ADD_MEMBERSHIP};
    case Option::DropMembership: return {IPPROTO_IP, IP_DROP_MEMBERSHIP};
    case Option::V6Only: return {IPPROTO_IPV6, IPV6_V6ONLY};
  }
  return {SOL_SOCKET, 0};
}

bool IsTimeout(Option option) { return option == Option::SendTimeoutMs || option == Option::ReceiveTimeoutMs; }

int ResolveErrorToWsa(int error) {
  switch (error) {
    case EAI_AGAIN: return WSATRY_AGAIN;
    case EAI_BADFLAGS: return WSAEINVAL;
    case EAI_FAIL: return WSANO_RECOVERY;
    case EAI_FAMILY: return WSAEAFNOSUPPORT;
    case EAI_MEMORY: return WSA_NOT_ENOUGH_MEMORY;
    case EAI_SERVICE: return WSATYPE_NOT_FOUND;
    case EAI_SOCKTYPE: return WSAESOCKTNOSUPPORT;
    // The resolver left the real cause in errno, so it has to be read before another call can
    // change it.
    case EAI_SYSTEM: return WsaErrorFromErrno(errno);
    // Takes in EAI_NONAME, the usual answer for an unknown host.
    default: return WSAHOST_NOT_FOUND;
  }
}

int NativeResolveFlags(int flags) {
  int native = 0;
  if (flags & kAiPassive) native |= AI_PASSIVE;
  if (flags & kAiCanonName) native |= AI_CANONNAME;
  if (flags & kAiNumericHost) native |= AI_NUMERICHOST;
  if (flags & kAiNumericService) native |= AI_NUMERICSERV;
  if (flags & kAiAll) native |= AI_ALL;
  if (flags & kAiAddrConfig) native |= AI_ADDRCONFIG;
  if (flags & kAiV4Mapped) native |= AI_V4MAPPED;
  return native;
}

}  // namespace

int WsaErrorFromErrno(int error) {
  switch (error) {
    // GetOption depends on this: a socket with no pending error reads as 0 and must not fall to
    // the default.
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    // EWOULDBLOCK has the same value on Linux, so a case of its own would be a duplicate and not
    // compile.
    case EAGAIN: return WSAEWOULDBLOCK;
    // A non-blocking connect that has started gives EINPROGRESS here, whereas Winsock programs
    // expect WSAEWOULDBLOCK for it.
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    // Sending to a closed peer gives EPIPE, which has no Winsock counterpart; a reset is the
    // nearest meaning.
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case ELOOP: return WSAELOOP;
    case ENAMETOOLONG: return WSAENAMETOOLONG;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
  }
}

int OpenSocket(Family family, int type, int protocol) {
  // Close-on-exec is set in the same call, leaving no moment in which another thread could start a
  // program that inherits the descriptor.
  const int fd = ::socket(NativeFamily(family), type | SOCK_CLOEXEC, protocol);
  return fd < 0 ? FailErrno() : fd;
}

int CloseSocket(int fd) { return ::close(fd) == 0 ? 0 : FailErrno(); }

int Bind(int fd, const Endpoint& local) {
  sockaddr_storage storage;
  const socklen_t length = ToNative(local, storage);
  return ::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) == 0 ? 0 : FailErrno();
}

int Connect(int fd, const Endpoint& remote) {
  sockaddr_storage storage;
  const socklen_t length = ToNative(remote, storage);
  return ::connect(fd, reinterpret_cast<sockaddr*>(&storage), length) == 0 ? 0 : FailErrno();
}

int Listen(int fd, int backlog) { return ::listen(fd, backlog) == 0 ? 0 : FailErrno(); }

int Accept(int fd, Endpoint* remote) {
  sockaddr_storage storage;
  socklen_t length = sizeof(storage);
  // The accepted descriptor does not inherit close-on-exec from the listening one, so it is
  // requested again. A null remote only skips the address conversion.
  const int accepted = ::accept4(fd, reinterpret_cast<sockaddr*>(&storage), &length, SOCK_CLOEXEC);
  if (accepted < 0) return FailErrno();
  if (remote) *remote = FromNative(reinterpret_cast<sockaddr*>(&storage));
  return accepted;
}

long Send(int fd, const void* data, size_t length, int flags, const Endpoint* to) {
  sockaddr_storage storage;
  // Without a destination, sendto gets a null address and length 0 and acts like send on a
  // connected socket; storage is then never read.
  const socklen_t addressLength = to ? ToNative(*to, storage) : 0;
  const ssize_t sent = ::sendto(fd, data, length, NativeMessageFlags(flags),
                                to ? reinterpret_cast<sockaddr*>(&storage) : nullptr, addressLength);
  return sent < 0 ? FailTransfer(fd) : sent;
}

long Receive(int fd, void* data, size_t length, int flags, Endpoint* from) {
  sockaddr_storage storage;
  socklen_t addressLength = sizeof(storage);
  std::memset(&storage, 0, sizeof(storage));
  // NativeMessageFlags adds MSG_NOSIGNAL to each mask, but the flag concerns sending only, so it
  // is removed again.
  const ssize_t received = ::recvfrom(fd, data, length, NativeMessageFlags(flags) & ~MSG_NOSIGNAL,
                                      reinterpret_cast<sockaddr*>(&storage), &addressLength);
  if (received < 0) return FailTransfer(fd);
  if (from) *from = FromNative(reinterpret_cast<sockaddr*>(&storage));
  return received;
}

int Shutdown(int fd, int how) { return ::shutdown(fd, how) == 0 ? 0 : FailErrno(); }

int LocalEndpoint(int fd, Endpoint& local) {
  sockaddr_storage storage;
  socklen_t length = sizeof(storage);
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) return FailErrno();
  local = FromNative(reinterpret_cast<sockaddr*>(&storage));
  return 0;
}

int PeerEndpoint(int fd, Endpoint& peer) {
  sockaddr_storage storage;
  socklen_t length = sizeof(storage);
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) return FailErrno();
  peer = FromNative(reinterpret_cast<sockaddr*>(&storage));
  return 0;
}

// Picks the fields of value by option: time-outs, linger, memberships and the multicast interface
// need their own native structures, and the rest go through as a plain int.
int SetOption(int fd, Option option, const OptionValue& value) {
  const NativeOption native = NativeOptionOf(option);
  int result = 0;
  if (IsTimeout(option)) {
    // Milliseconds split into seconds and microseconds: 1500 gives 1 s and 500 * 1000 = 500000 µs.
    const timeval time{value.number / 1000, (value.number % 1000) * 1000};
    result = ::setsockopt(fd, native.level, native.name, &time, sizeof(time));
  } else if (option == Option::Linger) {
    const linger data{value.lingerOn ? 1 : 0, value.lingerSeconds};
    result = ::setsockopt(fd, native.level, native.name, &data, sizeof(data));
  } else if (option == Option::AddMembership || option == Option::DropMembership) {
    ip_mreq request;
    // The group and interface bytes are already in network order, as ip_mreq wants them, so they
    // are copied unchanged.
    std::memcpy(&request.imr_multiaddr, value.group, 4);
    std::memcpy(&request.imr_interface, value.interfaceAddress, 4);
    result = ::setsockopt(fd, native.level, native.name, &request, sizeof(request));
  } else if (option == Option::MulticastInterface) {
    in_addr address;
    std::memcpy(&address, value.interfaceAddress, 4);
    result = ::setsockopt(fd, native.level, native.name, &address, sizeof(address));
  } else {
    result = ::setsockopt(fd, native.level, native.name, &value.number, sizeof(value.number));
  }
  return result == 0 ? 0 : FailErrno();
}

int GetOption(int fd, Option option, OptionValue& value) {
  const NativeOption native = NativeOptionOf(option);
  if (IsTimeout(option)) {
    timeval time{};
    socklen_t length = sizeof(time);
    if (::getsockopt(fd, native.level, native.name, &time, &length) != 0) return FailErrno();
    // Reverses the split in SetOption: 1 s and 500000 µs give 1000 + 500 = 1500. A remainder below
    // one millisecond is cut off.
    value.number = static_cast<int32_t>(time.tv_sec * 1000 + time.tv_usec / 1000);
    return 0;
  }
  if (option == Option::Linger) {
    linger data{};
    socklen_t length = sizeof(data);
    if (::getsockopt(fd, native.level, native.name, &data, &length) != 0) return FailErrno();
    value.lingerOn = data.l_onoff != 0;
    value.lingerSeconds = static_cast<uint16_t>(data.l_linger);
    return 0;
  }
  // These options have no readable value here, so they are refused before the plain int query
  // below.
  if (option == Option::AddMembership || option == Option::DropMembership || option == Option::MulticastInterface)
    return Fail(WSAENOPROTOOPT);
  int number = 0;
  socklen_t length = sizeof(number);
  if (::getsockopt(fd, native.level, native.name, &number, &length) != 0) return FailErrno();
  // The kernel reports a pending error as an errno value, so a refused connection comes out as
  // WSAECONNREFUSED. Reading SO_ERROR also clears it, so a second query normally gives 0.
  value.number = option == Option::Error ? WsaErrorFromErrno(number) : number;
  return 0;
}

int SetNonBlocking(int fd, bool nonBlocking) {
  // F_SETFL replaces the whole set of status flags, so the current ones are read first and only
  // O_NONBLOCK is changed.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return FailErrno();
  const int wanted = nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
  return ::fcntl(fd, F_SETFL, wanted) == 0 ? 0 : FailErrno();
}

int BytesAvailable(int fd, uint32_t& bytes) {
  int available = 0;
  if (::ioctl(fd, FIONREAD, &available) != 0) return FailErrno();
  bytes = static_cast<uint32_t>(available);
  return 0;
}

int Poll(std::vector<PollEntry>& entries, int timeoutMs) {
  // fds[i] always matches entries[i]; the loop after the wait relies on that shared index. poll
  // ignores a negative descriptor, so an entry left at the default fd of -1 never becomes ready.
  std::vector<pollfd> fds(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    fds[i].fd = entries[i].fd;
    fds[i].events = static_cast<short>((entries[i].wantRead ? POLLIN : 0) | (entries[i].wantWrite ? POLLOUT : 0) |
                                       (entries[i].wantExcept ? POLLPRI : 0));
  }
  int result;
  do {
    result = ::poll(fds.data(), fds.size(), timeoutMs);
  } while (result < 0 && errno == EINTR);
  // A signal only repeats the wait above, so WSAEINTR never reaches the caller from here.
  if (result < 0) return FailErrno();
  int ready = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    // An invalid descriptor fails the whole call, as opposed to marking one entry. Entries ahead
    // of it have already been updated, so results are meaningful only when the call succeeds.
    if (fds[i].revents & POLLNVAL) return Fail(WSAENOTSOCK);
    const short events = fds[i].revents;
    PollEntry& entry = entries[i];
    // Hang-up and error count as readable, because a read then returns at once with end of stream
    // or the error. poll reports both without being asked, hence the test against wantRead.
    entry.readable = entry.wantRead && (events & (POLLIN | POLLHUP | POLLERR));
    entry.writable = entry.wantWrite && (events & POLLOUT);
    // POLLPRI signals urgent data. POLLERR is included so that a failed connect shows up in the
    // exceptional set, where Winsock programs look for it.
    entry.exceptional = entry.wantExcept && (events & (POLLPRI | POLLERR));
    // Counts events, not entries: one that is both readable and writable adds 2.
    ready += (entry.readable ? 1 : 0) + (entry.writable ? 1 : 0) + (entry.exceptional ? 1 : 0);
  }
  return ready;
}

// Appends to results without clearing them, so callers pass an empty vector; the check for
// WSANO_DATA at the end depends on that.
int Resolve(const char* node, const char* service, const ResolveHints& hints, std::vector<ResolvedAddress>& results) {
  addrinfo nativeHints;
  // The native call requires the unused hint fields to be zero or null.
  std::memset(&nativeHints, 0, sizeof(nativeHints));
  nativeHints.ai_flags = NativeResolveFlags(hints.flags);
  nativeHints.ai_family = NativeFamily(hints.family);
  nativeHints.ai_socktype = hints.socketType;
  nativeHints.ai_protocol = hints.protocol;
  addrinfo* list = nullptr;
  const int error = ::getaddrinfo(node, service, &nativeHints, &list);
  if (error != 0) return ResolveErrorToWsa(error);
  for (const addrinfo* item = list; item; item = item->ai_next) {
    // FromNative would misread other families as IPv4, and Endpoint cannot express them.
    if (item->ai_family != AF_INET && item->ai_family != AF_INET6) continue;
    ResolvedAddress address;
    address.socketType = item->ai_socktype;
    address.protocol = item->ai_protocol;
    address.endpoint = FromNative(item->ai_addr);
    // The native resolver gives the canonical name on the first item only, and only when asked
    // for, so it is usually null. The text is copied before the list is freed.
    if (item->ai_canonname) address.canonicalName = item->ai_canonname;
    results.push_back(address);
  }
  ::freeaddrinfo(list);
  return results.empty() ? WSANO_DATA : 0;
}

int LocalHostName(std::string& name) {
  char buffer[256] = {};
  // Passing one byte less than the zeroed buffer keeps the last byte as terminator even if the
  // name is cut short. On failure the code is returned and name stays unchanged.
  if (::gethostname(buffer, sizeof(buffer) - 1) != 0) return WsaErrorFromErrno(errno);
  name = buffer;
  return 0;
}

bool ParseAddress(Family family, const char* text, uint8_t* address) {
  // inet_pton gives 0 for malformed text and -1 for an unsupported family; both become false. On
  // success it writes 4 bytes for Inet or 16 for Inet6, so address must have that room.
  return ::inet_pton(NativeFamily(family), text, address) == 1;
}

bool ParseIpv4Loose(const char* text, uint32_t& addressNetworkOrder) {
  in_addr address;
  // inet_aton also takes shortened, octal and hexadecimal forms: "127.1" means 127.0.0.1. Unlike
  // most calls here, it returns 0 on failure.
  if (::inet_aton(text, &address) == 0) return false;
  addressNetworkOrder = address.s_addr;
  return true;
}

bool FormatAddress(Family family, const void* address, std::string& text) {
  // INET6_ADDRSTRLEN covers the longest IPv6 text with its terminator, so IPv4 fits as well. text
  // is assigned only on success.
  char buffer[INET6_ADDRSTRLEN] = {};
  if (!::inet_ntop(NativeFamily(family), address, buffer, sizeof(buffer))) return false;
  text = buffer;
  return true;
}

}  // namespace qw::net
