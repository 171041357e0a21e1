// qorvi-sim: the platform simulator, far end of libwirox.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "Fleet.h"
#include "MediaServer.h"
#include "ScramSha256.h"
#include "SimControl.h"
#include "SimServer.h"
#include "TaskDesk.h"
#include "UpgradeHeader.h"
#include "WireDamage.h"

using namespace qorvisim;

namespace {

const char* kUsage =
    "usage: qorvi-sim [--fleet FILE] [--listen ADDR] [--port N] [--data DIR] [--admin-password P] [settings]\n"
    "       qorvi-sim --make-fleet N --out FILE [--seed S] [--admin-password P]\n"
    "       qorvi-sim --make-upgrade FILE --text T [--module 1|3] [--firmware FILE]\n"
    "settings: --build N --svr-version N --utf8 0|1 --long-text 0|1 --capability N\n"
    "          --client-version N --push-ms N --speed F --alarm-per-mille N --seed S\n"
    "failures: --login-result CODE --refuse-user-trans N --jt809-result CODE --pwd-result CODE\n"
    "          --end-session CODE --end-after-ms N --drop-after-ms N\n"
    "media:    --media-port N (6604, named to clients at login) --media-refuse CODE (answer every live open with CODE, -2: no right)\n"
    "          --media-archive-days N (3) --media-password P (playbacks must give P)\n"
    "alarms:   --alarm-handle-https 0|1 (announce alarm confirmation on https://; default plain HTTP)\n"
    "addresses: --map-data DIR --geocode-result CODE --geocode-delay-ms N\n"
    "tasks:    --task-result FAMILY=CODE[,FAMILY=CODE...] (families: ofl fence oil dload ftp map config\n"
    "          ptz text net-flow motion; every request of the family answers CODE)\n"
    "far end: --track-result CODE --upload-result CODE --upload-corrupt-chunk N --upload-drop-percent P\n"
    "          --job-result CODE --job-drop-percent P --job-step-ms N (20)\n"
    "damage:   --garble RATES --truncate RATES (a rate from 0 to 1 for every channel, or per channel:\n"
    "          session=R,media=R,web=R; that share of the messages is garbled or cut short) --damage-seed S\n"
    "control:  --control FILE (a FIFO; its lines: \"alarms N TYPE\" sends N alarms at once, \"media off\" drops\n"
    "          the media side, \"media on\" restores it, \"device IDNO off\" takes the device's vehicle offline,\n"
    "          \"device IDNO on\" brings it back, \"garble RATES\" and \"truncate RATES\" set the damage;\n"
    "          each is answered on the standard output)\n"
    "The admin password may also come from QORVI_SIM_ADMIN_PASSWORD.\n";

std::string DefaultDataDir() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && *data != '\0') return std::string(data) + "/qorvi-sim";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : ".") + "/.local/share/qorvi-sim";
}

std::string DefaultFleet(const char* argv0) {
  namespace fs = std::filesystem;
  fs::path self = fs::weakly_canonical(fs::path(argv0)).parent_path();
  for (fs::path candidate : {self / "fleets/default.json", self / "../../sim/fleets/default.json"}) {
    if (fs::exists(candidate)) return candidate.string();
  }
  return "sim/fleets/default.json";
}

// The boundaries the client's map draws, in the program folder beside the sim.
std::string DefaultMapData(const char* argv0) {
  namespace fs = std::filesystem;
  return (fs::weakly_canonical(fs::path(argv0)).parent_path() / "MapData").string();
}

// "--task-result ofl=5,ptz=3": each family answers its code.
bool SetTaskResults(TaskDesk& tasks, const std::string& list) {
  std::stringstream items(list);
  std::string item;
  while (std::getline(items, item, ',')) {
    const size_t equals = item.find('=');
    if (equals == std::string::npos || !TaskDesk::IsFamily(item.substr(0, equals))) return false;
    tasks.SetFailure(item.substr(0, equals), static_cast<int>(std::strtol(item.c_str() + equals + 1, nullptr, 10)));
  }
  return true;
}

// Users of a fleet without any: kept in the data folder, "admin" made once
// with a random password that is printed once and never stored.
// The user "admin" logs in with `password` for this run: its verifier is
// replaced (or the user added); what the data folder keeps is left as it is.
void ApplyAdminPassword(Fleet& fleet, const std::string& password) {
  const std::string verifier =
      wiroxwire::ScramSha256::FormatVerifier(wiroxwire::ScramSha256::MakeVerifier(password));
  for (SimUser& user : fleet.users) {
    if (user.name != "admin") continue;
    user.verifier = verifier;
    return;
  }
  fleet.users.push_back(Fleet::Generate(0, 1, password).users.front());
}

bool EnsureUsers(Fleet& fleet, const std::string& dataDir, const std::string& adminPassword) {
  std::string path = dataDir + "/users.json";
  std::string error;
  if (fleet.users.empty()) {
    if (auto stored = Fleet::Load(path, &error)) fleet.users = stored->users;
  }
  if (!adminPassword.empty()) {
    ApplyAdminPassword(fleet, adminPassword);
    std::cout << "qorvi-sim: the user \"admin\" logs in with the password given" << std::endl;
    return true;
  }
  if (!fleet.users.empty()) return true;
  std::string password = wiroxwire::ScramSha256::Base64Encode(wiroxwire::ScramSha256::RandomBytes(12));
  Fleet users = Fleet::Generate(0, 1, password);
  users.groups.clear();
  users.mapTabs.clear();
  users.shields.clear();
  users.drivers.clear();
  std::filesystem::create_directories(dataDir);
  if (!users.Save(path, &error)) {
    std::cerr << "qorvi-sim: " << error << std::endl;
    return false;
  }
  std::cout << "qorvi-sim: created the user \"admin\" with the password " << password
            << " (shown only now; delete " << path << " to make a new one)" << std::endl;
  fleet.users = users.users;
  return true;
}

// A device upgrade file: the upgrade header, then the firmware's bytes.
int MakeUpgradeFile(const std::string& out, const std::string& text, long module, const std::string& firmware) {
  const wiroxwire::UpgradeHeader header{wiroxwire::UpgradeHeader::kVersion, static_cast<int32_t>(module), text};
  if (out.empty() || text.empty() || !wiroxwire::UpgradeHeader::Parse(header.Bytes())) {
    std::cerr << kUsage;
    return 2;
  }
  std::ifstream in;
  if (!firmware.empty()) {
    in.open(firmware, std::ios::binary);
    if (!in) {
      std::cerr << "qorvi-sim: cannot read " << firmware << std::endl;
      return 1;
    }
  }
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file << header.Bytes();
  if (in.is_open() && in.peek() != std::ifstream::traits_type::eof()) file << in.rdbuf();
  if (!file.flush()) {
    std::cerr << "qorvi-sim: cannot write " << out << std::endl;
    return 1;
  }
  std::cout << "qorvi-sim: wrote the upgrade file " << out << std::endl;
  return 0;
}

// Runs the commands written to the control file until `stop` is set. Opened
// for writing too, so a writer that comes and goes never ends the reading.
void ServeControl(const std::string& path, SimControl& control, const std::atomic<bool>& stop) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    std::cerr << "qorvi-sim: cannot open the control file " << path << ": " << std::strerror(errno) << std::endl;
    return;
  }
  std::string pending;
  char buffer[512];
  while (!stop) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 200) <= 0) continue;
    const ssize_t got = ::read(fd, buffer, sizeof(buffer));
    if (got <= 0) continue;
    pending.append(buffer, static_cast<size_t>(got));
    for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      std::cout << "qorvi-sim: " << control.Run(pending.substr(0, end)) << std::endl;
      pending.erase(0, end + 1);
    }
  }
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> flags;
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    if (name == "--help" || name == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (name.rfind("--", 0) != 0 || i + 1 >= argc) {
      std::cerr << kUsage;
      return 2;
    }
    flags[name.substr(2)] = argv[++i];
  }
  auto flag = [&](const char* name, const std::string& fallback) {
    auto found = flags.find(name);
    return found != flags.end() ? found->second : fallback;
  };
  auto number = [&](const char* name, long fallback) {
    std::string text = flag(name, "");
    return text.empty() ? fallback : std::strtol(text.c_str(), nullptr, 10);
  };
  const char* envPassword = std::getenv("QORVI_SIM_ADMIN_PASSWORD");
  std::string adminPassword = flag("admin-password", envPassword != nullptr ? envPassword : "");

  if (flags.count("make-upgrade")) {
    return MakeUpgradeFile(flag("make-upgrade", ""), flag("text", ""), number("module", 1), flag("firmware", ""));
  }
  if (flags.count("make-fleet")) {
    std::string out = flag("out", "");
    long count = number("make-fleet", 0);
    if (out.empty() || count <= 0 || count > 5000000) {
      std::cerr << kUsage;
      return 2;
    }
    Fleet fleet = Fleet::Generate(static_cast<int>(count), static_cast<uint32_t>(number("seed", 1)), adminPassword);
    std::string error;
    if (!fleet.Save(out, &error)) {
      std::cerr << "qorvi-sim: " << error << std::endl;
      return 1;
    }
    std::cout << "qorvi-sim: wrote " << count << " vehicles to " << out << std::endl;
    return 0;
  }

  std::string error;
  std::string fleetPath = flag("fleet", DefaultFleet(argv[0]));
  auto fleet = Fleet::Load(fleetPath, &error);
  if (!fleet) {
    std::cerr << "qorvi-sim: " << error << std::endl;
    return 1;
  }
  SimOptions options;
  options.address = flag("listen", "127.0.0.1");
  options.port = static_cast<unsigned short>(number("port", 6605));
  options.dataDir = flag("data", DefaultDataDir());
  options.mapDataDir = flag("map-data", DefaultMapData(argv[0]));
  if (!EnsureUsers(*fleet, options.dataDir, adminPassword)) return 1;
  SimSettings& s = options.settings;
  s.build = static_cast<int>(number("build", s.build));
  s.svrVersion = static_cast<int>(number("svr-version", s.svrVersion));
  s.utf8 = static_cast<int>(number("utf8", s.utf8));
  s.longText = static_cast<int>(number("long-text", s.longText));
  s.capability = static_cast<int>(number("capability", s.capability));
  s.clientVersion = static_cast<int>(number("client-version", s.clientVersion));
  s.pushIntervalMs = static_cast<int>(number("push-ms", s.pushIntervalMs));
  s.speedFactor = std::strtod(flag("speed", "1").c_str(), nullptr);
  s.alarmPerMille = static_cast<int>(number("alarm-per-mille", s.alarmPerMille));
  s.seed = static_cast<uint32_t>(number("seed", s.seed));
  s.loginResult = static_cast<int>(number("login-result", 0));
  s.userTransRefusals = static_cast<int>(number("refuse-user-trans", 0));
  s.jt809Result = static_cast<int>(number("jt809-result", 0));
  s.pwdChangeResult = static_cast<int>(number("pwd-result", 0));
  s.sessionEndCode = static_cast<int>(number("end-session", 0));
  s.sessionEndAfterMs = static_cast<int>(number("end-after-ms", 0));
  s.dropAfterMs = static_cast<int>(number("drop-after-ms", 0));
  s.geocodeResult = static_cast<int>(number("geocode-result", 0));
  s.geocodeDelayMs = static_cast<int>(number("geocode-delay-ms", 0));
  s.trackResult = static_cast<int>(number("track-result", 0));
  s.uploadResult = static_cast<int>(number("upload-result", 0));
  s.uploadCorruptChunk = static_cast<int>(number("upload-corrupt-chunk", 0));
  s.uploadDropPercent = static_cast<int>(number("upload-drop-percent", 0));
  s.jobResult = static_cast<int>(number("job-result", 0));
  s.jobDropPercent = static_cast<int>(number("job-drop-percent", 0));
  s.jobStepMs = static_cast<int>(number("job-step-ms", s.jobStepMs));
  s.alarmHandleHttps = number("alarm-handle-https", 0) != 0;
  s.webPort = options.port;
  WireDamage::Rates garble{}, truncate{};
  if (!WireDamage::ParseRates(flag("garble", "0"), &garble) || !WireDamage::ParseRates(flag("truncate", "0"), &truncate)) {
    std::cerr << kUsage;
    return 2;
  }
  // Made without rates too: the control channel may set them.
  s.damage = std::make_shared<WireDamage>(garble, truncate, static_cast<uint32_t>(number("damage-seed", 1)));

  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::string address = options.address;
  MediaSettings media;
  media.refuseCode = static_cast<int>(number("media-refuse", 0));
  media.archiveDays = static_cast<int>(number("media-archive-days", 3));
  media.playbackPassword = flag("media-password", "");
  media.seed = s.seed;
  media.dataDir = options.dataDir;
  media.damage = s.damage;
  MediaServer mediaServer(*fleet, media, address, static_cast<unsigned short>(number("media-port", 6604)));
  if (!mediaServer.Start(&error)) {
    std::cerr << "qorvi-sim: " << error << std::endl;
    return 1;
  }
  s.mediaHost = address;
  s.mediaPort = mediaServer.Port();
  options.mediaPasses = mediaServer.Passes();
  SimServer server(std::move(*fleet), std::move(options));
  if (!server.Start(&error)) {
    std::cerr << "qorvi-sim: " << error << std::endl;
    return 1;
  }
  if (!SetTaskResults(server.Tasks(), flag("task-result", ""))) {
    std::cerr << kUsage;
    return 2;
  }
  std::cout << "qorvi-sim: serving " << fleetPath << " on " << address << ":" << server.Port() << ", media on port "
            << mediaServer.Port() << std::endl;
  SimControl control(server, mediaServer);
  std::atomic<bool> stopControl{false};
  std::thread controlThread;
  if (flags.count("control")) controlThread = std::thread(ServeControl, flag("control", ""), std::ref(control), std::cref(stopControl));
  int received = 0;
  sigwait(&stopSignals, &received);
  std::cout << "qorvi-sim: stopping" << std::endl;
  stopControl = true;
  if (controlThread.joinable()) controlThread.join();
  server.Stop();
  mediaServer.Stop();
  return 0;
}
