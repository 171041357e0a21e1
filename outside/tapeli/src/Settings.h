// The library's settings: the recordings' root folder, the folder of the
// client's downloads and the splitting.
#pragma once

#include <string>

namespace tapeli {

struct Settings {
  std::string rootFolder;     // native path, no trailing separator
  std::string downloadFolder; // native path; empty: downloads are not searched
  int splitMinutes = 30;      // a new file after this long (0: never)
  int splitMegabytes = 512;   // or after this size (0: never)
  bool initialized = false;
};

Settings CurrentSettings();
void SetSettings(const Settings& settings);

}  // namespace tapeli
