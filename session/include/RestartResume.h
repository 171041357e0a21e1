// What a restart the operator asked for (a map type or a setting that is read
// at start-up) hands to the program it starts: the new program logs in again
// with the remembered password and ticks the same vehicles. It travels in the
// environment the new process inherits and is taken once, so a later restart
// of another kind (switching user) starts at the login window as usual.
#pragma once

#include <vector>

class CRestartResume {
 public:
  // Before the main window closes for the restart.
  static void Keep(const std::vector<int>& tickedVehicleIds);
  // Taken once at start-up; later calls answer false and empty.
  static bool TakeLogin();
  static std::vector<int> TakeTickedVehicles();
};
