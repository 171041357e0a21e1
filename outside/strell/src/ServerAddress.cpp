#include "ServerAddress.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include "wirox_media.h"

namespace strell {
namespace {

std::mutex g_lock;
ServerAddress g_set;

// "host:port"; anything else names no server.
std::optional<ServerAddress> FromEnvironment() {
  const char* value = std::getenv("QORVI_MEDIA_SERVER");
  if (!value) return std::nullopt;
  const std::string text(value);
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  const int port = std::atoi(text.c_str() + colon + 1);
  if (port <= 0 || port > 65535) return std::nullopt;
  return ServerAddress{text.substr(0, colon), port, {}, {}};
}

std::optional<ServerAddress> FromPlatform() {
  char host[256] = {};
  int port = 0;
  if (WIROX_GetMediaSvr(host, sizeof(host), &port) != WIROX_OK) return std::nullopt;
  return ServerAddress{host, port, {}, {}};
}

// The logged-in session's token and pinned fingerprint.
bool FromSession(ServerAddress* server) {
  char token[256] = {};
  char fingerprint[128] = {};
  if (WIROX_GetMediaPass(token, sizeof(token), fingerprint, sizeof(fingerprint)) != WIROX_OK) return false;
  server->token = token;
  server->fingerprint = fingerprint;
  return !server->token.empty() && !server->fingerprint.empty();
}

}  // namespace

std::optional<ServerAddress> MediaServerAddress() {
  {
    std::lock_guard lock(g_lock);
    if (g_set.port != 0) return g_set;
  }
  ServerAddress server{"127.0.0.1", 6604, {}, {}};
  if (auto address = FromEnvironment()) {
    server = *address;
  } else if (auto named = FromPlatform()) {
    server = *named;
  }
  if (!FromSession(&server)) return std::nullopt;
  return server;
}

void SetMediaServerAddress(const ServerAddress& server) {
  std::lock_guard lock(g_lock);
  g_set = server;
}

}  // namespace strell
