// A family of messages that a connection answers beside its dispatcher: the
// track query, uploads and device jobs. One object per family and connection,
// on the server's network thread.
#pragma once

#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qorvisim {

class SimConnection;
class SimHost;

class SimFamily {
 public:
  virtual ~SimFamily() = default;
  // False when the message is not the family's.
  virtual bool OnMessage(std::string_view type, const rapidjson::Document& header, std::string_view body) = 0;
  virtual void OnClose() {}
};

std::unique_ptr<SimFamily> MakeSimTrackQueries(SimConnection& connection);
std::unique_ptr<SimFamily> MakeSimUploads(SimConnection& connection);
std::unique_ptr<SimFamily> MakeSimDeviceJobs(SimConnection& connection);

std::vector<std::unique_ptr<SimFamily>> MakeSimFamilies(SimConnection& connection);

// The company whose devices the connection's user sees (0: every company);
// -1, none, before a login.
int CompanyOf(const SimConnection& connection);

// The answer to a `down` of `track-in-fence` for a user of `company`.
std::string TrackInFenceJson(const rapidjson::Value& request, SimHost& host, int company);

// Result codes of the families (the library reports them as they are).
enum {
  kSimFailed = 1,
  kSimBadParameter = 4,
  kSimNoDevice = 21,
  kSimDeviceOffline = 22,
  kSimDeviceRefused = 23,
  kSimNoFile = 24,
  kSimChecksum = 29,
  kSimStorage = 30,
};

}  // namespace qorvisim
