#include "GPSAddreeParseManager.h"

#include <cstdio>

namespace {
constexpr int kAddressChars = 259;
constexpr double kMicroDegrees = 1000000.0;
}  // namespace

CGPSAddreeParseManager* CGPSAddreeParseManager::GetInstance() {
  static CGPSAddreeParseManager instance;
  return &instance;
}

int CGPSAddreeParseManager::GetAddress(int longitude, int latitude, CString& address) {
  const GeocodeFunction geocoder = m_geocoder;
  if (geocoder == nullptr) return 0;
  char lng[32], lat[32];
  snprintf(lng, sizeof(lng), "%f", longitude / kMicroDegrees);
  snprintf(lat, sizeof(lat), "%f", latitude / kMicroDegrees);
  char text[kAddressChars + 1] = {};
  if (geocoder(lng, lat, text, kAddressChars) != 0) return 0;
  text[kAddressChars] = '\0';
  address = CString(text);
  return 1;
}
