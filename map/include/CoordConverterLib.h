// The coordinate conversion library libQuorlen, bound by name at program
// start. Without the library, or with any of its six functions missing, every
// conversion leaves the point as it was.
#pragma once

#include <windows.h>

struct _tagMyMapInfo;

class CoordConverterLib {
 public:
  // (latitude, longitude, out latitude, out longitude), degrees.
  typedef int (*ConvertFunction)(double, double, double*, double*);

  static CoordConverterLib* GetInstance();

  // Loads "libQuorlen.dll" and binds its functions; false when it is not usable.
  bool Load();
  void Free();
  bool IsLoaded() const { return m_hModule != nullptr; }

  // From system 1 or 3 (GCJ-02) or 2 (BD-09) to WGS-84; any other system copies.
  void ToWgs84(int system, double longitude, double latitude, double* outLongitude, double* outLatitude) const;
  // From WGS-84 to system 1 or 3 (GCJ-02) or 2 (BD-09); any other system copies.
  void FromWgs84(int system, double longitude, double latitude, double* outLongitude, double* outLatitude) const;
  // Every point of the object from its own system to WGS-84, in place.
  void ConvertObjectToWgs84(_tagMyMapInfo* object) const;

 private:
  enum { GPS2GG, GPS2BD, GG2GPS, BD2GPS, BD2GG, GG2BD, FUNCTION_COUNT };

  CoordConverterLib() = default;
  ~CoordConverterLib();
  static void Run(ConvertFunction function, double longitude, double latitude, double* outLongitude,
                  double* outLatitude);

  HMODULE m_hModule = nullptr;
  ConvertFunction m_functions[FUNCTION_COUNT] = {};
};
