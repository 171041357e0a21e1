// Puts a fleet's vehicles in the tree's order on a thread of its own, so that
// the tree's first fill after a login finds them ordered while the rest of
// the login loads.
#pragma once

#include <windows.h>

#include <unordered_map>
#include <vector>

class CVehicleBase;

class CVehicleOrderThread {
 public:
  // A group's vehicles in the tree's order, by group id.
  using Layout = std::unordered_map<int, std::vector<CVehicleBase*>>;
  // Orders the registry's vehicles; vehicleCount is the registry's count
  // the order was made from.
  using OrderFunction = Layout (*)(int& vehicleCount);

  explicit CVehicleOrderThread(OrderFunction order);
  ~CVehicleOrderThread();
  CVehicleOrderThread(const CVehicleOrderThread&) = delete;
  CVehicleOrderThread& operator=(const CVehicleOrderThread&) = delete;

  // Waits for the order and hands it over; false when the thread could not
  // start.
  bool Take(Layout& layout, int& vehicleCount);

 private:
  static DWORD WINAPI Run(LPVOID parameter);
  void Join();

  const OrderFunction m_pOrder;
  Layout m_Layout;
  int m_nVehicleCount = 0;
  HANDLE m_hThread = nullptr;
};
