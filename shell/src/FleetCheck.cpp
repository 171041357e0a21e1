#include "FleetCheck.h"

#include <cstring>
#include <map>
#include <memory>

#include "DevBase.h"
#include "GpsRecords.h"
#include "VMgrDevice.h"
#include "wirox.h"

namespace {

void CALLBACK FleetRecordCB(int type, const void* record, void* user) {
  if (user != nullptr) static_cast<CFleetCheck*>(user)->OnRecord(type, record);
}

std::string Text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

}  // namespace

CFleetCheck::~CFleetCheck() { Stop(); }

void CFleetCheck::Start(HWND wnd, UINT message, BOOL utf8Text) {
  Stop();
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_vecDevices.clear();
    m_setVehicles.clear();
    m_setVehicleIdnos.clear();
    m_hWnd = wnd;
    m_uMessage = message;
  }
  WIROX_DEVOpenDevDownEx(&m_hDown);
  if (utf8Text) WIROX_DEVSetCharEx(m_hDown, 1);
  WIROX_DEVRegDevDownCBEx(m_hDown, this, FleetRecordCB);
  if (WIROX_DEVStartDevDownEx(m_hDown, 0, 0) != 0) Stop();
}

void CFleetCheck::Stop() {
  if (m_hDown == nullptr) return;
  WIROX_DEVRegDevDownCBEx(m_hDown, nullptr, nullptr);
  WIROX_DEVStopDevDownEx(m_hDown);
  WIROX_DEVCloseDevDownEx(m_hDown);
  m_hDown = nullptr;
}

CFleetCheck::DeviceKeys CFleetCheck::RegistryDevices() {
  std::map<int, CDevBase*> devices;
  CVMgrDevice::GetInstance()->CopyFiltered(devices, FILTER_ONLINE | FILTER_OFFLINE,
                                           0x1111 | FILTER_TYPE_ABOVE_4, 0x111);
  DeviceKeys keys;
  for (const auto& [id, device] : devices) keys.emplace(id, device->GetIdno());
  return keys;
}

void CFleetCheck::OnRecord(int type, const void* record) {
  switch (type) {
    case WIROX_DEV_VEHICLE: {
      if (record == nullptr) return;
      const auto* vehicle = static_cast<const _GPSVehicleInfo*>(record);
      std::lock_guard<std::mutex> lock(m_Lock);
      m_setVehicles.emplace(vehicle->nID, Text(vehicle->szIDNO, sizeof(vehicle->szIDNO)));
      m_setVehicleIdnos.insert(Text(vehicle->szIDNO, sizeof(vehicle->szIDNO)));
      return;
    }
    case WIROX_DEV_DEVICE: {
      if (record == nullptr) return;
      const auto* device = static_cast<const _GPSDeviceInfo*>(record);
      std::lock_guard<std::mutex> lock(m_Lock);
      m_vecDevices.push_back({device->nID, Text(device->szDevIDNO, sizeof(device->szDevIDNO)),
                              Text(device->szVehiIDNO, sizeof(device->szVehiIDNO))});
      return;
    }
    case WIROX_DOWN_FAILED:
      return Finish(false);
    case WIROX_DOWN_FINISHED:
      return Finish(true);
    default:
      return;
  }
}

void CFleetCheck::Finish(bool ok) {
  std::unique_ptr<DeviceKeys> keys;
  HWND wnd = nullptr;
  UINT message = 0;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (ok) keys = std::make_unique<DeviceKeys>(LoadedDevices());
    wnd = m_hWnd;
    message = m_uMessage;
  }
  if (wnd != nullptr && ::PostMessageW(wnd, message, reinterpret_cast<WPARAM>(keys.get()), 0)) keys.release();
}

// The devices a load keeps: a listed device of a vehicle the list has, found
// by its vehicle's IDNO or its own; without a device list, one of each vehicle.
CFleetCheck::DeviceKeys CFleetCheck::LoadedDevices() const {
  if (m_vecDevices.empty()) return m_setVehicles;
  DeviceKeys keys;
  for (const ListedDevice& device : m_vecDevices) {
    if (m_setVehicleIdnos.count(device.vehicleIdno) != 0 || m_setVehicleIdnos.count(device.idno) != 0) {
      keys.emplace(device.id, device.idno);
    }
  }
  return keys;
}
