// WSAStartup/WSACleanup bookkeeping: Winsock calls fail with
// WSANOTINITIALISED until the process has started Winsock.
#pragma once

namespace qw::net {

class WinsockState {
 public:
  static void Start();
  // False when there was no start to match.
  static bool Stop();
  static bool IsStarted();
  // Sets WSANOTINITIALISED and returns false when Winsock is not started.
  static bool RequireStarted();
};

}  // namespace qw::net
