// Conversion between the Winsock address records and the native side's endpoints.
#pragma once

#include "net/SocketCalls.h"
#include "ws2tcpip.h"

namespace qw::net {

class SockaddrCodec {
 public:
  // False with WSAEFAULT or WSAEAFNOSUPPORT set when the record is too short or of another family.
  static bool ToEndpoint(const sockaddr* address, int length, Endpoint& endpoint);
  // Writes the record into a caller buffer of *length bytes and stores the size used;
  // false with WSAEFAULT set when it does not fit.
  static bool FromEndpoint(const Endpoint& endpoint, sockaddr* address, int* length);
  static int RecordSize(const Endpoint& endpoint);
  static bool ToFamily(int winsockFamily, Family& family);
  static int WinsockFamily(Family family);
};

}  // namespace qw::net
