#include "DevMDVR.h"

#include <cstring>

#include "RecordText.h"

namespace {

constexpr size_t kIoCount = 232;
constexpr size_t kSensorCount = 233;
constexpr size_t kFurtherIoNames = 428;
constexpr size_t kIoNames = 492;
constexpr size_t kSensorNames = 620;
constexpr size_t kColor = 684;
constexpr size_t kBand = 700;
constexpr size_t kType = 716;
constexpr size_t kUse = 732;
constexpr size_t kCompany = 748;
constexpr size_t kDriverName = 764;
constexpr size_t kDriverPhone = 780;
constexpr size_t kCompanyContinuation = 829;
constexpr size_t kEntry = 16;
constexpr int kSensorSlots = 4;

}  // namespace

CString CDevMDVR::GetTempSensorName(int n) {
  const int count = static_cast<uint8_t>(*VehiclePartAt(kSensorCount));
  CString name;
  if (n >= 0 && n < count && n < kSensorSlots) name = DecodeVehiclePart(kSensorNames + kEntry * n, kEntry);
  return name.IsEmpty() ? GenericSensorName(n) : name;
}

CString CDevMDVR::GetVehicleColor() { return DecodeVehiclePart(kColor, kEntry); }
CString CDevMDVR::GetVehicleBand() { return DecodeVehiclePart(kBand, kEntry); }
CString CDevMDVR::GetVehicleType() { return DecodeVehiclePart(kType, kEntry); }
CString CDevMDVR::GetVehicleUse() { return DecodeVehiclePart(kUse, kEntry); }

CString CDevMDVR::GetVehicleCompany() {
  if (!IsServerTextUtf8()) return DecodeAnsiText(VehiclePartAt(kCompany), kEntry);
  char buffer[15 + 27 + 1] = {};
  memcpy(buffer, VehiclePartAt(kCompany), 15);
  const char* continuation = VehiclePartAt(kCompanyContinuation);
  if (continuation[0] != 0) memcpy(buffer + 15, continuation, 27);
  return DecodeUtf8Text(buffer, sizeof(buffer), 86);
}

CString CDevMDVR::GetIoNameText(int n) {
  CString name;
  if (n >= 0 && n <= 7) {
    name = DecodeVehiclePart(kIoNames + kEntry * n, kEntry);
  } else if (n >= 8 && n <= 11) {
    name = DecodeVehiclePart(kFurtherIoNames + kEntry * (n - 8), kEntry);
  }
  return name.IsEmpty() ? GenericIoName(n) : name;
}

int CDevMDVR::GetIoNameCount() { return static_cast<uint8_t>(*VehiclePartAt(kIoCount)); }
CString CDevMDVR::GetDriverName() { return DecodeVehiclePart(kDriverName, kEntry); }
CString CDevMDVR::GetDriverPhone() { return DecodeVehiclePart(kDriverPhone, kEntry); }
