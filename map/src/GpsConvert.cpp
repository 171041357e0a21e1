#include "GpsConvert.h"

#include "GpsRecords.h"
#include "VMgrDevice.h"

void CGpsConvert::ConvertStatusGps(int devType, _GPSVehicleState* state) {
  // The map draws in WGS-84, the devices' own system, so positions stand as
  // reported whatever GPSFIX says; other map systems bring their corrections.
}

void CGpsConvert::ConvertDevStatusGps(const char* devIdno, _GPSVehicleState* state) {
  if (devIdno == nullptr || state == nullptr) return;
  CDevBase* device = CVMgrDevice::GetInstance()->FindByIdno(devIdno);
  if (device != nullptr) ConvertStatusGps(device->GetDevType(), state);
}
