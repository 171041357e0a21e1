// An in-process qorvi-sim that answers the map library's address queries from
// the program folder's map data, with the map library pointed at it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "SimServer.h"

namespace qt {

class SimGeocoder {
 public:
  // `name` keeps the sim's temporary folder apart from other tests'.
  explicit SimGeocoder(const std::string& name);
  ~SimGeocoder();
  SimGeocoder(const SimGeocoder&) = delete;
  SimGeocoder& operator=(const SimGeocoder&) = delete;

  // False with the reason when the sim does not start.
  bool Start(std::string* error);
  // Each address is answered this much later (0: at once).
  void SetDelay(int milliseconds);

 private:
  std::filesystem::path dir_;
  std::unique_ptr<qorvisim::SimServer> sim_;
};

}  // namespace qt
