// Correction of reported GPS positions, and of the user's map objects, to the
// coordinate system the map draws in (0 WGS-84, 1 GCJ-02, 2 BD-09).
#pragma once

struct _GPSVehicleState;
struct _tagMyMapInfo;

class CGpsConvert {
 public:
  // 0 on success. With the GPS correction off the point is copied unchanged.
  static int ConvertPoint(int from, double longitude, double latitude, int to, double* outLongitude,
                          double* outLatitude);
  // The system of the configured map type.
  static int GetCurrentCoordType();
  // Brings a WGS-84 position reported by a device of that type to the map's system.
  static void ConvertStatusGps(int devType, _GPSVehicleState* state);
  // Looks the device up by its IDNO; without a device the record is left alone.
  static void ConvertDevStatusGps(const char* devIdno, _GPSVehicleState* state);
  // Converts the object's points in place to the map's system; returns that system.
  static int ConvertObjectToMap(_tagMyMapInfo* object);
};
