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
  return ServerAddress{text.substr(0, colon), port};
}

std::optional<ServerAddress> FromPlatform() {
  char host[256] = {};
  int port = 0;
  if (WIROX_GetMediaSvr(host, sizeof(host), &port) != WIROX_OK) return std::nullopt;
  return ServerAddress{host, port};
}

}  // namespace

ServerAddress MediaServerAddress() {
  {
    std::lock_guard lock(g_lock);
    if (g_set.port != 0) return g_set;
  }
  if (auto address = FromEnvironment()) return *address;
  if (auto address = FromPlatform()) return *address;
  return ServerAddress{"127.0.0.1", 6604};
}

void SetMediaServerAddress(const std::string& host, int port) {
  std::lock_guard lock(g_lock);
  g_set = ServerAddress{host, port};
}

}  // namespace strell
