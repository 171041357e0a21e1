#include "qt/SimGeocoder.h"

#include <unistd.h>

#include <cstdlib>

#include "vuzedar.h"
#include "vuzedar_testhook.h"

namespace qt {

SimGeocoder::SimGeocoder(const std::string& name)
    : dir_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {}

bool SimGeocoder::Start(std::string* error) {
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  vuzhook::SetPinFile((dir_ / "pins").string());
  vuzhook::SetGeocoderTimeout(5000);
  qorvisim::SimOptions options;
  options.port = 0;
  options.dataDir = (dir_ / "sim").string();
  const char* program = std::getenv("QORVI_PROGRAM_DIR");
  options.mapDataDir = std::string(program != nullptr ? program : ".") + "/MapData";
  options.settings.pushIntervalMs = 0;
  options.settings.alarmPerMille = 0;
  sim_ = std::make_unique<qorvisim::SimServer>(qorvisim::Fleet::Generate(1, 1, "not-used-here"), options);
  if (!sim_->Start(error)) return false;
  MAP_SetMapIPPort(L"127.0.0.1", sim_->Port());
  return true;
}

void SimGeocoder::SetDelay(int milliseconds) {
  sim_->Update([milliseconds](qorvisim::SimSettings& settings) { settings.geocodeDelayMs = milliseconds; });
}

SimGeocoder::~SimGeocoder() {
  sim_.reset();
  std::filesystem::remove_all(dir_);
}

}  // namespace qt
