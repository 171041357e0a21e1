/*
 * Converts points between WGS84 and two other coordinate systems with functions bound from
 * libQuorlen.dll at run time. ToWgs84 and FromWgs84 choose a function by system number and hand it
 * to Run. Without a loaded library, or for a system that has no function, the point comes back
 * unchanged.
 */
#include "CoordConverterLib.h"

#include "MyMapInfo.h"

namespace {

constexpr wchar_t kQuorlenLibrary[] = L"libQuorlen.dll";
constexpr const char* kQuorlenExports[] = {"QN_GPS2GG", "QN_GPS2BD", "QN_GG2GPS",
                                           "QN_BD2GPS", "QN_BD2GG",  "QN_GG2BD"};

// Systems 1 and 3 share one conversion, 2 has its own, and other numbers are passed through.
bool IsGcj02(int system) { return system == 1 || system == 3; }

}  // namespace

CoordConverterLib* CoordConverterLib::GetInstance() {
  static CoordConverterLib instance;
  return &instance;
}

CoordConverterLib::~CoordConverterLib() { Free(); }

bool CoordConverterLib::Load() {
  if (m_hModule != nullptr) return true;
  HMODULE module = LoadLibraryW(kQuorlenLibrary);
  if (module == nullptr) return false;
  static_assert(sizeof(kQuorlenExports) / sizeof(kQuorlenExports[0]) == FUNCTION_COUNT);
  // The names must stand in the order of the function indexes, because both arrays are read with
  // the same n.
  for (int n = 0; n < FUNCTION_COUNT; ++n) {
    FARPROC address = GetProcAddress(module, kQuorlenExports[n]);
    m_functions[n] = reinterpret_cast<ConvertFunction>(reinterpret_cast<void*>(address));
    if (m_functions[n] == nullptr) {
      FreeLibrary(module);
      // One missing export undoes the whole load; pointers bound earlier would otherwise lead into
      // the unloaded library.
      for (ConvertFunction& function : m_functions) function = nullptr;
      return false;
    }
  }
  // Set last, so a non-null module means that all the functions are bound.
  m_hModule = module;
  return true;
}

void CoordConverterLib::Free() {
  for (ConvertFunction& function : m_functions) function = nullptr;
  if (m_hModule != nullptr) FreeLibrary(m_hModule);
  m_hModule = nullptr;
}

void CoordConverterLib::Run(ConvertFunction function, double longitude, double latitude, double* outLongitude,
                            double* outLatitude) {
  *outLongitude = longitude;
  *outLatitude = latitude;
  if (function == nullptr) return;
  // The library takes and returns latitude first, the reverse of this class.
  double lat = latitude, lng = longitude;
  // A point the library refuses keeps its value.
  if (function(latitude, longitude, &lat, &lng) != 0) return;
  *outLongitude = lng;
  *outLatitude = lat;
}

void CoordConverterLib::ToWgs84(int system, double longitude, double latitude, double* outLongitude,
                                double* outLatitude) const {
  ConvertFunction function = IsGcj02(system) ? m_functions[GG2GPS] : system == 2 ? m_functions[BD2GPS] : nullptr;
  Run(function, longitude, latitude, outLongitude, outLatitude);
}

void CoordConverterLib::FromWgs84(int system, double longitude, double latitude, double* outLongitude,
                                  double* outLatitude) const {
  ConvertFunction function = IsGcj02(system) ? m_functions[GPS2GG] : system == 2 ? m_functions[GPS2BD] : nullptr;
  Run(function, longitude, latitude, outLongitude, outLatitude);
}

void CoordConverterLib::ConvertObjectToWgs84(_tagMyMapInfo* object) const {
  if (object == nullptr) return;
  // The object's system number stays as it is, so a second call would convert the points again;
  // call this once per object.
  const int system = object->Info.wCoordType;
  for (auto& point : object->Points) {
    double lng = 0, lat = 0;
    ToWgs84(system, point.first, point.second, &lng, &lat);
    point.first = static_cast<float>(lng);
    point.second = static_cast<float>(lat);
  }
}
