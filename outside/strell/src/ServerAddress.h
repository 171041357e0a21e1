#pragma once

#include <optional>
#include <string>

namespace strell {

// Where streams come from and the proof the session gives for them: the
// session's token, which every request carries, and the fingerprint of the
// certificate the media server must show (the session server's pin).
struct ServerAddress {
  std::string host;
  int port = 0;
  std::string token;
  std::string fingerprint;
};

// The media server: set by the test hook, else QORVI_MEDIA_SERVER
// ("host:port", for tests), else the one the platform named at login, else
// 127.0.0.1:6604. The proof comes from the hook or the logged-in session;
// none while no session vouches for streams.
std::optional<ServerAddress> MediaServerAddress();
void SetMediaServerAddress(const ServerAddress& server);

}  // namespace strell
