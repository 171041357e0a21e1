// qorvi-sim's server: one TLS port that upgrades /session to the session
// WebSocket of docs/wire.md and answers plain HTTP GETs. One network thread
// serves every connection; vehicles move with the simulated clock, which a
// timer advances (or a test, through Tick).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Fleet.h"
#include "WireDamage.h"

namespace qorvisim {

class MediaPasses;
class TaskDesk;

struct SimSettings {
  int build = 8211221;         // first int of the application information
  int svrVersion = 1;          // server version kind (2: version-2 server)
  int utf8 = 1;                // server texts are UTF-8
  int longText = 0;            // vehicle texts padded to over-long lengths
  int capability = 15;         // capability word of users without their own
  int clientVersion = 0;       // client version offered in the application information
  int webPort = 6605;          // 0: the port the server listens on
  // The media server named to the client at login (port 0: none named; a
  // wildcard or empty host: the address the client reached this server on).
  std::string mediaHost;
  int mediaPort = 0;
  // Failures to inject.
  int loginResult = 0;         // refuse every login with this code (0: none)
  int userTransRefusals = 0;   // refuse this many user-transparent starts
  int jt809Result = 0;
  int pwdChangeResult = 0;
  int sessionEndCode = 0;      // end each session with this code ...
  int sessionEndAfterMs = 0;   // ... this long after its login
  int dropAfterMs = 0;         // drop each connection this long after its login
  int geocodeResult = 0;       // answer every address query with this code (0: none)
  int geocodeDelayMs = 0;      // answer address queries this late
  int alarmHandleResult = 0;   // answer every alarm confirmation with this result (0: accepted)
  // Alarm confirmations are announced on https:// (true) or as a bare host,
  // which the client reaches over plain HTTP; the port answers both.
  bool alarmHandleHttps = false;
  // Each failed login from an address makes its next failure answer this
  // much later (up to 8 times as much); a login that succeeds clears it.
  int failedLoginDelayMs = 250;
  int trackResult = 0;         // answer every track query with this code (0: none)
  // Each connection keeps its last complete track answer and sends it again,
  // as the bytes it recorded, for the same query (measures the client's side).
  bool recordTracks = false;
  int uploadResult = 0;        // refuse every upload with this code
  int uploadCorruptChunk = 0;  // the Nth chunk of an upload's data stream arrives with a byte flipped (0: none)
  int uploadDropPercent = 0;   // drop the connection when an upload passes this percentage (0: never)
  int jobResult = 0;           // answer every device job with this code
  int jobDropPercent = 0;      // drop the connection when a device job reaches this percentage
  int jobStepMs = 20;          // a device job's progress steps (10 % each) this far apart
  // Garbles and truncates messages of the session once logged in and the web
  // answers at its rates (null: none).
  std::shared_ptr<WireDamage> damage;
  // Movement and events.
  int pushIntervalMs = 1000;   // 0: only Tick moves the clock
  double speedFactor = 1.0;    // simulated seconds per real second
  bool offlineSpells = true;   // vehicles drop offline now and then as their routes say (false: only SetOnline)
  int alarmPerMille = 20;      // chance of a random alarm per tick, in thousandths
  uint32_t seed = 1;
};

struct SimOptions {
  std::string address = "127.0.0.1";
  unsigned short port = 6605;  // 0: a free port
  std::string dataDir;         // key, certificate and users
  std::string mapDataDir;      // boundaries for address queries (empty: none)
  // The media server's list of live sessions: each login is granted there
  // (null: none; the media server then serves nobody).
  std::shared_ptr<MediaPasses> mediaPasses;
  int64_t startTime = 0;       // when the simulated clock starts, seconds since 1970 (0: now)
  SimSettings settings;
};

class SimServerImpl;

// The pushes of the clock's latest tick: the simulated time they carry
// (seconds since 1970) and when they were queued to the connections.
struct PushedTick {
  int64_t simTime = 0;
  std::chrono::steady_clock::time_point queuedAt{};
};

class SimServer {
 public:
  SimServer(Fleet fleet, SimOptions options);
  ~SimServer();
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;

  bool Start(std::string* error);
  void Stop();
  unsigned short Port() const;

  SimSettings Settings() const;
  void Update(const std::function<void(SimSettings&)>& change);

  // Advances the simulated clock and sends the pushes it brings.
  void Tick(double seconds);
  // The latest tick's pushes (simTime 0 before the first tick).
  PushedTick LastTick() const;
  // Takes the vehicle of device `idno` offline (false) or gives it back to
  // its movement (true); its state is pushed at once, and each of its devices'
  // online or offline alarm (types 17 and 67) when that changed. False when
  // no vehicle has the device.
  bool SetOnline(const std::string& idno, bool online);
  // A scripted alarm for one device, pushed at once.
  void RaiseAlarm(const std::string& idno, int type, int info);
  // A push of the given type and text for one device, as it stands: a
  // device's malformed report reaches the watching clients this way.
  void InjectPush(const std::string& push, const std::string& idno, const std::string& text);
  void EndSessions(int code);
  void DropConnections();
  int Connections() const;
  // The failed logins from `address` since its last good one, which lengthen
  // the wait for the next answer.
  int FailedLogins(const std::string& address) const;
  // Every message the server received after decryption, when capturing.
  void SetCapture(bool on);
  std::vector<std::string> Received() const;
  // Pushes per second measure: `count` GPS pushes at full speed, one per
  // device in fleet order (starting again at the first device), to every
  // connection watching the device. Returns how many pushes it queued in all:
  // none until a connection's watch list has reached the server.
  int Burst(int count);
  // `count` alarms of `type` at full speed, one per vehicle in fleet order
  // (starting again at the first), each to the connections watching its main
  // device. Returns how many alarm pushes it queued in all.
  int AlarmBurst(int count, int type);
  // The GUIDs of the alarms confirmed through the web endpoints, oldest first.
  std::vector<std::string> HandledAlarms() const;
  // The fleet as the server serves it now (passwords may have changed).
  Fleet CurrentFleet() const;
  // The task families' state and failures (docs/wire.md).
  TaskDesk& Tasks();

 private:
  std::shared_ptr<SimServerImpl> impl_;
};

}  // namespace qorvisim
