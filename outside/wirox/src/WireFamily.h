// Call families that keep their own wire messages beside the session's
// dispatcher: each is told when its channels start, stop and close, gets the
// messages of its types and hears of lost connections and logins. All of it
// runs on the session's network thread.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Library.h"
#include "Session.h"

namespace boost::asio {
class io_context;
namespace ssl {
class context;
}
}
namespace wiroxwire {
class WireHeader;
}

namespace wirox {

// Where a data stream beside the session goes: the session's server, whose
// certificate must show the same fingerprint as the session's. No host: the
// session runs without a network.
struct DataStreamTarget {
  std::string host;
  uint16_t port = 0;
  std::string fingerprint;
  boost::asio::ssl::context* tls = nullptr;
};

// What a family may ask of its session.
class WireLink {
 public:
  virtual ~WireLink() = default;
  virtual void SendWire(const wiroxwire::WireHeader& header, std::string_view body) = 0;
  virtual bool IsLoggedIn() const = 0;
  virtual int ServerVersion() const = 0;
  virtual uint32_t NewRequestId() = 0;
  virtual boost::asio::io_context& Io() = 0;
  virtual DataStreamTarget DataTarget() = 0;
};

class WireFamily {
 public:
  virtual ~WireFamily() = default;
  virtual bool Handles(Family family) const = 0;
  // A channel of the family was started; Stop and Close come for every channel.
  virtual void OnStart(uint64_t id, WireLink& link) = 0;
  virtual void OnEnd(uint64_t id, WireLink& link) = 0;
  // False when the message is not of the family's types.
  virtual bool OnMessage(std::string_view type, const rapidjson::Document& header, std::string_view body,
                         WireLink& link) = 0;
  virtual void OnLost(WireLink& link) = 0;
  virtual void OnLogin(WireLink& link) = 0;
};

std::unique_ptr<WireFamily> MakeTrackFamily();
std::unique_ptr<WireFamily> MakeUploadFamily();
std::unique_ptr<WireFamily> MakeDeviceJobFamily();

// Every family, one instance per session.
std::vector<std::unique_ptr<WireFamily>> MakeWireFamilies();

// Result codes the families report with their failure messages.
enum {
  kResultFailed = 1,
  kResultNetwork = 2,         // no session, or the connection was lost
  kResultBadParameter = 4,
  kResultNoDevice = 21,
  kResultDeviceOffline = 22,
  kResultDeviceRefused = 23,
  kResultNoFile = 24,
  kResultLocalFile = 25,      // the local file cannot be read
  kResultChecksum = 29,       // a chunk or the whole file did not match its MD5
  kResultStorage = 30,        // the server could not store the file
};

}  // namespace wirox
