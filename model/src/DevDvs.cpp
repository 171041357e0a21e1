#include "DevDvs.h"

namespace {

constexpr size_t kIoNames = 488;
constexpr size_t kSensorNames = 680;
constexpr size_t kDriverName = 744;
constexpr size_t kDriverPhone = 760;
constexpr size_t kIoCount = 776;
constexpr size_t kSensorCount = 777;
constexpr size_t kEntry = 16;
constexpr int kIoSlots = 12;
constexpr int kSensorSlots = 4;

}  // namespace

CString CDevDvs::GetTempSensorName(int n) {
  const int count = static_cast<uint8_t>(*VehiclePartAt(kSensorCount));
  CString name;
  if (n >= 0 && n < count && n < kSensorSlots) name = DecodeVehiclePart(kSensorNames + kEntry * n, kEntry);
  return name.IsEmpty() ? GenericSensorName(n) : name;
}

CString CDevDvs::GetPositionText() { return GetAddressText(); }

CString CDevDvs::GetIoNameText(int n) {
  CString name;
  if (n >= 0 && n < kIoSlots) name = DecodeVehiclePart(kIoNames + kEntry * n, kEntry);
  return name.IsEmpty() ? GenericIoName(n) : name;
}

int CDevDvs::GetIoNameCount() { return static_cast<uint8_t>(*VehiclePartAt(kIoCount)); }
CString CDevDvs::GetDriverName() { return DecodeVehiclePart(kDriverName, kEntry); }
CString CDevDvs::GetDriverPhone() { return DecodeVehiclePart(kDriverPhone, kEntry); }
