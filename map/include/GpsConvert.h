// Correction of reported GPS positions to the coordinate system the map
// draws in.
#pragma once

struct _GPSVehicleState;

class CGpsConvert {
 public:
  static void ConvertStatusGps(int devType, _GPSVehicleState* state);
  // Looks the device up by its IDNO; without a device the record is left alone.
  static void ConvertDevStatusGps(const char* devIdno, _GPSVehicleState* state);
};
