// What a restart the operator asked for (a map type or a setting that is read
// at start-up) hands to the program it starts: the new program logs in again
// with the remembered password, ticks the same vehicles, selects the same one,
// opens the main map on the same view and names the same vehicle on the Track
// page. It travels in the
// environment the new process inherits and is taken once, so a later restart
// of another kind (switching user) starts at the login window as usual.
#pragma once

#include <atlstr.h>

#include <vector>

class CRestartResume {
 public:
  // Before the main window closes for the restart.
  static void Keep(const std::vector<int>& tickedVehicleIds, int selectedVehicleId = 0);
  // The main map's view: its centre's degree texts and its zoom.
  static void KeepView(const CString& longitude, const CString& latitude, int zoom);
  // The vehicle text of the Track page's search.
  static void KeepTrackVehicle(const CString& text);
  // Taken once at start-up; later calls answer false, empty or 0.
  static bool TakeLogin();
  static std::vector<int> TakeTickedVehicles();
  static int TakeSelectedVehicle();
  static bool TakeView(CString* longitude, CString* latitude, int* zoom);
  static CString TakeTrackVehicle();
};
