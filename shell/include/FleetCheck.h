// After the session is renewed the server may be another one, or the same one
// started with another fleet: the device list is fetched again and compared
// with the fleet the client holds. The windows keep pointers into that fleet,
// so a different one is loaded by a restart of the client.
#pragma once

#include <afxwin.h>

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CFleetCheck {
 public:
  // A device as the fleet knows it: id and IDNO.
  using DeviceKeys = std::set<std::pair<int, std::string>>;

  CFleetCheck() = default;
  ~CFleetCheck();
  CFleetCheck(const CFleetCheck&) = delete;
  CFleetCheck& operator=(const CFleetCheck&) = delete;

  // Starts the download; when it ends, `message` is posted to `wnd` with a
  // heap DeviceKeys of the server's devices as wParam (null when it failed).
  void Start(HWND wnd, UINT message, BOOL utf8Text);
  void Stop();

  // The devices of the registry, as the server's list gives them.
  static DeviceKeys RegistryDevices();

  // Library thread.
  void OnRecord(int type, const void* record);

 private:
  struct ListedDevice {
    int id;
    std::string idno;
    std::string vehicleIdno;
  };

  void Finish(bool ok);
  // Lock held.
  DeviceKeys LoadedDevices() const;

  void* m_hDown = nullptr;
  HWND m_hWnd = nullptr;
  UINT m_uMessage = 0;
  std::mutex m_Lock;
  // Version-2 servers list devices; others make one device of each vehicle.
  std::vector<ListedDevice> m_vecDevices;
  DeviceKeys m_setVehicles;
  std::set<std::string> m_setVehicleIdnos;
};
