// The public WGS-84 / GCJ-02 / BD-09 transforms, shared by libQuorlen and the
// map library. Longitude first, degrees.
#pragma once

namespace datum {

struct LngLat {
  double lng;
  double lat;
};

enum System { kWgs84 = 0, kGcj02 = 1, kBd09 = 2 };

// GCJ-02 only shifts points inside the rectangle around mainland China.
bool OutsideChina(LngLat p);
LngLat Wgs84ToGcj02(LngLat p);
LngLat Gcj02ToWgs84(LngLat p);
LngLat Gcj02ToBd09(LngLat p);
LngLat Bd09ToGcj02(LngLat p);
// Between any two systems; false for an unknown system or a coordinate that
// is not finite or lies outside -180..180 / -90..90.
bool Convert(System from, LngLat in, System to, LngLat* out);

}  // namespace datum
