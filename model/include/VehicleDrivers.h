// CVehicleDrivers: the driver name and telephone of each vehicle by vehicle
// IDNO, as the server's drivers query last answered. Each answer replaces the
// whole table; any thread may read it.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>

class CVehicleDrivers {
 public:
  // IDNO -> (driver name, driver telephone).
  using Table = std::map<std::wstring, std::pair<std::wstring, std::wstring>>;

  static CVehicleDrivers* GetInstance();

  void Replace(Table drivers);
  // False when the vehicle has no entry.
  bool Find(const std::wstring& idno, std::wstring* name, std::wstring* telephone) const;

 private:
  mutable std::mutex m_lock;
  Table m_drivers;
};
