/*
 * Appends an area's points to two parallel comma-separated lists: (1.5, 2) and (3, 4) give
 * "1.500000,3.000000" and "2.000000,4.000000".
 */
#include "AreaPointsText.h"

#include "MyMapInfo.h"

CStringA FormatFloat6(float value) {
  CStringA text;
  text.Format("%.6f", value);
  return text;
}

void AreaPointsToText(const _tagMyMapInfo& area, CStringA& longitudes, CStringA& latitudes) {
  for (const auto& [longitude, latitude] : area.Points) {
    if (!longitudes.IsEmpty()) longitudes += ",";
    longitudes += FormatFloat6(longitude);
    if (!latitudes.IsEmpty()) latitudes += ",";
    latitudes += FormatFloat6(latitude);
  }
}
