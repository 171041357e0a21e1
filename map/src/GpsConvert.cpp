#include "GpsConvert.h"

#include <cstdio>
#include <cstdlib>

#include "ConfigSelvoINI.h"
#include "GpsRecords.h"
#include "MyMapInfo.h"
#include "VMgrDevice.h"
#include "vuzedar.h"

namespace {

constexpr int kCoordWgs84 = 0;
constexpr int kCoordGcj02 = 1;
constexpr int kCoordBd09 = 2;
constexpr int kMapTypeBaidu = 3;
constexpr double kMicroDegrees = 1000000.0;

int ToMicroDegrees(double degrees) { return static_cast<int>(degrees * kMicroDegrees); }

// The converted value goes back through its "%f" text, six decimals, as the
// second step of a BD-09 correction reads it.
double RoundedToText(int microDegrees) {
  char text[32];
  snprintf(text, sizeof(text), "%f", microDegrees / kMicroDegrees);
  return strtod(text, nullptr);
}

bool ConvertState(int from, double longitude, double latitude, int to, _GPSVehicleState* state) {
  double lng = 0, lat = 0;
  if (CGpsConvert::ConvertPoint(from, longitude, latitude, to, &lng, &lat) != 0) return false;
  state->Gps.nLongitude = ToMicroDegrees(lng);
  state->Gps.nLatitude = ToMicroDegrees(lat);
  return true;
}

}  // namespace

int CGpsConvert::ConvertPoint(int from, double longitude, double latitude, int to, double* outLongitude,
                              double* outLatitude) {
  if (CConfigSelvoINI::GetInstance()->GetGpsFix() == 0) {
    *outLongitude = longitude;
    *outLatitude = latitude;
    return 0;
  }
  return MAP_ConvertGps(from, longitude, latitude, to, outLongitude, outLatitude);
}

int CGpsConvert::GetCurrentCoordType() {
  const int mapType = CConfigSelvoINI::GetInstance()->GetMapType();
  if (mapType == 0 || mapType == 2) return kCoordGcj02;
  if (mapType == kMapTypeBaidu) return kCoordBd09;
  return kCoordWgs84;
}

void CGpsConvert::ConvertStatusGps(int devType, _GPSVehicleState* state) {
  (void)devType;  // every device type reports WGS-84
  if (state == nullptr || CConfigSelvoINI::GetInstance()->GetGpsFix() == 0) return;
  // A zero coordinate means no position; a datum shift would make one up.
  if (state->Gps.nLongitude == 0 || state->Gps.nLatitude == 0) return;
  // A map drawn in WGS-84 takes the report as it stands: a GCJ-02 shift would
  // put every vehicle in China some 500 m off its road.
  if (GetCurrentCoordType() == kCoordWgs84) return;
  ConvertState(kCoordWgs84, state->Gps.nLongitude / kMicroDegrees, state->Gps.nLatitude / kMicroDegrees, kCoordGcj02,
               state);
  if (CConfigSelvoINI::GetInstance()->GetMapType() != kMapTypeBaidu) return;
  ConvertState(kCoordGcj02, RoundedToText(state->Gps.nLongitude), RoundedToText(state->Gps.nLatitude), kCoordBd09,
               state);
}

void CGpsConvert::ConvertDevStatusGps(const char* devIdno, _GPSVehicleState* state) {
  if (devIdno == nullptr || state == nullptr) return;
  CDevBase* device = CVMgrDevice::GetInstance()->FindByIdno(devIdno);
  if (device != nullptr) ConvertStatusGps(device->GetDevType(), state);
}

int CGpsConvert::ConvertObjectToMap(_tagMyMapInfo* object) {
  const int current = GetCurrentCoordType();
  if (object == nullptr) return current;
  const int from = object->Info.wCoordType;  // the system the points were drawn in
  for (auto& point : object->Points) {
    double lng = 0, lat = 0;
    if (ConvertPoint(from, point.first, point.second, current, &lng, &lat) != 0) continue;
    point.first = static_cast<float>(lng);
    point.second = static_cast<float>(lat);
  }
  return current;
}
