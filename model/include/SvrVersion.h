// The server's version kind, stored at login. Version-2 servers deliver
// vehicles and their devices as separate records.
#pragma once

#include <atomic>

class CSvrVersion {
 public:
  static void Set(int version);
  static int Get();
  static bool IsVersion2();
  static bool IsNotVersion2();

 private:
  static std::atomic<int> s_nVersion;
};
