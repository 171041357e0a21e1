#pragma once

#include <string>

namespace strell {

struct ServerAddress {
  std::string host;
  int port = 0;
};

// The media server: set by the test hook, else QORVI_MEDIA_SERVER
// ("host:port", for tests), else the one the platform named at login, else
// 127.0.0.1:6604.
ServerAddress MediaServerAddress();
void SetMediaServerAddress(const std::string& host, int port);

}  // namespace strell
