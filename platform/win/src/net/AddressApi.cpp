// Name resolution, address texts and byte order.
#include <cstring>
#include <string>
#include <vector>

#include "net/SockaddrCodec.h"
#include "net/SocketCalls.h"
#include "net/WinsockState.h"
#include "qw/Paths.h"
#include "ws2tcpip.h"

namespace {

using qw::net::Family;
using qw::net::ResolvedAddress;
using qw::net::SockaddrCodec;

// gethostbyname's result lives in per-thread storage, as on Windows.
struct HostEntryStorage {
  std::string name;
  std::vector<IN_ADDR> addresses;
  std::vector<char*> addressList;
  // A lone null terminator, so callers that walk the alias list find it empty.
  char* aliases[1] = {nullptr};
  HOSTENT entry{};
};

// One allocation holds the list entry and the address it points to. info has to stay the first
// member, because FreeList casts an ADDRINFOA pointer back to the whole node.
struct AddressNode {
  ADDRINFOA info;
  SOCKADDR_STORAGE address;
};

struct WideAddressNode {
  ADDRINFOW info;
  SOCKADDR_STORAGE address;
};

// Returns the error code without touching the last error, which is left to the callers. The family
// is translated first, so an unsupported one never reaches the resolver.
int ResolveWithHints(PCSTR node, PCSTR service, int flags, int family, int socketType, int protocol,
                     std::vector<ResolvedAddress>& results) {
  qw::net::ResolveHints hints;
  if (!SockaddrCodec::ToFamily(family, hints.family)) return WSAEAFNOSUPPORT;
  hints.flags = flags;
  hints.socketType = socketType;
  hints.protocol = protocol;
  return qw::net::Resolve(node, service, hints, results);
}

template <class Node, class Info>
Node* MakeNode(const ResolvedAddress& resolved, int flags) {
  // Value initialisation zeroes the node. BuildList relies on that: it sets ai_canonname on the
  // first entry at most and leaves the last ai_next null.
  auto* node = new Node{};
  node->info.ai_flags = flags;
  node->info.ai_family = SockaddrCodec::WinsockFamily(resolved.endpoint.family);
  node->info.ai_socktype = resolved.socketType;
  node->info.ai_protocol = resolved.protocol;
  // Goes in as the room available and comes back as the size written: 16 for an IPv4 record, 28
  // for an IPv6 one.
  int length = sizeof(node->address);
  SockaddrCodec::FromEndpoint(resolved.endpoint, reinterpret_cast<sockaddr*>(&node->address), &length);
  node->info.ai_addrlen = static_cast<size_t>(length);
  // Points into the node itself, so a node must not be copied or moved once built.
  node->info.ai_addr = reinterpret_cast<sockaddr*>(&node->address);
  return node;
}

// Allocates with new[] to match the delete[] in FreeList; the extra element carries the
// terminator.
char* CopyText(const std::string& text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

wchar_t* CopyText(const std::wstring& text) {
  auto* copy = new wchar_t[text.size() + 1];
  std::wmemcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Builds the linked result list; the canonical name goes on the first entry.
template <class Node, class Info, class MakeName>
Info* BuildList(const std::vector<ResolvedAddress>& results, int flags, MakeName makeName) {
  Info* head = nullptr;
  // tail is the address of the link to fill next: first head itself, then each entry's ai_next.
  // This keeps resolver order without a special case for the first entry.
  Info** tail = &head;
  for (const ResolvedAddress& resolved : results) {
    Node* node = MakeNode<Node, Info>(resolved, flags);
    if (!head && !resolved.canonicalName.empty()) node->info.ai_canonname = makeName(resolved.canonicalName);
    *tail = &node->info;
    tail = &node->info.ai_next;
  }
  return head;
}

// Node must be the type BuildList used, since it decides what is deleted. A null list is a no-op,
// and so is a null canonical name.
template <class Node, class Info>
void FreeList(Info* info) {
  while (info) {
    // Read before the delete, because the link lives inside the node being freed.
    Info* next = info->ai_next;
    delete[] info->ai_canonname;
    delete reinterpret_cast<Node*>(info);
    info = next;
  }
}

// Keeps the return value and the thread's last error equal; a success stores 0 and so clears an
// older error.
int FinishResolve(int error) {
  WSASetLastError(error);
  return error;
}

}  // namespace

int WSAAPI getaddrinfo(PCSTR pNodeName, PCSTR pServiceName, const ADDRINFOA* pHints, PADDRINFOA* ppResult) {
  // Checked before the started test because the next statement writes through the pointer. From
  // there on, each failing path leaves the caller with a null list.
  if (!ppResult) return FinishResolve(WSAEINVAL);
  *ppResult = nullptr;
  if (!qw::net::WinsockState::RequireStarted()) return WSANOTINITIALISED;
  if (!pNodeName && !pServiceName) return FinishResolve(WSAHOST_NOT_FOUND);
  std::vector<ResolvedAddress> results;
  const int flags = pHints ? pHints->ai_flags : 0;
  const int error = ResolveWithHints(pNodeName, pServiceName, flags, pHints ? pHints->ai_family : AF_UNSPEC,
                                     pHints ? pHints->ai_socktype : 0, pHints ? pHints->ai_protocol : 0, results);
  if (error) return FinishResolve(error);
  *ppResult = BuildList<AddressNode, ADDRINFOA>(results, flags, [](const std::string& name) { return CopyText(name); });
  return FinishResolve(0);
}

void WSAAPI freeaddrinfo(PADDRINFOA pAddrInfo) { FreeList<AddressNode>(pAddrInfo); }

int WSAAPI GetAddrInfoW(PCWSTR pNodeName, PCWSTR pServiceName, const ADDRINFOW* pHints, PADDRINFOW* ppResult) {
  if (!ppResult) return FinishResolve(WSAEINVAL);
  *ppResult = nullptr;
  if (!qw::net::WinsockState::RequireStarted()) return WSANOTINITIALISED;
  if (!pNodeName && !pServiceName) return FinishResolve(WSAHOST_NOT_FOUND);
  // These strings own the UTF-8 text behind the c_str() pointers below, so they have to outlive
  // the ResolveWithHints call.
  const std::string node = pNodeName ? qw::WideToUtf8(pNodeName) : std::string();
  const std::string service = pServiceName ? qw::WideToUtf8(pServiceName) : std::string();
  std::vector<ResolvedAddress> results;
  const int flags = pHints ? pHints->ai_flags : 0;
  // A null name or service stays null instead of becoming an empty string, so the resolver can
  // tell an omitted argument from a given one.
  const int error = ResolveWithHints(pNodeName ? node.c_str() : nullptr, pServiceName ? service.c_str() : nullptr,
                                     flags, pHints ? pHints->ai_family : AF_UNSPEC, pHints ? pHints->ai_socktype : 0,
                                     pHints ? pHints->ai_protocol : 0, results);
  if (error) return FinishResolve(error);
  *ppResult = BuildList<WideAddressNode, ADDRINFOW>(
      results, flags, [](const std::string& name) { return CopyText(qw::Utf8ToWide(name)); });
  return FinishResolve(0);
}

void WSAAPI FreeAddrInfoW(PADDRINFOW pAddrInfo) { FreeList<WideAddressNode>(pAddrInfo); }

// The result belongs to the calling thread and is overwritten by its next successful call. Callers
// must copy what they want to keep and must not free it.
struct hostent* WSAAPI gethostbyname(const char* name) {
  if (!qw::net::WinsockState::RequireStarted()) return nullptr;
  std::string host = name ? name : "";
  if (host.empty() && qw::net::LocalHostName(host) != 0) host = "localhost";
  std::vector<ResolvedAddress> results;
  // AF_INET guarantees that the 4-byte copies below see IPv4 addresses. Asking for SOCK_STREAM
  // alone keeps the resolver from repeating an address for each socket type.
  const int error = ResolveWithHints(host.c_str(), nullptr, AI_CANONNAME, AF_INET, SOCK_STREAM, 0, results);
  if (error) {
    WSASetLastError(error);
    return nullptr;
  }
  thread_local HostEntryStorage storage;
  // front() is valid here because Resolve reports WSANO_DATA instead of succeeding with no
  // results.
  storage.name = results.front().canonicalName.empty() ? host : results.front().canonicalName;
  storage.addresses.clear();
  for (const ResolvedAddress& resolved : results) {
    IN_ADDR address;
    std::memcpy(&address, resolved.endpoint.address, 4);
    storage.addresses.push_back(address);
  }
  storage.addressList.clear();
  // Runs only after addresses is complete: a push_back there could reallocate and leave earlier
  // pointers dangling. With two addresses the list becomes two pointers and a null.
  for (IN_ADDR& address : storage.addresses) storage.addressList.push_back(reinterpret_cast<char*>(&address));
  storage.addressList.push_back(nullptr);
  storage.entry.h_name = storage.name.data();
  storage.entry.h_aliases = storage.aliases;
  storage.entry.h_addrtype = AF_INET;
  storage.entry.h_length = sizeof(IN_ADDR);
  storage.entry.h_addr_list = storage.addressList.data();
  return &storage.entry;
}

int WSAAPI gethostname(char* name, int namelen) {
  if (!qw::net::WinsockState::RequireStarted()) return SOCKET_ERROR;
  std::string host;
  const int error = qw::net::LocalHostName(host);
  if (error) {
    WSASetLastError(error);
    return SOCKET_ERROR;
  }
  // Equality fails too, since the terminator needs a byte: a 3-character host name needs namelen
  // of at least 4. Nothing is written on failure.
  if (!name || namelen <= static_cast<int>(host.size())) {
    WSASetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  std::memcpy(name, host.c_str(), host.size() + 1);
  return 0;
}

ULONG WSAAPI inet_addr(const char* cp) {
  uint32_t address = 0;
  return cp && *cp && qw::net::ParseIpv4Loose(cp, address) ? address : INADDR_NONE;
}

char* WSAAPI inet_ntoa(struct in_addr in) {
  thread_local char buffer[16];
  std::string text;
  if (!qw::net::FormatAddress(Family::Inet, &in, text)) return nullptr;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return buffer;
}

// Returns 1 for a parsed address, 0 for text that does not parse, and -1 with the last error set
// for a bad family or null pointer.
INT WSAAPI inet_pton(INT Family, PCSTR pszAddrString, PVOID pAddrBuf) {
  if (Family != AF_INET && Family != AF_INET6) {
    WSASetLastError(WSAEAFNOSUPPORT);
    return -1;
  }
  if (!pszAddrString || !pAddrBuf) {
    WSASetLastError(WSAEFAULT);
    return -1;
  }
  // The parameter Family hides the enum of the same name, hence the full qualification.
  const qw::net::Family family = Family == AF_INET ? qw::net::Family::Inet : qw::net::Family::Inet6;
  return qw::net::ParseAddress(family, pszAddrString, static_cast<uint8_t*>(pAddrBuf)) ? 1 : 0;
}

PCSTR WSAAPI inet_ntop(INT Family, const VOID* pAddr, PSTR pStringBuf, size_t StringBufSize) {
  if (Family != AF_INET && Family != AF_INET6) {
    WSASetLastError(WSAEAFNOSUPPORT);
    return nullptr;
  }
  std::string text;
  if (!pAddr || !pStringBuf ||
      !qw::net::FormatAddress(Family == AF_INET ? qw::net::Family::Inet : qw::net::Family::Inet6, pAddr, text) ||
      text.size() + 1 > StringBufSize) {
    WSASetLastError(WSAEINVAL);
    return nullptr;
  }
  std::memcpy(pStringBuf, text.c_str(), text.size() + 1);
  return pStringBuf;
}

// Network order is big-endian and these swap unconditionally, which presumes a little-endian host:
// port 80 (0x0050) becomes 0x5000. Swapping is its own inverse, so both directions share one
// operation.
u_short WSAAPI htons(u_short hostshort) { return __builtin_bswap16(hostshort); }
u_short WSAAPI ntohs(u_short netshort) { return __builtin_bswap16(netshort); }
ULONG WSAAPI htonl(ULONG hostlong) { return __builtin_bswap32(hostlong); }
ULONG WSAAPI ntohl(ULONG netlong) { return __builtin_bswap32(netlong); }
