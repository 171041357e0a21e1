/*
 * Translates Winsock address records to and from the neutral Endpoint, and Winsock family numbers
 * to and from Family. Incoming records are checked for length and family before their fields are
 * copied; outgoing ones are sized by RecordSize and checked against the caller's buffer before
 * anything is written. Ports and addresses stay in network order both ways, so no bytes are
 * swapped here. The functions keep no state, and the two record conversions report failure through
 * the thread's last error.
 */
#include "net/SockaddrCodec.h"

#include <cstring>

namespace qw::net {

// Leaves family unchanged and sets no last error on false; the caller picks the code.
bool SockaddrCodec::ToFamily(int winsockFamily, Family& family) {
  switch (winsockFamily) {
    case AF_UNSPEC: family = Family::Unspecified; return true;
    case AF_INET: family = Family::Inet; return true;
    case AF_INET6: family = Family::Inet6; return true;
    default: return false;
  }
}

int SockaddrCodec::WinsockFamily(Family family) {
  switch (family) {
    case Family::Inet: return AF_INET;
    case Family::Inet6: return AF_INET6;
    default: return AF_UNSPEC;
  }
}

int SockaddrCodec::RecordSize(const Endpoint& endpoint) {
  return endpoint.family == Family::Inet6 ? sizeof(SOCKADDR_IN6) : sizeof(SOCKADDR_IN);
}

bool SockaddrCodec::ToEndpoint(const sockaddr* address, int length, Endpoint& endpoint) {
  // The 16-byte minimum applies to both families and makes reading sa_family valid; IPv6 then
  // needs its full 28 bytes.
  if (!address || length < static_cast<int>(sizeof(SOCKADDR_IN))) {
    WSASetLastError(WSAEFAULT);
    return false;
  }
  if (address->sa_family == AF_INET) {
    const auto* in4 = reinterpret_cast<const SOCKADDR_IN*>(address);
    // Clears what an earlier use left behind, so an IPv4 endpoint has zero flow info, scope and
    // trailing address bytes.
    endpoint = Endpoint{};
    endpoint.family = Family::Inet;
    endpoint.portNetworkOrder = in4->sin_port;
    std::memcpy(endpoint.address, &in4->sin_addr, 4);
    return true;
  }
  if (address->sa_family == AF_INET6) {
    if (length < static_cast<int>(sizeof(SOCKADDR_IN6))) {
      WSASetLastError(WSAEFAULT);
      return false;
    }
    const auto* in6 = reinterpret_cast<const SOCKADDR_IN6*>(address);
    endpoint = Endpoint{};
    endpoint.family = Family::Inet6;
    endpoint.portNetworkOrder = in6->sin6_port;
    endpoint.flowInfo = in6->sin6_flowinfo;
    std::memcpy(endpoint.address, &in6->sin6_addr, 16);
    endpoint.scopeId = in6->sin6_scope_id;
    return true;
  }
  WSASetLastError(WSAEAFNOSUPPORT);
  return false;
}

bool SockaddrCodec::FromEndpoint(const Endpoint& endpoint, sockaddr* address, int* length) {
  const int needed = RecordSize(endpoint);
  if (!address || !length || *length < needed) {
    WSASetLastError(WSAEFAULT);
    return false;
  }
  // Zeroes only the bytes of the record, including the IPv4 padding, and leaves the rest of a
  // larger buffer alone.
  std::memset(address, 0, static_cast<size_t>(needed));
  if (endpoint.family == Family::Inet6) {
    auto* in6 = reinterpret_cast<SOCKADDR_IN6*>(address);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = endpoint.portNetworkOrder;
    in6->sin6_flowinfo = endpoint.flowInfo;
    std::memcpy(&in6->sin6_addr, endpoint.address, 16);
    in6->sin6_scope_id = endpoint.scopeId;
  } else {
    auto* in4 = reinterpret_cast<SOCKADDR_IN*>(address);
    in4->sin_family = AF_INET;
    in4->sin_port = endpoint.portNetworkOrder;
    std::memcpy(&in4->sin_addr, endpoint.address, 4);
  }
  *length = needed;
  return true;
}

}  // namespace qw::net
