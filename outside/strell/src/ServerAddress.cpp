#include "ServerAddress.h"

#include <cstdlib>
#include <mutex>

namespace strell {
namespace {

std::mutex g_lock;
ServerAddress g_set;

ServerAddress FromEnvironment() {
  ServerAddress address{"127.0.0.1", 6604};
  const char* value = std::getenv("QORVI_MEDIA_SERVER");
  if (!value) return address;
  const std::string text(value);
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return address;
  const int port = std::atoi(text.c_str() + colon + 1);
  if (port <= 0 || port > 65535) return address;
  return ServerAddress{text.substr(0, colon), port};
}

}  // namespace

ServerAddress MediaServerAddress() {
  std::lock_guard lock(g_lock);
  return g_set.port != 0 ? g_set : FromEnvironment();
}

void SetMediaServerAddress(const std::string& host, int port) {
  std::lock_guard lock(g_lock);
  g_set = ServerAddress{host, port};
}

}  // namespace strell
