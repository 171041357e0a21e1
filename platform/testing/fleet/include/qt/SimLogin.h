// An in-process qorvi-sim over a generated fleet, and the client library
// logged in to it as the administrator. Pushes come only when a test makes
// them (no periodic pushes, no random alarms) and devices go offline only
// when a test takes them offline, whatever the time of day.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "Fleet.h"
#include "SimServer.h"

namespace qt {

class SimLogin {
 public:
  // `name` keeps the sim's temporary folder apart from other tests'.
  SimLogin(const std::string& name, int vehicles, uint32_t seed);
  ~SimLogin();
  SimLogin(const SimLogin&) = delete;
  SimLogin& operator=(const SimLogin&) = delete;

  // Starts the sim and logs in; false with the reason when either fails.
  bool Start(std::string* error);

  // Logs out, stops the sim and starts it again on the data it kept, then
  // logs in again.
  bool Restart(std::string* error);
  // Logs out and in again to the sim that runs on.
  bool Relogin(std::string* error);

  qorvisim::SimServer& Sim() { return *sim_; }
  const qorvisim::Fleet& GetFleet() const { return fleet_; }

 private:
  std::filesystem::path dir_;
  qorvisim::Fleet fleet_;
  std::unique_ptr<qorvisim::SimServer> sim_;
  bool Launch(std::string* error);
  bool LogIn(std::string* error);
  void Logout();

  bool loggedIn_ = false;
};

}  // namespace qt
