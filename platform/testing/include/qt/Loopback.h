// A listening TCP socket on a free loopback port, for tests that play a server.
#pragma once

namespace qt {

// The listening socket (or -1); `port` receives the port it was given.
int ListenOnLoopback(int backlog, unsigned* port);

}  // namespace qt
