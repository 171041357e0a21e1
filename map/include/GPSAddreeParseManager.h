// Turns coordinates into an address through the map's geocoder.
#pragma once

#include <afx.h>

#include <atomic>

class CGPSAddreeParseManager {
 public:
  // Answers like the map library's address query: 0 and the address text on success.
  typedef int (*GeocodeFunction)(const char* longitude, const char* latitude, char* address, int size);

  static CGPSAddreeParseManager* GetInstance();

  // Set while the map holds a geocoder; null when it has none.
  void SetGeocoder(GeocodeFunction geocoder) { m_geocoder = geocoder; }
  // 1 and the address of the point (micro-degrees) when the geocoder answers, else 0.
  int GetAddress(int longitude, int latitude, CString& address);

 private:
  std::atomic<GeocodeFunction> m_geocoder{nullptr};
};
